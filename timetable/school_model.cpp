/*
 * Reads a result document's captured elements into a SchoolModel and feeds the same facts to a
 * PlacedTimetable. schoolModelPaths names every element path the capture keeps, so readSchoolModel
 * can read only those. readSchoolModel walks sessions, teachers, groups, rooms and periods,
 * telling `placed` each session's expected hours and each period. readSlots is then called with
 * the same model and `placed`, and places each hour under the numbers of everyone it involves.
 */
#include "timetable/school_model.h"

#include "platform/captured_children.h"
#include "platform/text.h"
#include "tables/document_paths.h"
#include "tables/option_groups.h"
#include "tables/period_kinds.h"
#include "tables/school_tables.h"

#include <algorithm>

namespace quintaro::timetable {

namespace {
using namespace paths;

QString trimmedText(QByteArrayView bytes) { return QString::fromUtf8(bytes).trimmed(); }

// An element's identifier: its attribute id, else its first attribute.
QString identifierOf(const CapturedList& list, size_t i)
{
    // The id attribute wins. Without it, the first attribute's value is used, and an element with
    // no attributes gives an empty identifier.
    if (const auto id = list.attribute(i, "id"))
        return trimmedText(*id);
    return trimmedText(list.attributeValue(i, 0).value_or(QByteArrayView()));
}

// The texts of each of an owner's children, trimmed, the empty ones and repeats left out.
QStringList childTexts(const OwnChildren& children, size_t owner)
{
    QStringList texts;
    // Repeats are dropped by a linear search that keeps first-appearance order: children "A", "",
    // "B", "A" give ["A", "B"].
    for (int k = 0; k < children.count(owner); ++k)
        if (const QString t = trimmedText(children.raw(owner, k)); !t.isEmpty() && !texts.contains(t))
            texts << t;
    return texts;
}
} // namespace

const std::vector<CaptureRequest>& schoolModelPaths()
{
    // Built on the first call only and shared by every later call. The horario section's paths are
    // appended, so one capture holds both the school and its placed hours.
    static const std::vector<CaptureRequest> kept = [] {
        std::vector<CaptureRequest> paths = {
            {kSesiones, false, true},  {kSesionMateria, true},      {kSesionGrupo, true},
            {kSesionProfesor, true},   {kSesionTarea, true},        {kSesionDistribucion},
            {kSesionDistribucionVariable}, {kSesionHoras, true},    {kProfesores},
            {kProfesorNombre, true},   {kProfesorNombreCompleto, true}, {kGrupos, false, true},
            {kGrupoNombre, true},      {kAulas},                    {kAulaNombre, true},
            {kMarcos, false, true},    {kTramos},                   {kTramoSubmarco, true},
            {kTramoDia, true},         {kTramoIndice, true},        {kTramoEntrada, true},
            {kTramoSalida, true},      {kTramoTipo, true}};
        paths.insert(paths.end(), scheduleSectionPaths().begin(), scheduleSectionPaths().end());
        return paths;
    }();
    return kept;
}

QString SchoolModel::teacherFullName(const QString& teacher) const
{
    const QString full = fullName.value(teacher);
    // QHash::value gives an empty string for an unlisted teacher, so an unlisted teacher and one
    // with no full name both fall back to the short name.
    return full.isEmpty() ? teacher : full;
}

QString SchoolModel::teacherLabel(const QString& teacher) const
{
    const QString full = fullName.value(teacher);
    // For example, "MGL" with the full name "María García López" gives "María García López (MGL)".
    return full.isEmpty() ? teacher : QStringLiteral("%1 (%2)").arg(full, teacher);
}

SchoolModel readSchoolModel(const XmlCapture& doc, PlacedTimetable& placed)
{
    SchoolModel m;
    const CapturedList& lessons = doc.select(kSesiones);
    const OwnChildren materia(doc, {kSesiones, kSesionMateria}), grupo(doc, {kSesiones, kSesionGrupo}),
        profesor(doc, {kSesiones, kSesionProfesor}), tarea(doc, {kSesiones, kSesionTarea}),
        horas(doc, {kSesiones, kSesionDistribucion, kSesionDistribucionVariable, kSesionHoras});
    for (size_t s = 0; s < lessons.size(); ++s) {
        Lesson lesson;
        lesson.subject = trimmedText(materia.raw(s));
        lesson.group = trimmedText(grupo.raw(s));
        lesson.groups = childTexts(grupo, s);
        lesson.teachers = childTexts(profesor, s);
        lesson.task = !trimmedText(tarea.raw(s)).isEmpty();
        const QString hours = trimmedText(horas.raw(s));
        // A session without hours counts as one hour. Any other text goes through text::toInt as
        // it is.
        lesson.hours = hours.isEmpty() ? 1 : text::toInt(hours);
        const QString id = identifierOf(lessons, s);
        // A repeated id keeps its first place in lessonOrder, while its later element replaces the
        // lesson. expectHours is still called once for each element.
        if (!m.lessons.contains(id))
            m.lessonOrder << id;
        m.lessons.insert(id, lesson);
        placed.expectHours(id, lesson.hours);
    }
    const OwnChildren nombre(doc, {kProfesores, kProfesorNombre}),
        nombreCompleto(doc, {kProfesores, kProfesorNombreCompleto});
    for (size_t p = 0; p < doc.select(kProfesores).size(); ++p) {
        const QString name = trimmedText(nombre.raw(p));
        // A teacher named twice keeps the first full name and the first place in the order.
        if (!m.fullName.contains(name)) {
            m.fullName.insert(name, trimmedText(nombreCompleto.raw(p)));
            m.teacherOrder << name;
        }
    }
    const CapturedList& groups = doc.select(kGrupos);
    const OwnChildren groupName(doc, {kGrupos, kGrupoNombre});
    for (size_t g = 0; g < groups.size(); ++g) {
        const QString name = trimmedText(groupName.raw(g));
        // A group without a submarco attribute gets an empty frame. A name read twice is listed
        // twice, and its frame is the last one read.
        m.frameOfGroup.insert(name, trimmedText(groups.attribute(g, "submarco").value_or(QByteArrayView())));
        m.groupOrder << name;
    }
    const OwnChildren roomName(doc, {kAulas, kAulaNombre});
    for (size_t a = 0; a < doc.select(kAulas).size(); ++a)
        m.roomOrder << trimmedText(roomName.raw(a));
    const CapturedList& frames = doc.select(kMarcos);
    const CapturedList& periods = doc.select(kTramos);
    const OwnChildren submarco(doc, {kTramos, kTramoSubmarco}), dia(doc, {kTramos, kTramoDia}),
        indice(doc, {kTramos, kTramoIndice}), tipo(doc, {kTramos, kTramoTipo}), entrada(doc, {kTramos, kTramoEntrada}),
        salida(doc, {kTramos, kTramoSalida});
    const tables::PeriodKinds kinds;
    for (size_t t = 0; t < periods.size(); ++t) {
        const qsizetype frame = periods.parent(t);
        // A period whose parent is not one of the captured frames is skipped.
        if (frame < 0 || size_t(frame) >= frames.size())
            continue;
        const QString sub = trimmedText(submarco.raw(t));
        // The period's own submarco names its frame. Without one, the enclosing frame's identifier
        // does.
        const QString owner = sub.isEmpty() ? identifierOf(frames, size_t(frame)) : sub;
        const auto day = text::parseInt(trimmedText(dia.raw(t)));
        const auto index = text::parseInt(trimmedText(indice.raw(t)));
        // A period with no readable day or index is dropped entirely: no frame, no row, and
        // nothing given to `placed`.
        if (!day || !index)
            continue;
        // days becomes the highest day plus one, capped at 7 and never below its starting 5. Days
        // 0–4 keep 5, a period on day 5 makes 6, and day 9 makes 7.
        m.days = std::max(m.days, std::min(*day + 1, 7));
        if (!m.frameOrder.contains(owner))
            m.frameOrder << owner;
        const QString kind = trimmedText(tipo.raw(t));
        // Times are cut to their first five characters: "08:00:00" becomes "08:00".
        const QString from = trimmedText(entrada.raw(t)).left(5);
        const QString to = trimmedText(salida.raw(t)).left(5);
        placed.addPeriod(owner, *day, *index, tables::minutesOf(from), tables::minutesOf(to),
                         kinds.isBreak(kind) ? kind : QString());
        const PeriodRow row{owner, *index, from, to, kinds.isTeaching(kind), kind};
        auto& rows = m.rowsOfFrame[owner];
        // For each index, the row of the earliest day is kept. Rows for day 2 and then day 0 leave
        // day 0's times.
        if (!rows.contains(*index) || rows.value(*index).first > *day)
            rows.insert(*index, {*day, row});
    }
    std::vector<tables::GroupRow> named;
    for (const QString& g : m.groupOrder)
        named.push_back({g, {}, {}, {}, g, {}});
    m.wholeOfOption = tables::wholeGroupOfOption(named);
    placed.setOptionGroups(tables::optionGroupsOf(named));
    return m;
}

std::vector<Slot> readSlots(std::vector<PlacedHour> hours, const SchoolModel& model, PlacedTimetable& placed)
{
    std::vector<Slot> slots;
    slots.reserve(hours.size());
    std::vector<int> who;
    for (PlacedHour& hour : hours) {
        // An hour naming an unknown lesson gets a default Lesson: no groups, no other teachers,
        // and not a task.
        const Lesson lesson = model.lessons.value(hour.lesson);
        Slot s;
        // The hour's own teacher takes the place of the lesson's first one. An hour teacher "B"
        // with lesson teachers ["A", "C"] gives ["B", "C"]. Empty names and repeats then go, so an
        // hour with no teacher gives ["C"].
        s.teachers = QStringList{hour.teacher} + lesson.teachers.mid(1);
        s.teachers.removeAll(QString());
        s.teachers.removeDuplicates();
        s.groups = lesson.groups;
        // who is reused from hour to hour. It lists teacher numbers, then group numbers, then the
        // named room's number.
        who.clear();
        for (const QString& teacher : s.teachers)
            who.push_back(placed.teacherNumber(teacher));
        for (const QString& g : s.groups)
            who.push_back(placed.groupNumber(g));
        if (hour.room == PlacedHour::Room::Named && !hour.roomName.isEmpty())
            who.push_back(placed.roomNumber(hour.roomName));
        // The copy is taken before the move below, because `hour` is left moved-from and the
        // description reads s.hour.lesson.
        s.hour = hour;
        placed.place(std::move(hour), who, QStringLiteral("sesión ") + s.hour.lesson, lesson.task);
        slots.push_back(std::move(s));
    }
    return slots;
}

} // namespace quintaro::timetable
