/*
 * Checks, before any solver runs, whether each teacher's weekly hours fit the teaching periods
 * they could attend, and bundles those errors with the group check and two kinds of warning into a
 * SchoolFit. teachersOverTheirPeriods sums each teacher's classes and non-break tasks from the
 * lessons and their shared-lesson names, gathers the frames of their groups, and compares that sum
 * with what distinctClockPeriods counts over those frames' teaching periods, less the periods in
 * teacherAway and capped per day. Capacities without absences are cached by the sorted,
 * comma-joined frame list. awayPeriods turns FET day and hour names into period indexes for
 * FitLimits::teacherAway.
 */
#include "fet/school_fit.h"

#include "fet/fet_grid.h"
#include "fet/option_blocks.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace quintaro::fet {

namespace {
// How many of `periods` one person can be in: per day, the most periods whose clock times do not
// overlap (two frames' periods may share a clock time), and no more than `dailyCap` when that is
// 0 or more. A period without readable times counts on its own.
qint64 distinctClockPeriods(const tables::SchoolTables& school, const std::vector<size_t>& periods, int dailyCap)
{
    // Spans are stored as (end, start) so that sorting orders them by end time; taking the
    // earliest-ending span that starts no sooner than the last taken one ended gives the most
    // non-overlapping spans. Example: 9:00–10:00, 9:30–10:30 and 10:00–11:00 sort as (600,540),
    // (630,570), (660,600); the first is taken, the second starts at 570 < 600 and is skipped, the
    // third starts at 600 and is taken, so the day counts 2.
    std::map<int, std::vector<std::pair<int, int>>> byDay; // day -> (end, start)
    std::map<int, qint64> countOf; // day -> periods
    for (size_t p : periods) {
        const tables::PeriodRow& row = school.periods[p];
        const int from = tables::minutesOf(row.from), to = tables::minutesOf(row.to);
        // A missing time (negative minutes) or an empty or reversed span cannot be compared with
        // others, so it adds one period to its day.
        if (from < 0 || to <= from)
            ++countOf[row.day];
        else
            byDay[row.day].push_back({to, from});
    }
    for (auto& [day, spans] : byDay) {
        std::sort(spans.begin(), spans.end());
        // Every readable start is at least 0, so the first span of each day is always taken.
        int freeFrom = -1;
        for (const auto& [to, from] : spans)
            if (from >= freeFrom) {
                ++countOf[day];
                freeFrom = to;
            }
    }
    qint64 count = 0;
    for (const auto& [day, n] : countOf)
        count += dailyCap >= 0 ? qMin<qint64>(n, dailyCap) : n;
    return count;
}
} // namespace

