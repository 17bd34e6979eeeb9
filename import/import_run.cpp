#include "import/import_run.h"

#include "import/lesson_slots.h"
#include "platform/error.h"
#include "platform/text.h"
#include "tables/document_paths.h"
#include "tables/placed_timetable.h"
#include "tables/school_tables.h"
#include "tables/soluc_schema.h"
#include "tables/table_schemas.h"

#include <QDir>
#include <QFileInfo>

namespace quintaro {

QString resultDocumentPath(const QString& chosen)
{
    const QFileInfo info(chosen);
    return info.dir().filePath(QStringLiteral("ResultadoZentar") + info.fileName());
}

void requireInterchangeRoot(const QString& rootName, const QString& path)
{
    if (rootName.isEmpty())
        throw RunError(QStringLiteral("El documento %1 no tiene elemento raíz").arg(QDir::toNativeSeparators(path)));
    if (rootName != QLatin1StringView(kInterchangeRoot))
        throw RunError(
            QStringLiteral("El documento %1 no es un documento de intercambio de Escolaria: su elemento raíz es "
                           "%2 y debería ser %3")
                .arg(QDir::toNativeSeparators(path), rootName, QLatin1StringView(kInterchangeRoot)));
}

namespace {
// The NOMBRE of the first generic room (ES_GENERICA "S") in stored order, or empty.
QString genericRoomName(DbfTable& rooms, int esGenerica, int name)
{
    for (rooms.first(); !rooms.eof(); rooms.next())
        if (rooms.text(esGenerica) == u"S")
            return rooms.text(name);
    return {};
}

// One more slot of the pair "ASIG/CODGRUPO".
void notePair(QMap<QString, qint64>& pairs, const QString& subject, const QString& group)
{
    ++pairs[subject + u'/' + group];
}

// A declared column of a table written elsewhere (Velmora's SOLUC, or an export's table), found in
// the file by its name whatever its width and place.
int columnOf(const DbfTable& table, const dbf::TableSchema& schema, dbf::Column column)
{
    return table.fieldIndex(schema.nameOf(column));
}
} // namespace

namespace {
// DIASHORAST, as the placed hours name its periods: the document's frame, the day from 0 and the
// period; each with its clock time (periods of two frames that overlap in time are one time for
// the clash check) and, when it is no teaching time, its kind.
void addPeriods(PlacedTimetable& placed, DbfTable& periods, const tables::PeriodKinds& kinds)
{
    static const tables::Diashorast D;
    const int frame = columnOf(periods, D, D.MARCOXML), day = columnOf(periods, D, D.DIA),
              hour = columnOf(periods, D, D.HORA), from = columnOf(periods, D, D.HORADESDE),
              to = columnOf(periods, D, D.HORAHASTA), kind = columnOf(periods, D, D.ES_TIPO);
    for (periods.first(); !periods.eof(); periods.next()) {
        const QString tipo = text::trimmed(periods.text(kind));
        placed.addPeriod(periods.text(frame), int(periods.whole(day) - 1), int(periods.whole(hour)),
                         tables::minutesOf(periods.text(from)), tables::minutesOf(periods.text(to)),
                         kinds.isBreak(tipo) ? tipo : QString());
    }
}

// SOLUC's placed rows, each read as an hour of the horario section with its lesson found and who
// is there (a co-taught lesson's other teachers, a lesson's other groups, a named room). A district
// has a hundred thousand rows over a few thousand codes: each code, frame and lesson is worked out
// once and the rows are read as numbers.
class SolucRows {
public:
    SolucRows(ImportTables& tables, const OriginalNames& names, PlacedTimetable& placed, ImportReport& report)
        : m_soluc(tables.soluc), m_rooms(tables.rooms), m_periods(tables.periods), m_names(names),
          m_placed(placed), m_report(report), m_lessons(tables.lessons, m_codes), m_col(solucColumns(m_soluc)),
          m_asig(m_soluc, m_col.asig, m_codes), m_codgrupo(m_soluc, m_col.codgrupo, m_codes),
          m_prof(m_soluc, m_col.prof, m_codes), m_aula(m_soluc, m_col.aula, m_codes),
          m_marco(m_soluc, m_col.marco, m_codes)
    {
        static const tables::Aulat A;
        static const tables::Diashorast D;
        m_marcoxml = columnOf(m_periods, D, D.MARCOXML);
        m_esGenerica = columnOf(m_rooms, A, A.ES_GENERICA);
        m_roomName = columnOf(m_rooms, A, A.NOMBRE);
        m_periodByFrame = m_periods.lookupOn(D.nameOf(D.MARCO));
        m_roomByCode = m_rooms.lookupOn(A.nameOf(A.ABREV));
        m_genericName = genericRoomName(m_rooms, m_esGenerica, m_roomName);
        m_lessonOf.resize(size_t(m_lessons.count()));
        placed.reserveLessons(m_lessons.count() + 1);
        for (int l = 0; l < m_lessons.count(); ++l) {
            m_lessonOf[size_t(l)].number = placed.lessonNumber(m_lessons.sesion(l));
            placed.expectHours(m_lessonOf[size_t(l)].number, m_lessons.hours(l));
        }
    }

