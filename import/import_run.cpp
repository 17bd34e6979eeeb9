#include "import/import_run.h"

#include "import/lesson_slots.h"
#include "tables/placed_timetable.h"
#include "tables/document_paths.h"
#include "tables/school_tables.h"
#include "platform/error.h"
#include "platform/text.h"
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

ImportedSolution ImportarSolucion(ImportTables tables, const OriginalNames& names, const tables::PeriodKinds& kinds)
{
    DbfTable& soluc = tables.soluc;
    DbfTable& rooms = tables.rooms;
    DbfTable& periods = tables.periods;
    static const tables::Soluc S;
    static const tables::Aulat A;
    static const tables::Diashorast D;

    // Every field is looked up before the first row, so a SOLUC of another layout is refused whole.
    const int dia = columnOf(soluc, S, S.DIA);
    const int marco = columnOf(soluc, S, S.MARCO);
    const int hora = columnOf(soluc, S, S.HORA);
    const int aula = columnOf(soluc, S, S.AULA);
    const int asig = columnOf(soluc, S, S.ASIG);
    const int codgrupo = columnOf(soluc, S, S.CODGRUPO);
    const int prof = columnOf(soluc, S, S.PROF);
    const int marcoxml = columnOf(periods, D, D.MARCOXML);
    const int esGenerica = columnOf(rooms, A, A.ES_GENERICA);
    const int roomName = columnOf(rooms, A, A.NOMBRE);
    const int periodByFrame = periods.lookupOn(D.nameOf(D.MARCO));
    const int roomByCode = rooms.lookupOn(A.nameOf(A.ABREV));
    const QString genericName = genericRoomName(rooms, esGenerica, roomName);
    LessonSlots lessons(tables.lessons);

    PlacedTimetable placed(soluc.storedRowCount());
    addPeriods(placed, periods, kinds);
    placed.setOptionGroups(tables.optionsOf);
    for (const LessonSlots::Weekly& l : lessons.weeklyHours())
        placed.expectHours(l.sesion, l.hours);
    WhoOfCodes codes(placed, names);

    ImportedSolution result;
    ImportReport& report = result.report;
    std::vector<int> who;
    for (soluc.first(); !soluc.eof(); soluc.next()) {
        const qint64 day = soluc.whole(dia);
        if (day == 0) {
            ++report.unplacedRows;
            continue;
        }
        PlacedHour hour;
        hour.day = int(day - 1);
        hour.index = int(soluc.whole(hora));
        hour.frame = periods.locate(periodByFrame, {soluc.text(marco)}) ? periods.text(marcoxml) : QString();
        if (const QString roomCode = soluc.text(aula); text::trimmed(roomCode).isEmpty()) {
            hour.room = PlacedHour::Room::Generic;
            hour.roomName = genericName;
        } else if (rooms.locate(roomByCode, {roomCode}) && rooms.text(esGenerica) == u"N") {
            hour.room = PlacedHour::Room::Named;
            hour.roomName = names.roomOfCode.value(roomCode, rooms.text(roomName));
        }

        const QString subject = soluc.text(asig), group = soluc.text(codgrupo), teacherCode = soluc.text(prof);
        const LessonSlots::Result lesson = lessons.take(subject, group, teacherCode);
        if (lesson.sesion.isEmpty()) {
            ++report.slotsWithoutLesson;
            notePair(report.pairsWithoutLesson, subject, group);
        } else if (lesson.pastHours) {
            ++report.slotsPastHours;
            notePair(report.pairsPastHours, subject, group);
        }
        hour.lesson = lesson.sesion;
        hour.teacher = names.teacherOfCode.value(teacherCode, teacherCode);

        // A co-taught lesson's other teachers and a lesson's other groups are there too.
        static const SharedLesson kNotShared;
        const auto found = names.sharedLessons.constFind(lesson.sesion.toLongLong());
        const SharedLesson& shared = found == names.sharedLessons.cend() ? kNotShared : *found;
        who.clear();
        codes.addTeacher(teacherCode, who);
        for (const QString& t : shared.teachers)
            codes.addTeacher(t, who);
        codes.addGroup(group, who);
        for (const QString& g : shared.groups)
            codes.addGroup(g, who);
        if (hour.room == PlacedHour::Room::Named)
            codes.addRoom(hour.roomName, who);
        const QString what = lesson.sesion.isEmpty() ? subject + u'/' + group : QStringLiteral("sesión ") + lesson.sesion;
        placed.place(std::move(hour), who, what, lesson.task);
    }
    report.timeSlots = qint64(placed.hours().size());
    result.section = writeSection(placed);
    for (const PlacedTimetable::HoursProblem& p : placed.hoursProblems())
        if (p.placed < p.hours)
            report.fewerHours.push_back({p.lesson, p.hours, p.placed});
    report.clashes = placed.clashes();
    report.inBreaks = placed.inBreaks();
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
