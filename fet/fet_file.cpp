#include "fet/fet_file.h"

#include "fet/option_blocks.h"
#include "platform/error.h"
#include "tables/option_groups.h"

#include <QSet>
#include <QXmlStreamWriter>

#include <map>
#include <tuple>

#include <algorithm>

namespace quintaro::fet {

namespace {
const QString kFramesLine = QStringLiteral("Marcos horarios: ");

// Names FET keeps apart: a name already given goes with the code that makes it unique.
class UniqueNames {
public:
    QString give(const QString& wanted, const QString& code)
    {
        QString name = wanted.trimmed().isEmpty() ? code : wanted.trimmed();
        if (m_taken.contains(name))
            name = QStringLiteral("%1 (%2)").arg(name, code);
        while (m_taken.contains(name))
            name += u'\'';
        m_taken.insert(name);
        return name;
    }

private:
    QSet<QString> m_taken;
};

class Writer {
public:
    explicit Writer(QByteArray* out) : m_xml(out) { m_xml.setAutoFormatting(true); }
    void text(const char* element, const QString& value) { m_xml.writeTextElement(QLatin1StringView(element), value); }
    void number(const char* element, qint64 value) { text(element, QString::number(value)); }
    void open(const char* element) { m_xml.writeStartElement(QLatin1StringView(element)); }
    void close() { m_xml.writeEndElement(); }
    QXmlStreamWriter& stream() { return m_xml; }
    // An element holding only its name (a day, an hour).
    void named(const char* element, const QString& name)
    {
        open(element);
        text("Name", name);
        close();
    }
    // The end of a constraint Quintaro writes: marked as its own, so that a later file made with
    // --reglas tells it from the school's.
    void ownConstraintEnd(const QString& comments = {})
    {
        activeAndComments(kOwnConstraintMark + comments);
    }
    void activeAndComments(const QString& comments = {})
    {
        text("Active", QStringLiteral("true"));
        text("Comments", comments);
    }

private:
    QXmlStreamWriter m_xml;
};
} // namespace

QString activityComment(qint64 lessonId) { return QStringLiteral("sesión %1").arg(lessonId); }

QStringList framesInComments(const QString& comments)
{
    for (const QString& line : comments.split(u'\n'))
        if (line.startsWith(kFramesLine))
            return line.mid(kFramesLine.size()).split(u',', Qt::SkipEmptyParts);
    return {};
}

namespace {
const QString kFullDaysText =
    QStringLiteral("Grupos con clase todos los días, dos horas al menos, si su semana las tiene (--dias-completos si)");
} // namespace

QStringList SchoolRules::described() const
{
    QStringList said;
    if (studentGaps >= 0)
        said << (studentGaps == 0 ? QStringLiteral("Alumnos sin huecos (--huecos-alumnos 0)")
                                  : QStringLiteral("Alumnos con %1 huecos a la semana como mucho (--huecos-alumnos %1)")
                                        .arg(studentGaps));
    if (studentsEarly)
        said << QStringLiteral("Alumnos que empiezan cada día en su primer tramo lectivo (--primera-hora si)");
    if (teacherGaps >= 0)
        said << QStringLiteral("Profesores con %1 huecos a la semana como mucho (--huecos-profesor %1)").arg(teacherGaps);
    if (teacherHoursDaily >= 0)
        said << QStringLiteral("Profesores con %1 horas al día como mucho (--horas-dia-profesor %1)").arg(teacherHoursDaily);
    if (fullDays)
        said << kFullDaysText;
    for (const auto& [subject, length] : blocks)
        said << (length > 0 ? QStringLiteral("Las horas de «%1» seguidas, de %2 en %2 (--bloques)").arg(subject).arg(length)
                            : QStringLiteral("Las horas de «%1» seguidas, en un mismo día (--bloques)").arg(subject));
    if (differentDays)
        said << (firmDays ? QStringLiteral("Las horas de una sesión siempre en días distintos, si caben (--dias-distintos si)")
                          : QStringLiteral("Las horas de una sesión en días distintos, si caben (--dias-distintos si)"));
    return said;
}

namespace {
QString teacherGapsText(int gaps)
{
    return gaps < 0 ? QStringLiteral("profesores sin límite de huecos")
         : gaps == 0 ? QStringLiteral("profesores sin huecos")
         : gaps == 1 ? QStringLiteral("profesores con 1 hueco a la semana como mucho")
                     : QStringLiteral("profesores con %1 huecos a la semana como mucho").arg(gaps);
}

QString studentGapsText(int gaps)
{
    return gaps < 0 ? QStringLiteral("grupos sin límite de huecos")
         : gaps == 0 ? QStringLiteral("grupos sin huecos")
                     : QStringLiteral("grupos con %1 huecos a la semana como mucho").arg(gaps);
}

constexpr int kMostTeacherGapsAsked = 6;
const QString kFullDaysEased = QStringLiteral("grupos que pueden tener días de una hora o sin clase");
const QString kFullDaysFirmer = QStringLiteral("grupos con clase todos los días");
} // namespace

std::optional<SchoolRules> easedOnce(const SchoolRules& rules, bool studentsToo, QString* what)
{
    SchoolRules eased = rules;
    if (rules.teacherGaps >= 0 && rules.teacherGaps < kMostTeacherGapsAsked) {
        eased.teacherGaps = rules.teacherGaps + 1;
        *what = teacherGapsText(eased.teacherGaps);
    } else if (rules.teacherGaps >= 0) {
        eased.teacherGaps = -1;
        *what = teacherGapsText(-1);
    } else if (rules.studentsEarly) {
        eased.studentsEarly = false;
        *what = QStringLiteral("grupos que pueden empezar después de su primer tramo");
    } else if (rules.fullDays) {
        eased.fullDays = false;
        *what = kFullDaysEased;
    } else if (rules.differentDays) {
        eased.differentDays = false;
        *what = QStringLiteral("horas de una sesión que pueden caer el mismo día");
    } else if (studentsToo && rules.studentGaps >= 0) {
        eased.studentGaps = rules.studentGaps == 0 ? 1 : -1;
        *what = studentGapsText(eased.studentGaps);
    } else {
        return std::nullopt;
    }
    return eased;
}

std::optional<SchoolRules> tightenedOnce(const SchoolRules& rules, const SchoolRules& asked, bool teacherGapsToo,
                                         QString* what)
{
    SchoolRules firmer = rules;
    const auto looser = [](int got, int wanted) { return wanted >= 0 && (got < 0 || got > wanted); };
    if (looser(rules.studentGaps, asked.studentGaps)) {
        firmer.studentGaps = asked.studentGaps;
        *what = studentGapsText(asked.studentGaps);
    } else if (asked.studentsEarly && !rules.studentsEarly) {
        firmer.studentsEarly = true;
        *what = QStringLiteral("grupos que empiezan cada día en su primer tramo");
    } else if (asked.fullDays && !rules.fullDays) {
        firmer.fullDays = true;
        *what = kFullDaysFirmer;
    } else if (asked.differentDays && !rules.differentDays) {
        firmer.differentDays = true;
        *what = QStringLiteral("las horas de una sesión en días distintos");
    } else if (asked.firmDays && rules.differentDays && !rules.firmDays) {
        firmer.firmDays = true;
        *what = QStringLiteral("las horas de una sesión siempre en días distintos");
    } else if (teacherGapsToo && rules.teacherGaps != 0) {
        firmer.teacherGaps = rules.teacherGaps < 0 ? kMostTeacherGapsAsked : rules.teacherGaps - 1;
        *what = teacherGapsText(firmer.teacherGaps);
    } else {
        return std::nullopt;
    }
    return firmer;
}

RulesChange rulesChange(const SchoolRules& asked, const SchoolRules& got)
{
    RulesChange change;
    const auto compare = [&](int a, int g, const QString& text) {
        if (a == g)
            return;
        (a >= 0 && (g < 0 || g > a) ? change.eased : change.firmer) << text;
    };
    compare(asked.teacherGaps, got.teacherGaps, teacherGapsText(got.teacherGaps));
    compare(asked.studentGaps, got.studentGaps, studentGapsText(got.studentGaps));
    if (asked.studentsEarly != got.studentsEarly)
        (got.studentsEarly ? change.firmer : change.eased)
            << (got.studentsEarly ? QStringLiteral("grupos que empiezan cada día en su primer tramo")
                                  : QStringLiteral("grupos que pueden empezar después de su primer tramo"));
    if (asked.fullDays != got.fullDays)
        (got.fullDays ? change.firmer : change.eased) << (got.fullDays ? kFullDaysFirmer : kFullDaysEased);
    if (got.differentDays && got.firmDays && !asked.firmDays)
        change.firmer << QStringLiteral("las horas de una sesión siempre en días distintos");
    if (asked.differentDays != got.differentDays)
        (got.differentDays ? change.firmer : change.eased)
            << (got.differentDays ? QStringLiteral("las horas de una sesión en días distintos")
                                  : QStringLiteral("horas de una sesión que pueden caer el mismo día"));
    return change;
}

namespace {
// The school's rules, each a FET constraint whose comment says which option asked it.
// With each frame's days apart, a teacher's hours a day are counted over the day's FET days by the
// file writer instead (`hoursDailyByFrame`).
void writeSchoolRules(Writer& w, const SchoolRules& rules, bool hoursDailyByFrame)
{
    const QStringList said = rules.described();
    qsizetype line = 0;
    const auto rule = [&](const char* constraint, const char* field, qint64 value) {
        w.open(constraint);
        w.number("Weight_Percentage", 100);
        w.number(field, value);
        w.ownConstraintEnd(said.at(line++));
        w.close();
    };
    if (rules.studentGaps >= 0)
        rule("ConstraintStudentsMaxGapsPerWeek", "Max_Gaps", rules.studentGaps);
    if (rules.studentsEarly)
        rule("ConstraintStudentsEarlyMaxBeginningsAtSecondHour", "Max_Beginnings_At_Second_Hour", 0);
    if (rules.teacherGaps >= 0)
        rule("ConstraintTeachersMaxGapsPerWeek", "Max_Gaps", rules.teacherGaps);
    if (rules.teacherHoursDaily >= 0 && !hoursDailyByFrame)
        rule("ConstraintTeachersMaxHoursDaily", "Maximum_Hours_Daily", rules.teacherHoursDaily);
}

// A FET day and hour.
using Slot = std::pair<int, int>;

// The pairs of periods of two frames that overlap in clock time on one day, as FET slots.
std::vector<std::pair<Slot, Slot>> overlappingHours(const Grid& grid, const tables::SchoolTables& school,
                                                    const tables::PeriodKinds& kinds)
{
    std::vector<std::pair<Slot, Slot>> pairs;
    for (size_t p = 0; p < school.periods.size(); ++p)
        for (size_t q = p + 1; q < school.periods.size(); ++q) {
            const tables::PeriodRow &a = school.periods[p], &b = school.periods[q];
            if (a.day != b.day || a.frame == b.frame || !kinds.isTeaching(a.kind) || !kinds.isTeaching(b.kind))
                continue;
            const int aFrom = tables::minutesOf(a.from), aTo = tables::minutesOf(a.to);
            const int bFrom = tables::minutesOf(b.from), bTo = tables::minutesOf(b.to);
            if (aFrom < 0 || aTo < 0 || bFrom < 0 || bTo < 0 || aFrom >= bTo || bFrom >= aTo)
                continue;
            pairs.push_back({{grid.dayOf(int(p)), grid.hourOf(int(p))}, {grid.dayOf(int(q)), grid.hourOf(int(q))}});
        }
    return pairs;
}

// FET's "activities occupy at most (or at least) `count` of these slots", at 100 %: FET takes
// these rules at no other weight.
enum class Occupied { AtMost, AtLeast };
void writeOccupied(Writer& w, const Grid& grid, Occupied how, const std::vector<qint64>& ids,
                   const std::vector<Slot>& slots, int count, const QString& said)
{
    const bool atMost = how == Occupied::AtMost;
    w.open(atMost ? "ConstraintActivitiesOccupyMaxTimeSlotsFromSelection"
                  : "ConstraintActivitiesOccupyMinTimeSlotsFromSelection");
    w.number("Weight_Percentage", 100);
    w.number("Number_of_Activities", qint64(ids.size()));
    for (qint64 id : ids)
        w.number("Activity_Id", id);
    w.number("Number_of_Selected_Time_Slots", qint64(slots.size()));
    for (const auto& [day, hour] : slots) {
        w.open("Selected_Time_Slot");
        w.text("Selected_Day", grid.days().at(day));
        w.text("Selected_Hour", grid.hours().at(hour));
        w.close();
    }
    w.number(atMost ? "Max_Number_of_Occupied_Time_Slots" : "Min_Number_of_Occupied_Time_Slots", count);
    w.ownConstraintEnd(said);
    w.close();
}

// A teacher whose lessons lie in two frames is never at two hours of one clock time: FET keeps
// the frames' hours apart, so each overlapping pair of hours is a selection of which the teacher's
// activities may occupy one.
void writeSameClockTime(Writer& w, const Grid& grid, const std::vector<std::pair<Slot, Slot>>& overlaps,
                        const std::map<QString, std::vector<qint64>>& activitiesOfTeacher)
{
    for (const auto& [teacher, ids] : activitiesOfTeacher)
        for (const auto& [first, second] : overlaps)
            writeOccupied(w, grid, Occupied::AtMost, ids, {first, second}, 1,
                          QStringLiteral("%1 no está en dos sitios a la misma hora del reloj").arg(teacher));
}
} // namespace

namespace {
// The file, one FET list at a time, in the order FET reads them. The names each list gives
// (subjects, teachers, groups) are kept for the lists after it.
class FileWriter {
public:
    FileWriter(const tables::SchoolTables& school, const OriginalNames& names, const FileHeading& heading)
        : m_school(school), m_names(names), m_heading(heading), m_grid(school), m_w(&m_file.xml),
          m_wholeOfOption(tables::wholeGroupOfOption(school.groups))
    {
    }