    // Calls `place(hour, frame, lesson, who, what, task)` for each placed row, in stored order; a
    // row Velmora left unplaced (DIA 0) is counted.
    template <typename Place>
    void forEachHour(Place place)
    {
        for (m_soluc.first(); !m_soluc.eof(); m_soluc.next()) {
            const qint64 dia = m_soluc.whole(m_col.dia);
            if (dia == 0)
                ++m_report.unplacedRows;
            else
                placeRow(int(dia - 1), place);
        }
    }

private:
    struct Columns {
        int dia, marco, hora, aula, asig, codgrupo, prof;
    };
    // Every field is looked up before the first row, so a SOLUC of another layout is refused whole.
    static Columns solucColumns(const DbfTable& soluc)
    {
        static const tables::Soluc S;
        Columns c;
        c.dia = columnOf(soluc, S, S.DIA);
        c.marco = columnOf(soluc, S, S.MARCO);
        c.hora = columnOf(soluc, S, S.HORA);
        c.aula = columnOf(soluc, S, S.AULA);
        c.asig = columnOf(soluc, S, S.ASIG);
        c.codgrupo = columnOf(soluc, S, S.CODGRUPO);
        c.prof = columnOf(soluc, S, S.PROF);
        return c;
    }

    // What a code stands for, worked out when first read.
    struct Code {
        bool known = false;
        QString teacher; // as the document writes them
        int teacherWho = -1, groupWho = -1; // -1: nobody (a blank code)
        int frame = -1;
        QString frameName;
        PlacedHour::Room room = PlacedHour::Room::Unnamed;
        QString roomName;
        int roomWho = -1;
    };
    // What a lesson of ASIGT stands for, worked out when first placed.
    struct LessonOf {
        int number = -1;
        bool known = false;
        QString what; // "sesión 101"
        std::vector<int> teachers, groups; // a co-taught lesson's other teachers and groups, as codes
    };

    template <typename Place>
    void placeRow(int day, Place& place)
    {
        PlacedHour hour;
        hour.day = day;
        hour.index = int(m_soluc.whole(m_col.hora));
        const int marco = m_marco.current(), aula = m_aula.current(), subject = m_asig.current(),
                  group = m_codgrupo.current(), teacher = m_prof.current();
        const int frame = frameOf(marco).frame;
        hour.frame = frameOf(marco).frameName;
        if (const Code& room = roomOf(aula); room.room != PlacedHour::Room::Unnamed) {
            hour.room = room.room;
            hour.roomName = room.roomName;
        }
        const LessonSlots::Result taken = m_lessons.take(subject, group, teacher);
        const bool matched = taken.lesson >= 0 && !m_lessons.sesion(taken.lesson).isEmpty();
        if (!matched) {
            ++m_report.slotsWithoutLesson;
            notePair(m_report.pairsWithoutLesson, m_codes.text(subject), m_codes.text(group));
        } else if (taken.pastHours) {
            ++m_report.slotsPastHours;
            notePair(m_report.pairsPastHours, m_codes.text(subject), m_codes.text(group));
        }
        if (matched)
            hour.lesson = m_lessons.sesion(taken.lesson);
        hour.teacher = teacherOf(teacher).teacher;

        // Who is numbered in the order first met, as the findings list them.
        m_who.clear();
        addWho(teacherOf(teacher).teacherWho);
        if (matched)
            for (const int t : lessonOf(taken.lesson).teachers)
                addWho(teacherOf(t).teacherWho);
        addWho(groupOf(group).groupWho);
        if (matched)
            for (const int g : lessonOf(taken.lesson).groups)
                addWho(groupOf(g).groupWho);
        if (hour.room == PlacedHour::Room::Named)
            addWho(roomWho(aula));
        if (matched)
            place(std::move(hour), frame, m_lessonOf[size_t(taken.lesson)].number, m_who, lessonOf(taken.lesson).what,
                  taken.task);
        else
            place(std::move(hour), frame, taken.lesson < 0 ? noLessonNumber() : m_lessonOf[size_t(taken.lesson)].number,
                  m_who, m_codes.text(subject) + u'/' + m_codes.text(group), taken.task);
    }

    void addWho(int who)
    {
        if (who >= 0)
            m_who.push_back(who);
    }

    int noLessonNumber()
    {
        if (m_noLesson < 0)
            m_noLesson = m_placed.lessonNumber(QString());
        return m_noLesson;
    }

    // `code` of one kind, `work` telling what it stands for the first time it is met.
    template <typename Work>
    const Code& worked(std::vector<Code>& kind, int code, Work work)
    {
        if (size_t(code) >= kind.size())
            kind.resize(size_t(m_codes.count())); // codes are read from several fields into one numbering
        Code& c = kind[size_t(code)];
        if (!c.known) {
            c.known = true;
            work(c, m_codes.text(code));
        }
        return c;
    }

