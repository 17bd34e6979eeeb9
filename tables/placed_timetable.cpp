#include "tables/placed_timetable.h"

#include <algorithm>
#include <tuple>

namespace quintaro {

PlacedTimetable::PlacedTimetable(qsizetype expectedHours)
{
    m_hours.reserve(size_t(expectedHours));
    m_whoStart.reserve(size_t(expectedHours) + 1);
    m_who.reserve(size_t(expectedHours) * 3);
    m_clashes.reserve(size_t(expectedHours) * 3); // a teacher, a group and a room per hour
}

void PlacedTimetable::addPeriod(const QString& frame, int day, int index, int from, int to, const QString& breakKind)
{
    m_periods.insert({frame, day, index}, Period{from, to, breakKind, -1, {}});
    if (!m_frameRank.contains(frame))
        m_frameRank.insert(frame, int(m_frameRank.size()));
}

std::vector<PlacedTimetable::PeriodOf> PlacedTimetable::periods() const
{
    std::vector<PeriodOf> all;
    all.reserve(size_t(m_periods.size()));
    for (auto it = m_periods.cbegin(); it != m_periods.cend(); ++it)
        all.push_back({it.key().frame, it.key().day, it.key().index, it->breakKind.isEmpty(), it->listed});
    const auto frameRank = [this](const QString& frame) { return m_frameRank.value(frame, int(m_frameRank.size())); };
    std::sort(all.begin(), all.end(), [&](const PeriodOf& a, const PeriodOf& b) {
        const auto ra = frameRank(a.frame), rb = frameRank(b.frame);
        return std::tie(ra, a.frame, a.day, a.index) < std::tie(rb, b.frame, b.day, b.index);
    });
    return all;
}

void PlacedTimetable::expectHours(const QString& lesson, qint64 hours)
{
    if (!m_expected.contains(lesson))
        m_expectedOrder << lesson;
    m_expected.insert(lesson, hours);
}

int PlacedTimetable::numberOf(QHash<QString, int>& numbers, const QString& name, QString (*who)(const QString&),
                              Kind kind)
{
    auto it = numbers.find(name);
    if (it == numbers.end()) {
        const int number = m_clashes.whoNumber(who(name));
        it = numbers.insert(name, number);
        if (size_t(number) >= m_optionNumbers.size()) {
            m_optionNumbers.resize(size_t(number) + 1);
            m_whoKinds.resize(size_t(number) + 1);
        }
        m_whoKinds[size_t(number)] = {kind, name};
    }
    return *it;
}

int PlacedTimetable::teacherNumber(const QString& name) { return numberOf(m_teachers, name, teacherWho, Kind::Teacher); }
int PlacedTimetable::roomNumber(const QString& name) { return numberOf(m_rooms, name, roomWho, Kind::Room); }

int PlacedTimetable::groupNumber(const QString& name)
{
    const bool known = m_groups.contains(name);
    const int number = numberOf(m_groups, name, groupWho, Kind::Group);
    if (!known) {
        std::vector<int> options;
        for (const QString& option : m_optionsOf.value(name))
            options.push_back(groupNumber(option));
        m_optionNumbers[size_t(number)] = std::move(options);
    }
    return number;
}

QString PlacedTimetable::when(const PlacedHour& hour)
{
    return QStringLiteral("%1, hora %2%3")
        .arg(dayName(hour.day + 1))
        .arg(hour.index)
        .arg(hour.frame.isEmpty() ? QString() : QStringLiteral(" (marco %1)").arg(hour.frame));
}

void PlacedTimetable::place(PlacedHour hour, std::span<const int> who, const QString& what, bool task)
{
    auto period = m_periods.find({hour.frame, hour.day, hour.index});
    if (period == m_periods.end())
        period = m_periods.insert({hour.frame, hour.day, hour.index}, Period{-1, -1, {}, -1, {}, false});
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
    if (!period->breakKind.isEmpty() && !task)
        m_inBreaks << QStringLiteral("%1 está en un tramo que no es lectivo («%2»): el %3")
                          .arg(what, period->breakKind, period->when);
    ++m_placed[hour.lesson];
    m_hours.push_back(std::move(hour));
    m_who.insert(m_who.end(), who.begin(), who.end());
    m_whoStart.push_back(m_who.size());
}

std::vector<PlacedTimetable::HoursProblem> PlacedTimetable::hoursProblems() const
{
    std::vector<HoursProblem> found;
    for (const QString& lesson : m_expectedOrder) {
        const qint64 hours = m_expected.value(lesson), placed = m_placed.value(lesson);
        if (placed != hours && hours > 0)
            found.push_back({lesson, hours, placed});
    }
    return found;
}

} // namespace quintaro