    FetFile write()
    {
        m_w.stream().writeStartDocument();
        m_w.open("fet");
        m_w.stream().writeAttribute(QStringLiteral("version"), QStringLiteral("6.8.5"));
        m_w.text("Institution_Name", m_heading.institution);
        m_w.text("Comments", QStringLiteral("Escrito por Quintaro desde %1.\n%2%3\nReglas pedidas: %4")
                                 .arg(m_heading.institution, kFramesLine, m_heading.frames.join(u','),
                                      m_heading.rules.described().join(QStringLiteral("; "))));
        writeDaysAndHours();
        m_file.timeOfOneListNames = m_grid.oneListTimes();
        m_file.framesSplit = m_grid.framesSplit();
        writeSubjects();
        writeTeachers();
        writeStudents();
        writeActivities();
        writeRooms();
        writeTimeConstraints();
        writeSpaceConstraints();
        m_w.close(); // fet
        m_w.stream().writeEndDocument();
        return std::move(m_file);
    }

private:
    void writeDaysAndHours()
    {
        m_w.open("Days_List");
        m_w.number("Number_of_Days", m_grid.days().size());
        for (const QString& day : m_grid.days())
            m_w.named("Day", day);
        m_w.close();
        m_w.open("Hours_List");
        m_w.number("Number_of_Hours", m_grid.hours().size());
        for (const QString& hour : m_grid.hours())
            m_w.named("Hour", hour);
        m_w.close();
    }

