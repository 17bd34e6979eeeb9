#include "timetable/school_model.h"

#include "platform/text.h"
#include "tables/document_paths.h"
#include "tables/option_groups.h"
#include "tables/period_kinds.h"
#include "tables/school_tables.h"

#include <algorithm>

namespace quintaro::timetable {

namespace {
QString trimmedText(const XmlNode& node) { return node.isNull() ? QString() : node.text().trimmed(); }

// An element's identifier: its attribute id, else its first attribute.
QString identifierOf(const XmlNode& node)
{
    if (const auto id = node.attribute("id"))
        return id->trimmed();
    return node.attributeValue(0).value_or(QString()).trimmed();
}

// The texts of every `name` child of `node`, trimmed, the empty ones left out.
QStringList childTexts(const XmlNode& node, const char* name)
{
    QStringList texts;
    for (const XmlNode& child : node.children(name))
        if (const QString t = trimmedText(child); !t.isEmpty() && !texts.contains(t))
            texts << t;
    return texts;
}

} // namespace



QString SchoolModel::teacherFullName(const QString& teacher) const
{
    const QString full = fullName.value(teacher);
    return full.isEmpty() ? teacher : full;
}

QString SchoolModel::teacherLabel(const QString& teacher) const
{
    const QString full = fullName.value(teacher);
    return full.isEmpty() ? teacher : QStringLiteral("%1 (%2)").arg(full, teacher);
}

SchoolModel readSchoolModel(const XmlDocument& doc, PlacedTimetable& placed)
{
    SchoolModel m;
    for (const XmlNode& s : doc.select(QString::fromLatin1(paths::kSesiones))) {
        Lesson lesson;
        lesson.subject = trimmedText(s.firstChild("materia"));
        lesson.group = trimmedText(s.firstChild("grupo"));
        lesson.groups = childTexts(s, "grupo");
        lesson.teachers = childTexts(s, "profesor");
        lesson.task = !trimmedText(s.firstChild("tarea")).isEmpty();
        const QString hours = trimmedText(
            s.firstChild("distribucionSemanal").firstChild("distribucionVariable").firstChild("numSesiones"));
        lesson.hours = hours.isEmpty() ? 1 : text::toInt(hours);
        const QString id = identifierOf(s);
        if (!m.lessons.contains(id))
            m.lessonOrder << id;
        m.lessons.insert(id, lesson);
        placed.expectHours(id, lesson.hours);
    }
    for (const XmlNode& p : doc.select(QString::fromLatin1(paths::kProfesores))) {
        const QString name = trimmedText(p.firstChild("nombre"));
        if (!m.fullName.contains(name)) {
            m.fullName.insert(name, trimmedText(p.firstChild("nombreCompleto")));
            m.teacherOrder << name;
        }
    }
    for (const XmlNode& g : doc.select(QString::fromLatin1(paths::kGrupos))) {
        const QString name = trimmedText(g.firstChild("nombre"));
        m.frameOfGroup.insert(name, g.attribute("submarco").value_or(QString()).trimmed());
        m.groupOrder << name;
    }
    for (const XmlNode& a : doc.select(QString::fromLatin1(paths::kAulas)))
        m.roomOrder << trimmedText(a.firstChild("nombre"));
    for (const XmlNode& frame : doc.select(QString::fromLatin1(paths::kMarcos))) {
        const QString id = identifierOf(frame);
        for (const XmlNode& t : frame.children("tramo")) {
            const QString submarco = trimmedText(t.firstChild("submarco"));
            const QString owner = submarco.isEmpty() ? id : submarco;
            const auto day = text::parseInt(trimmedText(t.firstChild("dia")));
            const auto index = text::parseInt(trimmedText(t.firstChild("indice")));
            if (!day || !index)
                continue;
            m.days = std::max(m.days, std::min(*day + 1, 7));
            if (!m.frameOrder.contains(owner))
                m.frameOrder << owner;
            const QString kind = trimmedText(t.firstChild("Tipo"));
            const QString from = trimmedText(t.firstChild("horaEntrada")).left(5);
            const QString to = trimmedText(t.firstChild("horaSalida")).left(5);
            placed.addPeriod(owner, *day, *index, tables::minutesOf(from), tables::minutesOf(to),
                             tables::PeriodKinds().isBreak(kind) ? kind : QString());
            const PeriodRow row{owner, *index, from, to, tables::PeriodKinds().isTeaching(kind), kind};
            auto& rows = m.rowsOfFrame[owner];
            if (!rows.contains(*index) || rows.value(*index).first > *day)
                rows.insert(*index, {*day, row});
        }
    }
    std::vector<tables::GroupRow> named;
    for (const QString& g : m.groupOrder)
        named.push_back({g, {}, {}, {}, g, {}});
    m.wholeOfOption = tables::wholeGroupOfOption(named);
    placed.setOptionGroups(tables::optionGroupsOf(named));
    return m;
}

std::vector<Slot> readSlots(const XmlNode& section, const SchoolModel& model, PlacedTimetable& placed)
{
    std::vector<Slot> slots;
    std::vector<int> who;
    for (PlacedHour& hour : readScheduleSection(section)) {
        const Lesson lesson = model.lessons.value(hour.lesson);
        Slot s;
        s.teachers = QStringList{hour.teacher} + lesson.teachers.mid(1);
        s.teachers.removeAll(QString());
        s.teachers.removeDuplicates();
        s.groups = lesson.groups;
        who.clear();
        for (const QString& teacher : s.teachers)
            who.push_back(placed.teacherNumber(teacher));
        for (const QString& g : s.groups)
            who.push_back(placed.groupNumber(g));
        if (hour.room == PlacedHour::Room::Named && !hour.roomName.isEmpty())
            who.push_back(placed.roomNumber(hour.roomName));
        s.hour = hour;
        placed.place(std::move(hour), who, QStringLiteral("sesión ") + s.hour.lesson, lesson.task);
        slots.push_back(std::move(s));
    }
    return slots;
}

} // namespace quintaro::timetable
