#pragma once

#include "tables/school_tables.h"

#include <QHash>
#include <QStringList>

#include <optional>

#include <vector>

// The week as FET sees it. With one frame, FET's days are the week's days and its hours the
// frame's ("M 1 08:30-09:25", …). With two, each day of the week is one FET day per frame
// ("Lunes M", "Lunes T", …) and the hours are numbered ("1ª", "2ª", …), so that FET counts a
// teacher's gaps within each frame, as the school and the quality line do: in one list of hours a
// teacher's morning and afternoon lessons would make every period between them a gap. Each group
// is kept to its own frame's days; a slot that is no teaching time is a break for everybody.
namespace quintaro::fet {

class Grid {
public:
    explicit Grid(const tables::SchoolTables& school);

    const QStringList& days() const { return m_days; }
    const QStringList& hours() const { return m_hours; }
    // The period (index into SchoolTables::periods) at a FET day and hour, or -1.
    int periodAt(int day, int hour) const { return m_period.value(qMakePair(day, hour), -1); }
    // The FET day and hour of a period.
    int dayOf(int period) const { return m_dayOfPeriod.at(size_t(period)); }
    int hourOf(int period) const { return m_hourOfPeriod.at(size_t(period)); }
    // The frame code ("0" or "1") a FET day and hour belongs to.
    const QString& frameAt(int day, int hour) const
    {
        return m_framesSplit ? m_frameOfDay.at(day) : m_frameOfHour.at(hour);
    }
    // The day of the week (from 0, in the order of DIA) a FET day is part of, and how many there are.
    int weekDayOf(int day) const { return m_framesSplit ? day / m_framesPerDay : day; }
    int weekDays() const { return m_framesSplit ? int(m_days.size()) / m_framesPerDay : int(m_days.size()); }
    // Whether each frame has FET days of its own (two frames).
    bool framesSplit() const { return m_framesSplit; }

    // The FET day and hour of a day's and an hour's names; also as a file of one list of hours
    // names them for two frames ("Lunes", "M 1 08:30-09:25"), which a file the school kept, or a
    // solution, may have been written with. Nothing when the week has no such time.
    std::optional<QPair<int, int>> slotNamed(const QString& day, const QString& hour) const;
    // With the frames' days apart: every period's names as one list of hours names it, and in
    // this grid ((day, hour) -> (day, hour)).
    QHash<QPair<QString, QString>, QPair<QString, QString>> oneListTimes() const;

private:
    QStringList m_days, m_hours, m_frameOfHour, m_frameOfDay;
    bool m_framesSplit = false;
    int m_framesPerDay = 1;
    QHash<QPair<int, int>, int> m_period;
    std::vector<int> m_dayOfPeriod, m_hourOfPeriod;
    QHash<QPair<QString, QString>, int> m_periodOfOneListNames; // (day, hour) names -> period
};

} // namespace quintaro::fet
