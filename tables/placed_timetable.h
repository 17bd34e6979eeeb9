#pragma once

#include "tables/schedule_section.h"
#include "tables/slot_clashes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace quintaro {

// A placed timetable: every hour of the horario section with who is there, and one check of it.
// The import builds it from SOLUC and writes the section from it; the timetable view builds it
// from a result document's section. Both then read the same findings: who is in two places at
// one clock time (a whole group's hour is each of its option groups' too), class hours in
// breaks, and each lesson's placed hours against its weekly hours.
class PlacedTimetable {
public:
    explicit PlacedTimetable(qsizetype expectedHours = 0);

    // A period of the school, by the frame, day and index the placed hours give: its clock time in
    // minutes (-1 when unknown) and, when it is no teaching time, its kind ("Recreo").
    void addPeriod(const QString& frame, int day, int index, int from, int to, const QString& breakKind = {});
    // The option groups of each whole group, by the names groupNumber is given.
    void setOptionGroups(const QHash<QString, QStringList>& optionsOf) { m_optionsOf = optionsOf; }
    // Lessons and frames numbered once each, for the second form of place.
    void reserveLessons(qsizetype count)
    {
        m_lessonNames.reserve(count);
        m_lessons.reserve(size_t(count));
    }
    int lessonNumber(const QString& lesson);
    int frameNumber(const QString& frame);
    // A lesson's weekly hours, in the order its problems are told.
    void expectHours(const QString& lesson, qint64 hours) { expectHours(lessonNumber(lesson), hours); }
    void expectHours(int lesson, qint64 hours);

    // Who the check names, numbered once each: "el profesor …", "el grupo …", "el aula …".
    int teacherNumber(const QString& name);
    int groupNumber(const QString& name);
    int roomNumber(const QString& name);

    // `hour` placed for everyone in `who` (numbers from above; a whole group's option groups with
    // it); `what` names it in the findings ("sesión 101"); a task (a guardia) may stand in a break.
    void place(PlacedHour hour, std::span<const int> who, const QString& what, bool task)
    {
        const int frame = frameNumber(hour.frame), lesson = lessonNumber(hour.lesson);
        place(std::move(hour), frame, lesson, who, what, task);
    }
    // The same with the hour's frame and lesson given by their numbers, as the import places a
    // district's hundred thousand hours.
    void place(PlacedHour hour, int frame, int lesson, std::span<const int> who, const QString& what, bool task);

    const std::vector<PlacedHour>& hours() const { return m_hours; }
    // Who hours()[n] was placed for: the numbers given to place (not their option groups).
    std::span<const int> whoOf(size_t n) const
    {
        return std::span<const int>(m_who).subspan(m_whoStart[n], m_whoStart[n + 1] - m_whoStart[n]);
    }

    // Who a number stands for, and a whole group's option groups by number.
    enum class Kind { Teacher, Group, Room };
    Kind kindOf(int who) const { return m_whoKinds[size_t(who)].first; }
    const QString& nameOf(int who) const { return m_whoKinds[size_t(who)].second; }
    const std::vector<int>& optionsOf(int who) const { return m_optionNumbers[size_t(who)]; }
    int whoCount() const { return int(m_whoKinds.size()); }

    // A period of the school, as addPeriod gave it; `listed` is false for one only a placed
    // hour names.
    struct PeriodOf {
        QString frame;
        int day, index;
        bool teaching, listed;
    };
    // Every period, by frame in the order first added, then day and index.
    std::vector<PeriodOf> periods() const;

    // The findings: one sentence per person or room and overlap.
    QStringList clashes() const { return m_clashes.found(); }
    // Whether `who` ("el grupo 1A") at the period told as `when` overlaps another of their hours.
    bool clashes(const QString& who, const QString& when) const { return m_clashes.clashes(who, when); }
    bool hasClashes(const QString& who) const { return m_clashes.hasClashes(who); }
    // One sentence per class hour in a period that is no teaching time.
    const QStringList& inBreaks() const { return m_inBreaks; }
    // Each lesson whose placed hours differ from its weekly hours, in the order expected.
    struct HoursProblem {
        QString lesson;
        qint64 hours = 0, placed = 0;
    };
    std::vector<HoursProblem> hoursProblems() const;

    // "lunes, hora 2 (marco M)".
    static QString when(const PlacedHour& hour);
    // How the findings name who is where: "el profesor MGL", "el grupo 1A", "el aula Lab".
    static QString teacherWho(const QString& name) { return QStringLiteral("el profesor %1").arg(name); }
    static QString groupWho(const QString& name) { return QStringLiteral("el grupo %1").arg(name); }
    static QString roomWho(const QString& name) { return QStringLiteral("el aula %1").arg(name); }

private:
    struct PeriodKey {
        int frame, day, index;
        friend bool operator==(const PeriodKey&, const PeriodKey&) = default;
        friend size_t qHash(const PeriodKey& k, size_t seed = 0) { return qHashMulti(seed, k.frame, k.day, k.index); }
    };
    struct Period {
        int from = -1, to = -1;
        QString breakKind;
        int whenNumber = -1; // numbered when first placed
        QString when;
        bool listed = true;
    };
    // Who `name` is among `names`, numbered once as the clash check numbers who.
    int numberOf(TextNumbers& names, std::vector<int>& whoOf, const QString& name, QString (*who)(const QString&), Kind kind);

    SlotClashes m_clashes;
    std::vector<PlacedHour> m_hours;
    QHash<PeriodKey, Period> m_periods;
    QHash<QString, QStringList> m_optionsOf;
    TextNumbers m_teachers, m_groups, m_rooms;
    std::vector<int> m_whoOfTeacher, m_whoOfGroup, m_whoOfRoom; // by name number
    std::vector<std::vector<int>> m_optionNumbers; // by who number: a whole group's option groups
    std::vector<std::pair<Kind, QString>> m_whoKinds; // by who number
    std::vector<int> m_who; // every hour's who, one after the other
    std::vector<size_t> m_whoStart{0}; // where each hour's begin in m_who, and past the last
    TextNumbers m_frames; // in the order first added or placed
    std::vector<int> m_frameRank; // by number: the order its first period was added, or -1
    int m_framesAdded = 0;
    struct LessonHours {
        qint64 hours = 0, placed = 0;
        bool expected = false;
    };
    TextNumbers m_lessonNames;
    std::vector<LessonHours> m_lessons; // by number
    std::vector<int> m_expectedOrder; // lesson numbers, each once, in the order first expected
    QStringList m_inBreaks;
};

} // namespace quintaro
