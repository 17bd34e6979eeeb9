/*
 * Turns a grid's cells into marked gaps, and a Quality record into one Spanish sentence.
 * markGridGaps splits the grid's rows into runs of one frame and hands each run, day by day, to
 * markGaps with three accessors: is the row teaching, is the cell filled, and mark it. The gap
 * rule itself therefore lives beside the figures, not here. qualityLine only reads the counts and
 * name lists already in Quality, and someOf shortens those lists.
 */
#include "timetable/quality.h"

#include "tables/timetable_quality.h"

namespace quintaro::timetable {

namespace {
// "A; B; C y 4 más".
QString someOf(const QStringList& items)
{
    // Up to five items are joined whole. Eight items give the first five joined by "; ", then " y
    // 3 más" (8 − 5).
    constexpr qsizetype kShown = 5;
    const QString shown = items.mid(0, kShown).join(QStringLiteral("; "));
    return items.size() > kShown ? QStringLiteral("%1 y %2 más").arg(shown).arg(items.size() - kShown) : shown;
}
} // namespace

void markGridGaps(Grid& grid)
{
    // The day count comes from the first row's cells. An empty grid gives zero days, so the day
    // loop below marks nothing.
    const size_t days = grid.cells.empty() ? 0 : grid.cells.front().size();
    // gaps is reset to all false, one row per period row, so marks from an earlier call never
    // stay.
    grid.gaps.assign(grid.rows.size(), std::vector<bool>(days, false));
    // Each frame's rows on each day, by the figures' own rule.
    for (size_t start = 0; start < grid.rows.size();) {
        size_t end = start;
        while (end < grid.rows.size() && grid.rows[end].frame == grid.rows[start].frame)
            ++end;
        // Each accessor takes n relative to the run's start, from 0 to end − start − 1.
        for (size_t day = 0; day < days; ++day)
            markGaps(
                end - start, [&](size_t n) { return grid.rows[start + n].teaching; },
                [&](size_t n) { return !grid.cells[start + n][day].empty(); },
                [&](size_t n) { grid.gaps[start + n][day] = true; });
        // end is always past start, because the while loop accepts row start itself, so every pass
        // moves on.
        start = end;
    }
}

QString qualityLine(const Quality& q)
{
    // A sentence a head of studies reads at a glance: each measure said in words, with its count.
    QStringList parts;
    // Each measure has a sentence of its own for zero. Otherwise it gives its count, with singular
    // and plural chosen separately for each number.
    if (q.studentGaps == 0)
        parts << QStringLiteral("ningún grupo tiene horas libres entre sus clases");
    else
        parts << QStringLiteral("%1 entre clases en %2")
                     .arg(q.studentGaps == 1 ? QStringLiteral("1 hora libre") : QStringLiteral("%1 horas libres").arg(q.studentGaps),
                          q.groupsWithGaps == 1 ? QStringLiteral("1 grupo") : QStringLiteral("%1 grupos").arg(q.groupsWithGaps));
    if (q.teacherGaps == 0)
        parts << QStringLiteral("ningún profesor tiene huecos");
    else
        parts << QStringLiteral("los profesores tienen %1 en total (quien más, %2, con %3)")
                     .arg(q.teacherGaps == 1 ? QStringLiteral("1 hueco") : QStringLiteral("%1 huecos").arg(q.teacherGaps),
                          q.teacherWithMost)
                     .arg(q.mostTeacherGaps);
    if (q.subjectTwiceInADay == 0)
        parts << QStringLiteral("ningún grupo tiene dos horas de una materia el mismo día");
    else
        parts << QStringLiteral("%1 un grupo tiene dos horas de una materia el mismo día (%2)")
                     .arg(q.subjectTwiceInADay == 1 ? QStringLiteral("1 vez") : QStringLiteral("%1 veces").arg(q.subjectTwiceInADay),
                          someOf(q.repeats));
    if (q.shortDays.isEmpty())
        parts << QStringLiteral("todos los grupos tienen dos horas de clase o más cada día");
    else
        parts << QStringLiteral("%1 sin clase o con una sola hora (%2)")
                     .arg(q.shortDays.size() == 1 ? QStringLiteral("1 día de un grupo")
                                                  : QStringLiteral("%1 días de grupos").arg(q.shortDays.size()),
                          someOf(q.shortDays));
    // The four parts are joined by "; " and closed with a full stop.
    return QStringLiteral("Calidad: %1.").arg(parts.join(QStringLiteral("; ")));
}

} // namespace quintaro::timetable
