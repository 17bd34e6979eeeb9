/*
 * Collects a timetable's placed hours and periods and checks them as they arrive. Names of frames,
 * lessons, teachers, groups and rooms become dense numbers once each. This lets place feed the
 * shared SlotClashes with who numbers and one when number per period. Each placement of a whole
 * group is repeated for its option groups. Break hours and per-lesson counts are tallied
 * alongside, and periods() lists frames in the order their periods were added.
 */
#include "tables/placed_timetable.h"

#include <algorithm>
#include <tuple>

namespace quintaro {

PlacedTimetable::PlacedTimetable(qsizetype expectedHours)
{
    m_hours.reserve(size_t(expectedHours));
    // One more than the hours, since m_whoStart begins with its 0 and gains one end offset per
    // placed hour.
    m_whoStart.reserve(size_t(expectedHours) + 1);
    m_who.reserve(size_t(expectedHours) * 3);
    m_clashes.reserve(size_t(expectedHours) * 3); // a teacher, a group and a room per hour
}

int PlacedTimetable::frameNumber(const QString& frame)
{
    const int number = m_frames.numberOf(frame);
    // A number equal to the rank table's size is a frame just numbered; it gets rank -1 until a
    // period of it is added, keeping one rank entry per frame.
    if (size_t(number) == m_frameRank.size())
        m_frameRank.push_back(-1);
    return number;
}

int PlacedTimetable::lessonNumber(const QString& lesson)
{
    const int number = m_lessonNames.numberOf(lesson);
    // A newly numbered lesson gets its counters, so m_lessons can be indexed by any number
    // lessonNumber returns.
    if (size_t(number) == m_lessons.size())
        m_lessons.push_back({});
    return number;
}

void PlacedTimetable::addPeriod(const QString& frame, int day, int index, int from, int to, const QString& breakKind)
{
    const int number = frameNumber(frame);
    // QHash::insert replaces a period given twice, so the last clock time and kind given for it
    // win.
    m_periods.insert({number, day, index}, Period{from, to, breakKind, -1, {}});
    // Only the first period added for a frame ranks it: with M added before T, M gets 0 and T gets
    // 1.
    if (m_frameRank[size_t(number)] < 0)
        m_frameRank[size_t(number)] = m_framesAdded++;
}

std::vector<PlacedTimetable::PeriodOf> PlacedTimetable::periods() const
{
    struct Ranked {
        int rank;
        PeriodOf period;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(m_periods.size()));
    for (auto it = m_periods.cbegin(); it != m_periods.cend(); ++it) {
        const int rank = m_frameRank[size_t(it.key().frame)];
        // Frames that only placed hours named keep rank -1 and are sorted after every added frame,
        // then by their text; a period is teaching when it has no break kind.
        ranked.push_back({rank < 0 ? m_framesAdded : rank,
                          {m_frames.text(it.key().frame), it.key().day, it.key().index, it->breakKind.isEmpty(), it->listed}});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.rank, a.period.frame, a.period.day, a.period.index)
            < std::tie(b.rank, b.period.frame, b.period.day, b.period.index);
    });
    std::vector<PeriodOf> all;
    all.reserve(ranked.size());
    for (Ranked& r : ranked)
        all.push_back(std::move(r.period));
    return all;
}

void PlacedTimetable::expectHours(int lesson, qint64 hours)
{
    LessonHours& l = m_lessons[size_t(lesson)];
    // A repeated call replaces the hours but keeps the lesson's first place in the order of
    // findings.
    if (!l.expected)
        m_expectedOrder.push_back(lesson);
    l.expected = true;
    l.hours = hours;
}

int PlacedTimetable::numberOf(TextNumbers& names, std::vector<int>& whoOf, const QString& name,
                              QString (*who)(const QString&), Kind kind)
{
    const int known = names.numberOf(name);
    // A name numbered before returns its who number; otherwise the name's new number is the next
    // entry of whoOf.
    if (size_t(known) < whoOf.size())
        return whoOf[size_t(known)];
    // The who number comes from the text the findings use, so the option and kind tables are grown
    // to cover it.
    const int number = m_clashes.whoNumber(who(name));
    whoOf.push_back(number);
    if (size_t(number) >= m_optionNumbers.size()) {
        m_optionNumbers.resize(size_t(number) + 1);
        m_whoKinds.resize(size_t(number) + 1);
    }
    m_whoKinds[size_t(number)] = {kind, name};
    return number;
}