    void writeSubjects()
    {
        UniqueNames subjectNames;
        m_w.open("Subjects_List");
        for (const tables::NamedRow& s : m_school.subjects) {
            if (m_subjectOf.contains(s.code))
                continue;
            m_subjectOf.insert(s.code, subjectNames.give(s.name, s.code));
            m_subjectName.insert(s.code, s.name);
            m_w.open("Subject");
            m_w.text("Name", m_subjectOf.value(s.code));
            m_w.text("Comments", s.code);
            m_w.close();
        }
        m_w.close();
        m_w.open("Activity_Tags_List");
        m_w.close();
        checkBlockSubjects();
    }

    // A subject asked in blocks that the document does not have is a typo, and one asked twice
    // (by name and by code, or with two sizes) asks for two things at once: said, not ignored.
    void checkBlockSubjects() const
    {
        std::map<size_t, QString> asked; // subject row to how it was asked
        for (const auto& block : m_heading.rules.blocks) {
            const QString& subject = block.first; // a name a lambda can capture
            const auto known = [&](const tables::NamedRow& s) {
                return s.name.trimmed().compare(subject.trimmed(), Qt::CaseInsensitive) == 0
                    || s.code.trimmed().compare(subject.trimmed(), Qt::CaseInsensitive) == 0;
            };
            const auto found = std::find_if(m_school.subjects.begin(), m_school.subjects.end(), known);
            if (found == m_school.subjects.end())
                throw RunError(QStringLiteral("La materia «%1» de --bloques no está entre las materias del documento: "
                                              "escriba su nombre como lo escribe Escolaria (quintaro-cli codigos "
                                              "DOC.xml las lista)")
                                   .arg(subject));
            const QString said = block.second > 0 ? QStringLiteral("%1:%2").arg(subject).arg(block.second) : subject;
            const auto [earlier, first] = asked.emplace(size_t(found - m_school.subjects.begin()), said);
            if (!first)
                throw RunError(QStringLiteral("La materia «%1» está dos veces en --bloques («%2» y «%3»): diga una sola "
                                              "vez cómo van sus horas")
                                   .arg(found->name.trimmed(), earlier->second, said));
        }
    }

