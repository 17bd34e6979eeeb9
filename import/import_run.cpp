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

// Who a SOLUC row's codes name, numbered once per code: teachers as the document wrote them.
class WhoOfCodes {
public:
    WhoOfCodes(PlacedTimetable& placed, const OriginalNames& names) : m_placed(placed), m_names(names) { }

    void addTeacher(const QString& code, std::vector<int>& who)
    {
        add(m_teachers, code, who, [this](const QString& c) { return m_placed.teacherNumber(m_names.teacher(c)); });
    }
    void addGroup(const QString& code, std::vector<int>& who)
    {
        add(m_groups, code, who, [this](const QString& c) { return m_placed.groupNumber(c); });
    }
    void addRoom(const QString& name, std::vector<int>& who)
    {
        add(m_rooms, name, who, [this](const QString& c) { return m_placed.roomNumber(c); });
    }

private:
    template <typename Number>
    static void add(QHash<QString, int>& numbers, const QString& code, std::vector<int>& who, Number number)
    {
        if (text::trimmed(code).isEmpty())
            return; // nobody
        auto it = numbers.find(code);
        if (it == numbers.end())
            it = numbers.insert(code, number(code));
        who.push_back(*it);
    }

    PlacedTimetable& m_placed;
    const OriginalNames& m_names;
    QHash<QString, int> m_teachers, m_groups, m_rooms;
};
} // namespace

namespace {
// SOLUC's placed rows, each read as an hour of the horario section with its lesson found and who
// is there (a co-taught lesson's other teachers, a lesson's other groups, a named room).
class SolucRows {
public:
    SolucRows(ImportTables& tables, const OriginalNames& names, PlacedTimetable& placed, ImportReport& report)
        : m_soluc(tables.soluc), m_rooms(tables.rooms), m_periods(tables.periods), m_names(names),
          m_report(report), m_lessons(tables.lessons), m_codes(placed, names)
    {
        static const tables::Soluc S;
        static const tables::Aulat A;
        static const tables::Diashorast D;
        // Every field is looked up before the first row, so a SOLUC of another layout is refused
        // whole.
        m_dia = columnOf(m_soluc, S, S.DIA);
        m_marco = columnOf(m_soluc, S, S.MARCO);
        m_hora = columnOf(m_soluc, S, S.HORA);
        m_aula = columnOf(m_soluc, S, S.AULA);
        m_asig = columnOf(m_soluc, S, S.ASIG);
        m_codgrupo = columnOf(m_soluc, S, S.CODGRUPO);
        m_prof = columnOf(m_soluc, S, S.PROF);
        m_marcoxml = columnOf(m_periods, D, D.MARCOXML);
        m_esGenerica = columnOf(m_rooms, A, A.ES_GENERICA);
        m_roomName = columnOf(m_rooms, A, A.NOMBRE);
        m_periodByFrame = m_periods.lookupOn(D.nameOf(D.MARCO));
        m_roomByCode = m_rooms.lookupOn(A.nameOf(A.ABREV));
        m_genericName = genericRoomName(m_rooms, m_esGenerica, m_roomName);
        for (const LessonSlots::Weekly& l : m_lessons.weeklyHours())
            placed.expectHours(l.sesion, l.hours);
    }

    // Calls `place(hour, who, what, task)` for each placed row, in stored order; a row Velmora
    // left unplaced (DIA 0) is counted.
    template <typename Place>
    void forEachHour(Place place)
    {
        for (m_soluc.first(); !m_soluc.eof(); m_soluc.next()) {
            if (m_soluc.whole(m_dia) == 0)
                ++m_report.unplacedRows;
            else
                placeRow(place);
        }
    }

private:
    template <typename Place>
    void placeRow(Place& place)
    {
        PlacedHour hour;
        hour.day = int(m_soluc.whole(m_dia) - 1);
        hour.index = int(m_soluc.whole(m_hora));
        hour.frame = frameOf(m_soluc.text(m_marco));
        setRoom(hour, m_soluc.text(m_aula));
        const QString subject = m_soluc.text(m_asig), group = m_soluc.text(m_codgrupo), teacher = m_soluc.text(m_prof);
        const LessonSlots::Result lesson = m_lessons.take(subject, group, teacher);
        if (lesson.sesion.isEmpty()) {
            ++m_report.slotsWithoutLesson;
            notePair(m_report.pairsWithoutLesson, subject, group);
        } else if (lesson.pastHours) {
            ++m_report.slotsPastHours;
            notePair(m_report.pairsPastHours, subject, group);
        }
        hour.lesson = lesson.sesion;
        hour.teacher = m_names.teacherOfCode.value(teacher, teacher);

        static const SharedLesson kNotShared;
        const auto found = m_names.sharedLessons.constFind(lesson.sesion.toLongLong());
        const SharedLesson& shared = found == m_names.sharedLessons.cend() ? kNotShared : *found;
        m_who.clear();
        m_codes.addTeacher(teacher, m_who);
        for (const QString& t : shared.teachers)
            m_codes.addTeacher(t, m_who);
        m_codes.addGroup(group, m_who);
        for (const QString& g : shared.groups)
            m_codes.addGroup(g, m_who);
        if (hour.room == PlacedHour::Room::Named)
            m_codes.addRoom(hour.roomName, m_who);
        place(std::move(hour), m_who, lesson.sesion.isEmpty() ? subject + u'/' + group : QStringLiteral("sesión ") + lesson.sesion,
              lesson.task);
    }

    // The document's frame of a MARCO code, empty when no period has it. A handful of codes over
    // all the rows: each is looked up once.
    const QString& frameOf(const QString& marco)
    {
        auto it = m_frameOfMarco.find(marco);
        if (it == m_frameOfMarco.end())
            it = m_frameOfMarco.insert(marco, m_periods.locate(m_periodByFrame, {marco}) ? m_periods.text(m_marcoxml)
                                                                                          : QString());
        return *it;
    }

    // A blank AULA is the generic room; a named room's code, the document's name for it. Each code
    // is looked up once.
    void setRoom(PlacedHour& hour, const QString& code)
    {
        auto it = m_roomOfCode.find(code);
        if (it == m_roomOfCode.end()) {
            std::pair<PlacedHour::Room, QString> room{PlacedHour::Room::Unnamed, QString()};
            if (text::trimmed(code).isEmpty())
                room = {PlacedHour::Room::Generic, m_genericName};
            else if (m_rooms.locate(m_roomByCode, {code}) && m_rooms.text(m_esGenerica) == u"N")
                room = {PlacedHour::Room::Named, m_names.roomOfCode.value(code, m_rooms.text(m_roomName))};
            it = m_roomOfCode.insert(code, room);
        }
        if (it->first != PlacedHour::Room::Unnamed)
            std::tie(hour.room, hour.roomName) = *it;
    }

    DbfTable& m_soluc;
    DbfTable& m_rooms;
    DbfTable& m_periods;
    const OriginalNames& m_names;
    ImportReport& m_report;
    LessonSlots m_lessons;
    WhoOfCodes m_codes;
    std::vector<int> m_who;
    int m_dia, m_marco, m_hora, m_aula, m_asig, m_codgrupo, m_prof, m_marcoxml, m_esGenerica, m_roomName;
    int m_periodByFrame, m_roomByCode;
    QString m_genericName;
    QHash<QString, QString> m_frameOfMarco;
    QHash<QString, std::pair<PlacedHour::Room, QString>> m_roomOfCode;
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
    rows.forEachHour([&placed](PlacedHour hour, std::span<const int> who, const QString& what, bool task) {
        placed.place(std::move(hour), who, what, task);
    });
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