int PlacedTimetable::teacherNumber(const QString& name)
{
    return numberOf(m_teachers, m_whoOfTeacher, name, teacherWho, Kind::Teacher);
}
int PlacedTimetable::roomNumber(const QString& name) { return numberOf(m_rooms, m_whoOfRoom, name, roomWho, Kind::Room); }

int PlacedTimetable::groupNumber(const QString& name)
{
    // Checked before numbering, since numberOf makes the name known.
    const bool known = m_groups.find(name) >= 0;
    const int number = numberOf(m_groups, m_whoOfGroup, name, groupWho, Kind::Group);
    if (!known) {
        std::vector<int> options;
        // Options are looked up only the first time a group is numbered, so setOptionGroups must
        // come first; an option naming the group itself is already known and does not recurse.
        for (const QString& option : m_optionsOf.value(name))
            options.push_back(groupNumber(option));
        // Indexed again rather than held by reference, as the nested calls may resize
        // m_optionNumbers.
        m_optionNumbers[size_t(number)] = std::move(options);
    }
    return number;
}

QString PlacedTimetable::when(const PlacedHour& hour)
{
    // PlacedHour counts days from 0 and dayName from 1: day 0, index 2, frame M gives lunes, hora
    // 2 (marco M).
    return QStringLiteral("%1, hora %2%3")
        .arg(dayName(hour.day + 1))
        .arg(hour.index)
        .arg(hour.frame.isEmpty() ? QString() : QStringLiteral(" (marco %1)").arg(hour.frame));
}

void PlacedTimetable::place(PlacedHour hour, int frame, int lesson, std::span<const int> who, const QString& what, bool task)
{
    auto period = m_periods.find({frame, hour.day, hour.index});
    // A period never added is made from the hour, unlisted and with no clock time, so it clashes
    // only with itself.
    if (period == m_periods.end())
        period = m_periods.insert({frame, hour.day, hour.index}, Period{-1, -1, {}, -1, {}, false});
    // Each period is told and numbered once, on its first placement.
    if (period->whenNumber < 0) {
        period->when = when(hour);
        period->whenNumber = m_clashes.whenNumber(period->when);
    }
    const ClockSlot at{hour.day, period->from, period->to, period->when};
    for (const int w : who) {
        m_clashes.place(w, period->whenNumber, at, what);
        // An option's hour is its own group's; a whole group's hour is every option's too.
        for (const int option : m_optionNumbers[size_t(w)])
            m_clashes.place(option, period->whenNumber, at, what);
    }
    // Tasks may sit in breaks; any other placement there adds one sentence per call.
    if (!period->breakKind.isEmpty() && !task)
        m_inBreaks << QStringLiteral("%1 está en un tramo que no es lectivo («%2»): el %3")
                          .arg(what, period->breakKind, period->when);
    // The count is compared with the expected hours in hoursProblems.
    ++m_lessons[size_t(lesson)].placed;
    m_hours.push_back(std::move(hour));
    m_who.insert(m_who.end(), who.begin(), who.end());
    // The new end offset lets whoOf slice this hour's numbers back out.
    m_whoStart.push_back(m_who.size());
}

std::vector<PlacedTimetable::HoursProblem> PlacedTimetable::hoursProblems() const
{
    std::vector<HoursProblem> found;
    for (const int number : m_expectedOrder) {
        const LessonHours& l = m_lessons[size_t(number)];
        // Lessons with no weekly hours are not reported, nor are lessons that were placed but
        // never expected; 3 hours with 2 placed is reported.
        if (l.placed != l.hours && l.hours > 0)
            found.push_back({m_lessonNames.text(number), l.hours, l.placed});
    }
    return found;
}

} // namespace quintaro