    void writeTeachers()
    {
        UniqueNames teacherNames;
        m_w.open("Teachers_List");
        for (const tables::NamedRow& t : m_school.teachers) {
            if (m_teacherOf.contains(t.code))
                continue;
            m_teacherOf.insert(t.code, teacherNames.give(m_names.teacherOfCode.value(t.code, t.code), t.code));
            m_file.teacherCodeOfName.insert(m_teacherOf.value(t.code), t.code);
            m_w.open("Teacher");
            m_w.text("Name", m_teacherOf.value(t.code));
            m_w.number("Target_Number_of_Hours", 0);
            m_w.open("Qualified_Subjects");
            m_w.close();
            m_w.text("Comments", t.name);
            m_w.close();
        }
        m_w.close();
    }

    // Years by level and course, each with its groups, in the order the groups come; an option's
    // group (tables/option_groups.h) as a subgroup of its whole group.
    void writeStudents()
    {
        UniqueNames studentNames;
        std::vector<std::pair<QString, std::vector<const tables::GroupRow*>>> years;
        std::map<QString, std::vector<const tables::GroupRow*>> optionsOf; // whole group's code -> options
        for (const tables::GroupRow& g : m_school.groups) {
            if (m_wholeOfOption.contains(g.code)) {
                optionsOf[m_wholeOfOption.value(g.code)].push_back(&g);
                continue;
            }
            const QString year = QStringLiteral("%1 %2").arg(g.level, g.course).trimmed();
            auto it = std::find_if(years.begin(), years.end(), [&](const auto& y) { return y.first == year; });
            if (it == years.end())
                it = years.insert(years.end(), {year, {}});
            it->second.push_back(&g);
        }
        for (const tables::GroupRow& g : m_school.groups) {
            m_groupOf.insert(g.code, studentNames.give(g.name, g.code));
            m_file.groupCodeOfName.insert(m_groupOf.value(g.code), g.code);
        }
        m_w.open("Students_List");
        for (const auto& [year, groups] : years) {
            m_w.open("Year");
            m_w.text("Name", studentNames.give(
                                 QStringLiteral("Curso %1").arg(year.isEmpty() ? QStringLiteral("sin nivel") : year), year));
            m_w.number("Number_of_Students", 0);
            m_w.text("Comments", QString());
            for (const tables::GroupRow* g : groups) {
                m_w.open("Group");
                m_w.text("Name", m_groupOf.value(g->code));
                m_w.number("Number_of_Students", 0);
                m_w.text("Comments", g->code);
                if (const auto options = optionsOf.find(g->code); options != optionsOf.end())
                    for (const tables::GroupRow* option : options->second) {
                        m_w.open("Subgroup");
                        m_w.text("Name", m_groupOf.value(option->code));
                        m_w.number("Number_of_Students", 0);
                        m_w.text("Comments", option->code);
                        m_w.close();
                    }
                m_w.close();
            }
            m_w.close();
        }
        m_w.close();
    }

    // The FET names of a lesson's teachers or groups: its own, then those the document adds.
    static QStringList fetNames(const QString& first, const QStringList& more, const QHash<QString, QString>& fetName)
    {
        QStringList names;
        for (const QString& code : QStringList{first} + more)
            if (const auto it = fetName.constFind(code); it != fetName.cend() && !names.contains(*it))
                names << *it;
        return names;
    }

    // One activity per hour, with every teacher and group of its lesson; a lesson's hours one
    // activity group (FET's split activity).
    void writeActivities()
    {
        m_w.open("Activities_List");
        for (size_t l = 0; l < m_school.lessons.size(); ++l) {
            const tables::LessonRow& lesson = m_school.lessons[l];
            if (lesson.hours <= 0)
                continue;
            const SharedLesson shared = m_names.sharedLessons.value(lesson.id);
            const QStringList teachers = fetNames(lesson.teacher, shared.teachers, m_teacherOf);
            const QStringList students = fetNames(lesson.group, shared.groups, m_groupOf);
            const qint64 first = qint64(m_file.lessonOfActivity.size()) + 1;
            m_firstActivityOf.insert(l, first);
            spreadOrBlock(lesson, first);
            for (const QString& teacher : teachers)
                for (const QString& group : QStringList{lesson.group} + shared.groups)
                    if (const QString frame = m_school.frameOfGroup.value(group); !frame.isEmpty())
                        m_framesOfTeacher[teacher].insert(frame);
            if (students.isEmpty())
                m_withoutGroup.push_back({first, lesson.hours, teachers,
                                          lesson.task.isEmpty() ? tables::PeriodKinds::Break::None
                                                                : tables::PeriodKinds::breakOf(m_subjectName.value(lesson.subject))});
            if (!lesson.task.isEmpty())
                m_file.taskActivities += lesson.hours;
            for (const QString& group : QStringList{lesson.group} + shared.groups)
                if (!group.isEmpty()) {
                    m_hoursOfGroup[group] += lesson.hours;
                    for (qint64 h = 0; h < lesson.hours; ++h)
                        m_activitiesOfGroup[group].push_back(first + h);
                }
            for (qint64 h = 0; h < lesson.hours; ++h) {
                m_file.lessonOfActivity.push_back(l);
                const qint64 id = qint64(m_file.lessonOfActivity.size());
                m_w.open("Activity");
                for (const QString& teacher : teachers) {
                    m_w.text("Teacher", teacher);
                    m_activitiesOfTeacher[teacher].push_back(id);
                }
                m_w.text("Subject", m_subjectOf.value(lesson.subject, lesson.subject));
                for (const QString& group : students)
                    m_w.text("Students", group);
                m_w.number("Duration", 1);
                m_w.number("Total_Duration", lesson.hours);
                m_w.number("Id", id);
                m_w.number("Activity_Group_Id", lesson.hours > 1 ? first : 0);
                m_w.activeAndComments(activityComment(lesson.id));
                m_w.close();
            }
        }
        m_w.close();
    }