    const Code& teacherOf(int code)
    {
        return worked(m_teacherCodes, code, [this](Code& c, const QString& text) {
            c.teacher = m_names.teacherOfCode.value(text, text);
            c.teacherWho = text::trimmed(text).isEmpty() ? -1 : m_placed.teacherNumber(m_names.teacher(text));
        });
    }
    const Code& groupOf(int code)
    {
        return worked(m_groupCodes, code, [this](Code& c, const QString& text) {
            c.groupWho = text::trimmed(text).isEmpty() ? -1 : m_placed.groupNumber(text);
        });
    }
    // A named room's number for the clash check, given when the room is first someone's.
    int roomWho(int code)
    {
        Code& c = m_roomCodes[size_t(code)]; // roomOf has met it
        if (c.roomWho < 0)
            c.roomWho = m_placed.roomNumber(c.roomName);
        return c.roomWho;
    }

    // A lesson's "sesión 101" and the other teachers and groups of a co-taught lesson.
    const LessonOf& lessonOf(int lesson)
    {
        LessonOf& l = m_lessonOf[size_t(lesson)];
        if (!l.known) {
            l.known = true;
            const QString& sesion = m_lessons.sesion(lesson);
            l.what = QStringLiteral("sesión ") + sesion;
            const auto shared = m_names.sharedLessons.constFind(sesion.toLongLong());
            if (shared != m_names.sharedLessons.cend()) {
                for (const QString& t : shared->teachers)
                    l.teachers.push_back(m_codes.numberOf(t));
                for (const QString& g : shared->groups)
                    l.groups.push_back(m_codes.numberOf(g));
            }
        }
        return l;
    }

    // The document's frame of a MARCO code, empty when no period has it.
    const Code& frameOf(int code)
    {
        return worked(m_frameCodes, code, [this](Code& c, const QString& marco) {
            c.frameName = m_periods.locate(m_periodByFrame, {marco}) ? m_periods.text(m_marcoxml) : QString();
            c.frame = m_placed.frameNumber(c.frameName);
        });
    }

    // A blank AULA is the generic room; a named room's code, the document's name for it.
    const Code& roomOf(int code)
    {
        return worked(m_roomCodes, code, [this](Code& c, const QString& aula) {
            if (text::trimmed(aula).isEmpty()) {
                c.room = PlacedHour::Room::Generic;
                c.roomName = m_genericName;
            } else if (m_rooms.locate(m_roomByCode, {aula}) && m_rooms.text(m_esGenerica) == u"N") {
                c.room = PlacedHour::Room::Named;
                c.roomName = m_names.roomOfCode.value(aula, m_rooms.text(m_roomName));
            }
        });
    }

    DbfTable& m_soluc;
    DbfTable& m_rooms;
    DbfTable& m_periods;
    const OriginalNames& m_names;
    PlacedTimetable& m_placed;
    ImportReport& m_report;
    TextNumbers m_codes;
    LessonSlots m_lessons;
    const Columns m_col;
    FieldTexts m_asig, m_codgrupo, m_prof, m_aula, m_marco;
    std::vector<LessonOf> m_lessonOf; // by place in ASIGT
    std::vector<Code> m_teacherCodes, m_groupCodes, m_frameCodes, m_roomCodes; // by code number
    std::vector<int> m_who;
    int m_noLesson = -1;
    int m_marcoxml, m_esGenerica, m_roomName;
    int m_periodByFrame, m_roomByCode;
    QString m_genericName;
};

// What the check of the placed timetable found, for the report.
void reportFindings(const PlacedTimetable& placed, ImportReport& report)
{
    report.timeSlots = qint64(placed.hours().size());
    for (const PlacedTimetable::HoursProblem& p : placed.hoursProblems())
        if (p.placed < p.hours)
            report.fewerHours.push_back({p.lesson, p.hours, p.placed});
    report.clashes = placed.clashes();
    report.inBreaks = placed.inBreaks();
}
} // namespace

ImportedSolution ImportarSolucion(ImportTables tables, const OriginalNames& names, const tables::PeriodKinds& kinds)
{
    ImportedSolution result;
    PlacedTimetable placed(tables.soluc.storedRowCount());
    addPeriods(placed, tables.periods, kinds);
    placed.setOptionGroups(tables.optionsOf);
    SolucRows rows(tables, names, placed, result.report);
    rows.forEachHour([&placed](PlacedHour hour, int frame, int lesson, std::span<const int> who, const QString& what,
                               bool task) { placed.place(std::move(hour), frame, lesson, who, what, task); });
    result.section = writeSection(placed);
    reportFindings(placed, result.report);
    return result;
}

QByteArray writeSection(const PlacedTimetable& placed)
{
    ScheduleSection section(qsizetype(placed.hours().size()));
    for (const PlacedHour& hour : placed.hours())
        section.add(hour);
    return section.finish();
}

} // namespace quintaro