QStringList teachersOverTheirPeriods(const tables::SchoolTables& school, const OriginalNames& names,
                                     const tables::PeriodKinds& kinds, const FitLimits& limits)
{
    const int hoursDaily = limits.teacherHoursDaily;
    // For a repeated subject code, the first row's name is kept.
    QHash<QString, QString> subjectName;
    for (const tables::NamedRow& s : school.subjects)
        if (!subjectName.contains(s.code))
            subjectName.insert(s.code, s.name);
    struct Load {
        qint64 classes = 0, tasks = 0;
        QSet<QString> frames;
    };
    // A std::map keeps the teachers ordered by code, so the problems come out in the same order on
    // every run.
    std::map<QString, Load> loads; // PROFT.ABREV -> what they must teach
    for (const tables::LessonRow& l : school.lessons) {
        if (l.hours <= 0)
            continue;
        // An id with no entry yields an empty SharedLesson, leaving only the lesson's own group
        // and teacher.
        const SharedLesson shared = names.sharedLessons.value(l.id);
        QStringList groups;
        for (const QString& g : QStringList{l.group} + shared.groups)
            if (!g.isEmpty())
                groups << g;
        // A task done in a break does not take a teaching period.
        if (groups.isEmpty() && !l.task.isEmpty()
            && tables::PeriodKinds::breakOf(subjectName.value(l.subject)) != tables::PeriodKinds::Break::None)
            continue;
        QStringList teachers;
        // Duplicates are dropped so a teacher listed both as the lesson's teacher and as a sharer
        // is charged the hours once.
        for (const QString& t : QStringList{l.teacher} + shared.teachers)
            if (!t.isEmpty() && !teachers.contains(t))
                teachers << t;
        for (const QString& t : teachers) {
            Load& load = loads[t];
            (groups.isEmpty() ? load.tasks : load.classes) += l.hours;
            for (const QString& g : groups)
                if (const QString frame = school.frameOfGroup.value(g); !frame.isEmpty())
                    load.frames.insert(frame);
        }
    }
    QHash<QString, QString> teacherName;
    for (const tables::NamedRow& t : school.teachers)
        if (!teacherName.contains(t.code))
            teacherName.insert(t.code, t.name.trimmed().isEmpty() ? t.code : t.name.trimmed());
    QHash<QString, qint64> capacityOf; // the frames, joined, -> periods at distinct clock times
    QStringList problems;
    for (const auto& entry : loads) {
        const QString& teacher = entry.first; // names lambdas can capture
        const Load& load = entry.second;
        // Sorting makes the same set of frames give the same cache key whatever order the QSet
        // holds them in.
        QStringList frames(load.frames.begin(), load.frames.end());
        frames.sort();
        const QString key = frames.join(u',');
        const QSet<size_t> away = limits.teacherAway.value(teacher);
        const auto periodsOf = [&](bool withoutAway) {
            std::vector<size_t> periods;
            for (size_t p = 0; p < school.periods.size(); ++p)
                if (kinds.isTeaching(school.periods[p].kind) && (frames.isEmpty() || load.frames.contains(school.periods[p].frame))
                    && !(withoutAway && away.contains(p)))
                    periods.push_back(p);
            return periods;
        };
        if (!capacityOf.contains(key))
            capacityOf.insert(key, distinctClockPeriods(school, periodsOf(false), hoursDaily));
        const qint64 whole = capacityOf.value(key);
        // Periods taken by absences differ per teacher, so this count is not cached.
        const qint64 capacity = away.isEmpty() ? whole : distinctClockPeriods(school, periodsOf(true), hoursDaily);
        const qint64 hours = load.classes + load.tasks;
        // Hours equal to the capacity still fit.
        if (hours <= capacity)
            continue;
        const QString made = load.tasks == 0 ? QStringLiteral("de clase")
                           : load.classes == 0
                               ? QStringLiteral("de tareas")
                               : QStringLiteral("(%1 de clase y %2 de tareas)").arg(load.classes).arg(load.tasks);
        const QString where = frames.size() == 1
            ? QStringLiteral("el marco horario de sus grupos tiene")
            : QStringLiteral("los marcos horarios de sus grupos tienen");
        QString limit = hoursDaily >= 0 ? QStringLiteral(" con %1 al día como mucho (--horas-dia-profesor)").arg(hoursDaily)
                                        : QString();
        // The rules are mentioned only when they actually removed periods, with how many.
        if (capacity < whole)
            limit += QStringLiteral(" en que sus reglas de FET (--reglas) lo dejan (%1 menos)").arg(whole - capacity);
        problems << QStringLiteral("%1 (%2) tiene %3 horas %4 a la semana, y %5 solo %6 tramos lectivos a horas "
                                   "distintas%7: quite horas a este profesor en Escolaria o repártalas con otro")
                        .arg(teacherName.value(teacher, teacher), teacher)
                        .arg(hours)
                        .arg(made, where)
                        .arg(capacity)
                        .arg(limit);
    }
    return problems;
}

SchoolFit schoolFit(const tables::SchoolTables& school, const OriginalNames& names, const tables::PeriodKinds& kinds,
                    const FitLimits& limits)
{
    SchoolFit fit;
    // Errors are the groups' problems followed by the teachers'; warnings are periods of unknown
    // kind followed by the option blocks that could not be formed.
    fit.errors = tables::groupsOverTheirPeriods(school, kinds) + teachersOverTheirPeriods(school, names, kinds, limits);
    fit.warnings = tables::unknownKinds(school.periods, kinds) + optionBlocks(school, names).notBlocked;
    return fit;
}

QHash<QString, QSet<size_t>> awayPeriods(const QHash<QString, QSet<QPair<QString, QString>>>& away,
                                         const FetFile& file, const tables::SchoolTables& school)
{
    const Grid grid(school);
    QHash<QString, QSet<size_t>> periods;
    for (auto it = away.cbegin(); it != away.cend(); ++it) {
        // A FET teacher name with no code in the file is skipped.
        const QString code = file.teacherCodeOfName.value(it.key());
        if (code.isEmpty())
            continue;
        for (const auto& [day, hour] : it.value())
            if (const auto slot = grid.slotNamed(day, hour))
                if (const int p = grid.periodAt(slot->first, slot->second); p >= 0)
                    periods[code].insert(size_t(p));
    }
    return periods;
}

} // namespace quintaro::fet