    void writeRooms()
    {
        m_w.open("Buildings_List");
        m_w.close();
        UniqueNames roomNames;
        m_w.open("Rooms_List");
        for (const tables::NamedRow& r : m_school.rooms) {
            if (r.generic) // a stand-in for "the group's own room", which FET need not place
                continue;
            const QString name = roomNames.give(m_names.roomOfCode.value(r.code, r.name), r.code);
            m_file.roomCodeOfName.insert(name, r.code);
            m_w.open("Room");
            m_w.text("Name", name);
            m_w.text("Building", QString());
            m_w.number("Capacity", 30000);
            m_w.text("Virtual", QStringLiteral("false"));
            m_w.text("Comments", r.code);
            m_w.close();
        }
        m_w.close();
    }

    void writeTimes(const char* element, const std::vector<std::pair<int, int>>& times)
    {
        for (const auto& [d, h] : times) {
            m_w.open(element);
            m_w.text("Day", m_grid.days().at(d));
            m_w.text("Hour", m_grid.hours().at(h));
            m_w.close();
        }
    }

    // Whether a FET day and hour is a period of a break kind (a Recreo) in its frame.
    bool isBreakPeriod(int d, int h) const
    {
        const int p = m_grid.periodAt(d, h);
        return p >= 0 && !m_heading.kinds.isTeaching(m_school.periods[size_t(p)].kind);
    }

    // Which break a FET day and hour is (the playground's, a meal's), or None for teaching time and
    // for non-teaching periods of any other kind ("Exclusiva" given with --no-lectivos).
    tables::PeriodKinds::Break breakAt(int d, int h) const
    {
        return isBreakPeriod(d, h) ? tables::PeriodKinds::breakOf(m_school.periods[size_t(m_grid.periodAt(d, h))].kind)
                                   : tables::PeriodKinds::Break::None;
    }

    // Every slot that is teaching time in no frame: breaks, periods of other kinds, hours a frame
    // does not have on that day. When a task belongs in a break ("Guardia de recreo", "Guardia de
    // comedor"), the breaks of that kind stay open to it and are closed to the groups and the other
    // tasks instead.
    void writeBreaks()
    {
        QSet<tables::PeriodKinds::Break> tasksIn;
        for (const WithoutGroup& w : m_withoutGroup)
            if (w.breakKind != tables::PeriodKinds::Break::None)
                tasksIn.insert(w.breakKind);
        std::vector<std::pair<int, int>> breaks;
        for (int d = 0; d < m_grid.days().size(); ++d)
            for (int h = 0; h < m_grid.hours().size(); ++h) {
                if (const auto kind = breakAt(d, h); kind != tables::PeriodKinds::Break::None && tasksIn.contains(kind)) {
                    m_openBreaks.insert(qMakePair(d, h));
                } else if (m_grid.periodAt(d, h) < 0 || isBreakPeriod(d, h)) {
                    breaks.push_back({d, h});
                    m_isBreak.insert(qMakePair(d, h));
                }
            }
        if (breaks.empty())
            return;
        m_w.open("ConstraintBreakTimes");
        m_w.number("Weight_Percentage", 100);
        m_w.number("Number_of_Break_Times", qint64(breaks.size()));
        writeTimes("Break_Time", breaks);
        m_w.ownConstraintEnd(QStringLiteral("Tramos que no son lectivos en ningún marco"));
        m_w.close();
    }

    // Each group only in its own frame's teaching hours (an option's, through its whole group's).
    void writeGroupsInTheirFrames()
    {
        for (const tables::GroupRow& g : m_school.groups) {
            if (m_wholeOfOption.contains(g.code))
                continue;
            std::vector<std::pair<int, int>> away;
            for (int d = 0; d < m_grid.days().size(); ++d)
                for (int h = 0; h < m_grid.hours().size(); ++h)
                    if ((m_grid.frameAt(d, h) != g.frame && !m_isBreak.contains(qMakePair(d, h)))
                        || m_openBreaks.contains(qMakePair(d, h)))
                        away.push_back({d, h});
            if (away.empty())
                continue;
            m_w.open("ConstraintStudentsSetNotAvailableTimes");
            m_w.number("Weight_Percentage", 100);
            m_w.text("Students", m_groupOf.value(g.code));
            m_w.number("Number_of_Not_Available_Times", qint64(away.size()));
            writeTimes("Not_Available_Time", away);
            m_w.ownConstraintEnd(m_openBreaks.isEmpty() ? QStringLiteral("Horas del otro marco horario")
                                                        : QStringLiteral("Horas del otro marco horario y recreos"));
            m_w.close();
        }
    }

