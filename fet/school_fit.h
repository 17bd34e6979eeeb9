#pragma once

#include "import/import_run.h"
#include "tables/period_kinds.h"
#include "tables/school_tables.h"

#include <QStringList>

// What no timetable can hold, said before any solver is asked: a group or a teacher with more
// weekly hours than the teaching periods they can be at school for, named with both numbers.
namespace quintaro::fet {

struct SchoolFit {
    QStringList errors; // no solver can place every hour: one Spanish sentence each
    QStringList warnings; // the timetable can be made, but not as the school may expect
};

// `teacherHoursDaily`, when 0 or more, is the most hours a teacher may have in a day.
SchoolFit schoolFit(const tables::SchoolTables& school, const OriginalNames& names, const tables::PeriodKinds& kinds,
                    int teacherHoursDaily = -1);

// The teachers with more hours to place in teaching periods (their classes, and their tasks that
// do not belong in a break) than the teaching periods of the frames their groups are in (every
// frame, for a teacher with no group) hold at distinct clock times, `hoursDaily` at most a day
// when 0 or more.
QStringList teachersOverTheirPeriods(const tables::SchoolTables& school, const OriginalNames& names,
                                     const tables::PeriodKinds& kinds, int hoursDaily = -1);

} // namespace quintaro::fet
