/*
 * Lays a school's periods onto FET's grid of days and hours and keeps the maps both ways. The
 * constructor gathers the week's days, the frames and each frame's hours from
 * SchoolTables::periods, each in sorted order. With one frame, FET's days are the week days and
 * its hours are the one list of frame hours. With two or more frames, there is one FET day per
 * week day and frame, and the hours are numbered across frames. A period is the index of its row
 * in SchoolTables::periods, and slotNamed and oneListTimes only read the maps the constructor
 * fills.
 */
#include "fet/fet_grid.h"

#include <QMap>
#include <QSet>

namespace quintaro::fet {

namespace {
// A name FET can tell from those already given: a frame identifier cut to its field, or two days
// named alike, could make two the same.
QString distinct(QString name, const QStringList& given)
{
    // Each clash adds a prime, so a second "Lunes" becomes "Lunes'" and a third "Lunes''".
    while (given.contains(name))
        name += u'\'';
    return name;
}
} // namespace

Grid::Grid(const tables::SchoolTables& school)
{
    // Days in the order of DIA; frames by their code ("0" starts its day first); hours by HORA.
    QMap<int, QString> dayNames;
    QMap<QString, QString> frameIds;
    QMap<std::pair<QString, int>, QString> oneListHours;
    QSet<int> hourNumbers;
    for (const tables::PeriodRow& p : school.periods) {
        // The first row of a day names it; a day whose rows carry no name becomes "Día 3" for DIA
        // 3.
        if (!dayNames.contains(p.day))
            dayNames.insert(p.day, p.dayName.isEmpty() ? QStringLiteral("Día %1").arg(p.day) : p.dayName);
        if (!frameIds.contains(p.frame))
            frameIds.insert(p.frame, p.frameId);
        const auto key = std::pair(p.frame, p.hour);
        if (!oneListHours.contains(key))
            oneListHours.insert(key, QStringLiteral("%1 %2 %3-%4").arg(p.frameId).arg(p.hour).arg(p.from, p.to));
        hourNumbers.insert(p.hour);
    }
    // Two or more frame codes split the days; with one frame, each FET day is a week day.
    m_framesSplit = frameIds.size() > 1;
    m_framesPerDay = m_framesSplit ? int(frameIds.size()) : 1;

    // The names of one list of hours, kept for files written that way.
    QStringList oneListDays, oneListHourNames;
    QHash<int, int> dayIndex;
    for (auto it = dayNames.cbegin(); it != dayNames.cend(); ++it) {
        dayIndex.insert(it.key(), int(oneListDays.size()));
        oneListDays << distinct(it.value(), oneListDays);
    }
    QHash<std::pair<QString, int>, int> oneListHourIndex;
    for (auto it = oneListHours.cbegin(); it != oneListHours.cend(); ++it) {
        oneListHourIndex.insert(it.key(), int(oneListHourNames.size()));
        oneListHourNames << distinct(it.value(), oneListHourNames);
        // Filled in both layouts, in the order of the one-list hour names, since frameAt reads it
        // by hour when frames are not split.
        m_frameOfHour << it.key().first;
    }

    QHash<QString, int> frameIndex;
    QHash<int, int> hourIndex;
    if (m_framesSplit) {
        for (auto it = frameIds.cbegin(); it != frameIds.cend(); ++it)
            frameIndex.insert(it.key(), int(frameIndex.size()));
        for (const QString& day : std::as_const(oneListDays))
            for (auto it = frameIds.cbegin(); it != frameIds.cend(); ++it) {
                m_days << distinct(day + u' ' + it.value(), m_days);
                m_frameOfDay << it.key();
            }
        // Hour numbers are shared by the frames: a morning 1 and an afternoon 1 are the same FET
        // hour "1ª", told apart by the day.
        QList<int> numbers(hourNumbers.cbegin(), hourNumbers.cend());
        std::sort(numbers.begin(), numbers.end());
        for (int n : std::as_const(numbers)) {
            hourIndex.insert(n, int(m_hours.size()));
            m_hours << distinct(QStringLiteral("%1ª").arg(n), m_hours);
        }
    } else {
        m_days = oneListDays;
        m_hours = oneListHourNames;
    }

    for (const tables::PeriodRow& p : school.periods) {
        const int weekDay = dayIndex.value(p.day);
        const int oneListHour = oneListHourIndex.value(std::pair(p.frame, p.hour));
        // With two frames, week day index 2 and frame index 1 give FET day 2 * 2 + 1 = 5.
        const int d = m_framesSplit ? weekDay * m_framesPerDay + frameIndex.value(p.frame) : weekDay;
        const int h = m_framesSplit ? hourIndex.value(p.hour) : oneListHour;
        const int period = int(m_dayOfPeriod.size());
        m_dayOfPeriod.push_back(d);
        m_hourOfPeriod.push_back(h);
        m_period.insert(qMakePair(d, h), period);
        if (m_framesSplit)
            m_periodOfOneListNames.insert(qMakePair(oneListDays.at(weekDay), oneListHourNames.at(oneListHour)), period);
    }
}

std::optional<QPair<int, int>> Grid::slotNamed(const QString& day, const QString& hour) const
{
    // The grid's own names are tried first; the one-list names are looked up only when either name
    // is not one of them.
    const int d = int(m_days.indexOf(day)), h = int(m_hours.indexOf(hour));
    if (d >= 0 && h >= 0)
        return qMakePair(d, h);
    const auto it = m_periodOfOneListNames.constFind(qMakePair(day, hour));
    if (it == m_periodOfOneListNames.cend())
        return std::nullopt;
    return qMakePair(dayOf(*it), hourOf(*it));
}

QHash<QPair<QString, QString>, QPair<QString, QString>> Grid::oneListTimes() const
{
    QHash<QPair<QString, QString>, QPair<QString, QString>> times;
    for (auto it = m_periodOfOneListNames.cbegin(); it != m_periodOfOneListNames.cend(); ++it)
        times.insert(it.key(), qMakePair(m_days.at(dayOf(*it)), m_hours.at(hourOf(*it))));
    return times;
}

} // namespace quintaro::fet