    // A lesson without a group (a guardia, a meeting) in the frames its teachers teach in (all, for
    // a teacher with no class), in their teaching periods, or in their breaks of the kind its name
    // speaks of (a playground duty in a Recreo, never in a lunch or another non-teaching period).
    void writeLessonsWithoutGroup()
    {
        for (const WithoutGroup& lesson : m_withoutGroup) {
            QSet<QString> frames;
            for (const QString& teacher : lesson.teachers)
                frames.unite(m_framesOfTeacher[teacher]);
            std::vector<std::pair<int, int>> slots;
            auto placedIn = tables::PeriodKinds::Break::None;
            for (const auto kind : {lesson.breakKind, tables::PeriodKinds::Break::None}) {
                for (int d = 0; d < m_grid.days().size(); ++d)
                    for (int h = 0; h < m_grid.hours().size(); ++h) {
                        const bool fits = kind == tables::PeriodKinds::Break::None
                                            ? m_grid.periodAt(d, h) >= 0 && !isBreakPeriod(d, h)
                                            : breakAt(d, h) == kind;
                        if (fits && (frames.isEmpty() || frames.contains(m_grid.frameAt(d, h))))
                            slots.push_back({d, h});
                    }
                placedIn = kind;
                if (!slots.empty())
                    break; // no such break in its frames: its teaching periods
            }
            if (slots.empty())
                continue;
            for (qint64 id = lesson.firstActivity; id < lesson.firstActivity + lesson.hours; ++id) {
                m_w.open("ConstraintActivityPreferredTimeSlots");
                m_w.number("Weight_Percentage", 100);
                m_w.number("Activity_Id", id);
                m_w.number("Number_of_Preferred_Time_Slots", qint64(slots.size()));
                for (const auto& [d, h] : slots) {
                    m_w.open("Preferred_Time_Slot");
                    m_w.text("Preferred_Day", m_grid.days().at(d));
                    m_w.text("Preferred_Hour", m_grid.hours().at(h));
                    m_w.close();
                }
                m_w.ownConstraintEnd(placedIn == tables::PeriodKinds::Break::Playground
                                         ? QStringLiteral("En un recreo de los marcos de su profesor")
                                     : placedIn == tables::PeriodKinds::Break::Meal
                                         ? QStringLiteral("En la hora de comida de los marcos de su profesor")
                                         : QStringLiteral("En los marcos horarios de su profesor"));
                m_w.close();
            }
        }
    }

    // The options of a block at one time, hour by hour (option_blocks.h).
    void writeOptionBlocks()
    {
        for (const OptionBlock& block : optionBlocks(m_school, m_names).blocks)
            for (qint64 h = 0; h < m_school.lessons[block.lessons.front()].hours; ++h) {
                m_w.open("ConstraintActivitiesSameStartingTime");
                m_w.number("Weight_Percentage", 100);
                m_w.number("Number_of_Activities", qint64(block.lessons.size()));
                for (size_t l : block.lessons)
                    m_w.number("Activity_Id", m_firstActivityOf.value(l) + h);
                m_w.ownConstraintEnd(QStringLiteral("Bloque de opciones de %1").arg(m_groupOf.value(block.whole)));
                m_w.close();
            }
    }

    // The block length asked for a lesson's subject (--bloques): 0 for none, else its hours a block.
    std::optional<int> blockLength(const tables::LessonRow& lesson) const
    {
        const QString name = m_subjectName.value(lesson.subject).trimmed();
        for (const auto& [subject, length] : m_heading.rules.blocks)
            if (subject.trimmed().compare(name, Qt::CaseInsensitive) == 0
                || subject.trimmed().compare(lesson.subject.trimmed(), Qt::CaseInsensitive) == 0)
                return length;
        return std::nullopt;
    }

    // A lesson's hours, from its first activity: spread over different days, or, for a subject
    // asked in blocks, in blocks of consecutive hours (each block on its own day).
    void spreadOrBlock(const tables::LessonRow& lesson, qint64 first)
    {
        std::vector<qint64> spread;
        const std::optional<int> block = blockLength(lesson);
        const qint64 length = !block ? 1 : *block > 0 ? *block : lesson.hours;
        for (qint64 start = first; start < first + lesson.hours; start += length) {
            spread.push_back(start);
            std::vector<qint64> together;
            for (qint64 id = start; id < qMin(start + length, first + lesson.hours); ++id)
                together.push_back(id);
            if (together.size() > 1)
                m_blocks.push_back({std::move(together), m_subjectName.value(lesson.subject, lesson.subject)});
        }
        if (spread.size() > 1)
            m_groupsOfActivities.push_back(std::move(spread));
    }

    // The hours of a block one after the other, on one day.
    void writeBlocks()
    {
        for (const auto& [ids, subject] : m_blocks)
            for (size_t i = 0; i + 1 < ids.size(); ++i) {
                m_w.open("ConstraintTwoActivitiesConsecutive");
                m_w.number("Weight_Percentage", 100);
                m_w.number("First_Activity_Id", ids[i]);
                m_w.number("Second_Activity_Id", ids[i + 1]);
                m_w.ownConstraintEnd(QStringLiteral("Horas seguidas de %1 (--bloques)").arg(subject));
                m_w.close();
            }
    }

