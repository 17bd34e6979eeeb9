#pragma once

#include "fet/fet_file.h"
#include "import/import_run.h"
#include "tables/period_kinds.h"
#include "tables/school_tables.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// What no timetable can hold, said before any solver is asked: a group or a teacher with more
// weekly hours than the teaching periods they can be at school for, named with both numbers.
namespace quintaro::fet {

struct SchoolFit {
    QStringList errors; // no solver can place every hour: one Spanish sentence each
    QStringList warnings; // the timetable can be made, but not as the school may expect
};

// What the school asks beyond its tables, which takes periods from its teachers.
struct FitLimits {
    int teacherHoursDaily = -1; // the most hours a teacher may have in a day, when 0 or more
    QHash<QString, QSet<size_t>> teacherAway; // PROFT.ABREV -> periods the school's FET rules keep them from
};

SchoolFit schoolFit(const tables::SchoolTables& school, const OriginalNames& names, const tables::PeriodKinds& kinds,
                    const FitLimits& limits = {});

// The periods (indexes into school.periods) the kept rules `away` (FET teacher name -> day and
// hour names of `file`) keep each teacher from, by PROFT.ABREV.
QHash<QString, QSet<size_t>> awayPeriods(const QHash<QString, QSet<QPair<QString, QString>>>& away,
                                         const FetFile& file, const tables::SchoolTables& school);

// The teachers with more hours to place in teaching periods (their classes, and their tasks that
// do not belong in a break) than the teaching periods of the frames their groups are in (every
// frame, for a teacher with no group) hold at distinct clock times, without those the school's
// FET rules keep them from and no more than the hours a day allowed.
QStringList teachersOverTheirPeriods(const tables::SchoolTables& school, const OriginalNames& names,
                                     const tables::PeriodKinds& kinds, const FitLimits& limits = {});

} // namespace quintaro::fet