    // A lesson's hours (or blocks) on different days where the week has room for them, as FET
    // itself proposes for split activities (95 %); firm (100 %) when the search asks it.
    // With each frame's days apart, a lesson without a group (a guardia) may go to either frame,
    // and FET's days are then no days of the week: its hours are kept to one a day of the week,
    // firmly (FET takes no other weight for that rule; easing the different days drops it).
    void writeDifferentDays()
    {
        QSet<qint64> withoutGroup;
        for (const WithoutGroup& w : m_withoutGroup)
            withoutGroup.insert(w.firstActivity);
        const std::vector<std::vector<Slot>> weekDays = m_grid.framesSplit() ? slotsOfWeekDays()
                                                                             : std::vector<std::vector<Slot>>();
        for (const std::vector<qint64>& ids : m_groupsOfActivities) {
            if (!m_heading.rules.differentDays || qsizetype(ids.size()) > m_grid.weekDays())
                continue;
            if (m_grid.framesSplit() && withoutGroup.contains(ids.front())) {
                for (const std::vector<Slot>& slots : weekDays)
                    if (!slots.empty())
                        writeOccupied(m_w, m_grid, Occupied::AtMost, ids, slots, 1,
                                      QStringLiteral("Las horas de una sesión en días distintos, si caben (--dias-distintos si)"));
                continue;
            }
            m_w.open("ConstraintMinDaysBetweenActivities");
            m_w.number("Weight_Percentage", m_heading.rules.firmDays ? 100 : 95);
            m_w.text("Consecutive_If_Same_Day", QStringLiteral("true"));
            m_w.number("Number_of_Activities", qint64(ids.size()));
            for (qint64 id : ids)
                m_w.number("Activity_Id", id);
            m_w.number("MinDays", 1);
            m_w.ownConstraintEnd();
            m_w.close();
        }
    }

    // The slots of each day of the week that are a period of some frame.
    std::vector<std::vector<Slot>> slotsOfWeekDays() const
    {
        std::vector<std::vector<Slot>> slotsOfDay(size_t(m_grid.weekDays()));
        for (int d = 0; d < m_grid.days().size(); ++d)
            for (int h = 0; h < m_grid.hours().size(); ++h)
                if (m_grid.periodAt(d, h) >= 0)
                    slotsOfDay[size_t(m_grid.weekDayOf(d))].push_back({d, h});
        return slotsOfDay;
    }

    // Class every day, two hours at least, for each group whose week has them: FET's minimum hours
    // a day, counted for each option of a group with its whole group's lessons (FET applies a
    // group's rule to each of its subgroups), so the lightest option decides. A day without one
    // of the group's teaching periods stays empty; a day with just one leaves the group out. With
    // each frame's days apart, the other frame's days are empty for the group, and FET would
    // refuse a rule that allows no empty day: there, each of its own days asks its lessons to
    // occupy two of that day's periods at least.
    void writeFullDays()
    {
        if (!m_heading.rules.fullDays)
            return;
        QHash<QString, qint64> lightestOption; // whole group's code -> its option's fewest hours
        QHash<QString, std::vector<qint64>> activitiesWithOptions; // whole group's code -> ids
        for (const tables::GroupRow& g : m_school.groups) {
            const QString whole = m_wholeOfOption.value(g.code, g.code);
            const std::vector<qint64>& ids = m_activitiesOfGroup.value(g.code);
            activitiesWithOptions[whole].insert(activitiesWithOptions[whole].end(), ids.begin(), ids.end());
            if (whole != g.code) {
                const qint64 hours = m_hoursOfGroup.value(g.code);
                lightestOption[whole] = lightestOption.contains(whole) ? qMin(lightestOption[whole], hours) : hours;
            }
        }
        for (const tables::GroupRow& g : m_school.groups) {
            if (m_wholeOfOption.contains(g.code))
                continue;
            std::vector<std::vector<Slot>> ownDays; // the open slots of each FET day of its frame
            int days = 0, shortDays = 0, emptyDays = 0;
            for (int d = 0; d < m_grid.days().size(); ++d) {
                std::vector<Slot> open;
                bool ownDay = false;
                for (int h = 0; h < m_grid.hours().size(); ++h) {
                    if (m_grid.frameAt(d, h) != g.frame)
                        continue;
                    ownDay = true;
                    if (m_grid.periodAt(d, h) >= 0 && !m_isBreak.contains(qMakePair(d, h))
                        && !m_openBreaks.contains(qMakePair(d, h)))
                        open.push_back({d, h});
                }
                if (!ownDay)
                    continue;
                (open.empty() ? emptyDays : open.size() == 1 ? shortDays : days) += 1;
                if (!open.empty())
                    ownDays.push_back(std::move(open));
            }
            const qint64 hours = m_hoursOfGroup.value(g.code) + lightestOption.value(g.code);
            if (days == 0 || shortDays > 0 || hours < 2 * qint64(days))
                continue;
            m_w.open("ConstraintStudentsSetMinHoursDaily");
            m_w.number("Weight_Percentage", 100);
            m_w.number("Minimum_Hours_Daily", 2);
            m_w.text("Students", m_groupOf.value(g.code));
            m_w.text("Allow_Empty_Days",
                     emptyDays > 0 || m_grid.framesSplit() ? QStringLiteral("true") : QStringLiteral("false"));
            m_w.ownConstraintEnd(kFullDaysText);
            m_w.close();
            if (!m_grid.framesSplit())
                continue;
            // A lesson of the group and one of its options is one activity, named once.
            std::vector<qint64> ids = activitiesWithOptions.value(g.code);
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            for (const std::vector<Slot>& open : ownDays)
                writeOccupied(m_w, m_grid, Occupied::AtLeast, ids, open, 2,
                              QStringLiteral("%1: %2").arg(m_groupOf.value(g.code), kFullDaysText));
        }
    }

    // The most hours a teacher has in a day, over both frames' FET days of each day of the week,
    // when the frames have days of their own (otherwise FET's own rule, per day, says it).
    void writeTeacherHoursByWeekDay()
    {
        const int most = m_heading.rules.teacherHoursDaily;
        if (most < 0 || !m_grid.framesSplit())
            return;
        const std::vector<std::vector<Slot>> slotsOfDay = slotsOfWeekDays();
        SchoolRules asked;
        asked.teacherHoursDaily = most;
        const QString said = asked.described().filter(QStringLiteral("--horas-dia-profesor")).value(0);
        for (const auto& [teacher, ids] : m_activitiesOfTeacher)
            for (const std::vector<Slot>& slots : slotsOfDay) {
                if (qint64(ids.size()) > most && !slots.empty())
                    writeOccupied(m_w, m_grid, Occupied::AtMost, ids, slots, most, QStringLiteral("%1: %2").arg(teacher, said));
            }
    }

    // The hours of a lesson in an earlier timetable, asked to stay where they were: the k-th
    // activity of the lesson at the k-th of its earlier periods.
    void writeEarlierHours()
    {
        const auto& earlier = m_heading.earlierPeriods;
        for (size_t l = 0; l < earlier.size() && l < m_school.lessons.size(); ++l) {
            if (earlier[l].empty() || !m_firstActivityOf.contains(l))
                continue;
            const qint64 first = m_firstActivityOf.value(l);
            const qint64 hours = m_school.lessons[l].hours;
            for (qint64 h = 0; h < hours && h < qint64(earlier[l].size()); ++h) {
                const int period = earlier[l][size_t(h)];
                m_w.open("ConstraintActivityPreferredStartingTime");
                m_w.number("Weight_Percentage", kKeepEarlierWeight);
                m_w.number("Activity_Id", first + h);
                m_w.text("Preferred_Day", m_grid.days().at(m_grid.dayOf(period)));
                m_w.text("Preferred_Hour", m_grid.hours().at(m_grid.hourOf(period)));
                m_w.text("Permanently_Locked", QStringLiteral("false"));
                m_w.ownConstraintEnd(QStringLiteral("hora del horario anterior"));
                m_w.close();
            }
        }
    }

    void writeTimeConstraints()
    {
        m_w.open("Time_Constraints_List");
        m_w.open("ConstraintBasicCompulsoryTime");
        m_w.number("Weight_Percentage", 100);
        m_w.ownConstraintEnd();
        m_w.close();
        writeBreaks();
        writeGroupsInTheirFrames();
        writeLessonsWithoutGroup();
        writeOptionBlocks();
        writeDifferentDays();
        writeBlocks();
        writeSchoolRules(m_w, m_heading.rules, m_grid.framesSplit());
        writeTeacherHoursByWeekDay();
        writeFullDays();
        writeEarlierHours();
        // Only teachers in both frames need it.
        if (const auto overlaps = overlappingHours(m_grid, m_school, m_heading.kinds); !overlaps.empty()) {
            std::erase_if(m_activitiesOfTeacher,
                          [&](const auto& teacher) { return m_framesOfTeacher[teacher.first].size() == 1; });
            writeSameClockTime(m_w, m_grid, overlaps, m_activitiesOfTeacher);
        }
        m_w.close();
    }

    void writeSpaceConstraints()
    {
        m_w.open("Space_Constraints_List");
        m_w.open("ConstraintBasicCompulsorySpace");
        m_w.number("Weight_Percentage", 100);
        m_w.ownConstraintEnd();
        m_w.close();
        m_w.close();
    }

    const tables::SchoolTables& m_school;
    const OriginalNames& m_names;
    const FileHeading& m_heading;
    const Grid m_grid;
    FetFile m_file;
    Writer m_w;
    const QHash<QString, QString> m_wholeOfOption; // option group's code -> whole group's
    QHash<QString, QString> m_subjectOf; // ASIGNOMT.COD -> FET name
    QHash<QString, QString> m_subjectName; // ASIGNOMT.COD -> NOMBRE
    QHash<QString, QString> m_teacherOf; // PROFT.ABREV -> FET name
    QHash<QString, QString> m_groupOf; // GRUPOST.ABREV -> FET name
    std::vector<std::vector<qint64>> m_groupsOfActivities; // activities to spread over days
    std::vector<std::pair<std::vector<qint64>, QString>> m_blocks; // consecutive activities, their subject
    QHash<QString, qint64> m_hoursOfGroup; // GRUPOST.ABREV -> the weekly hours of its lessons
    QHash<QString, std::vector<qint64>> m_activitiesOfGroup; // GRUPOST.ABREV -> its lessons' activities
    std::map<QString, std::vector<qint64>> m_activitiesOfTeacher; // FET name -> ids
    std::map<QString, QSet<QString>> m_framesOfTeacher; // FET name -> the frames of their lessons' groups
    QSet<QPair<int, int>> m_isBreak; // FET day and hour
    QSet<QPair<int, int>> m_openBreaks; // break periods left open to tasks that belong there
    QHash<size_t, qint64> m_firstActivityOf; // lesson -> its first activity's id
    struct WithoutGroup {
        qint64 firstActivity, hours;
        QStringList teachers; // FET names
        tables::PeriodKinds::Break breakKind; // the break a task's name says it is done in
    };
    std::vector<WithoutGroup> m_withoutGroup;
};
} // namespace

FetFile writeFetFile(const tables::SchoolTables& school, const OriginalNames& names, const FileHeading& heading)
{
    return FileWriter(school, names, heading).write();
}

} // namespace quintaro::fet
