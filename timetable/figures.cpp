/*
 * Turns grids into the numbers and lists shown beside a timetable. weekFigures walks one grid day
 * by day, counting busy rows and noting each day's first and last busy row by rowLabel.
 * figuresLine turns those counts into one Spanish line. coverSheet walks every teacher grid and
 * merges their rows into periods keyed by frame and index, then records for each day who is free
 * and who is only on duty by isDuty.
 */
#include "timetable/figures.h"

#include <QHash>

#include <algorithm>

namespace quintaro::timetable {

QString rowLabel(const PeriodRow& row)
{
    // Teaching rows, and rows with no kind, read as frame and index ("M 3"); any other row shows
    // its kind, so a break reads "Recreo".
    return row.teaching || row.kind.isEmpty() ? QStringLiteral("%1 %2").arg(row.frame).arg(row.index) : row.kind;
}

WeekFigures weekFigures(const Grid& grid)
{
    WeekFigures f;
    // The first row alone gives the day count, so every row must have that many day cells; a grid
    // without cells has no days and all-zero figures.
    const size_t days = grid.cells.empty() ? 0 : grid.cells.front().size();
    f.firstAndLast.resize(days);
    for (size_t d = 0; d < days; ++d) {
        bool any = false;
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            const auto& cell = grid.cells[r][d];
            if (cell.empty())
                continue;
            // A cell counts once however many entries it holds: as a class hour if any entry is
            // not a task, else as a task hour.
            const bool lesson = std::any_of(cell.begin(), cell.end(), [](const Entry& e) { return !e.task; });
            ++(lesson ? f.classHours : f.taskHours);
            if (!any)
                f.firstAndLast[d].first = rowLabel(grid.rows[r]);
            // first is set only at the day's first busy row, while last is overwritten at each
            // one, so a day with one busy row gives the same label twice.
            f.firstAndLast[d].second = rowLabel(grid.rows[r]);
            any = true;
        }
        f.daysAtSchool += any;
        // Gaps come from the marks measureQuality left, not from the cells; a gap row shorter than
        // the day counts as no gap there.
        for (size_t r = 0; r < grid.gaps.size(); ++r)
            f.gaps += d < grid.gaps[r].size() && grid.gaps[r][d];
    }
    return f;
}

QString figuresLine(const WeekFigures& f, const QStringList& days)
{
    QStringList parts;
    QString hours = f.classHours == 1 ? QStringLiteral("1 hora de clase") : QStringLiteral("%1 horas de clase").arg(f.classHours);
    if (f.taskHours > 0)
        hours += QStringLiteral(" y %1 de tareas").arg(f.taskHours);
    parts << hours;
    parts << (f.gaps == 0 ? QStringLiteral("sin huecos") : f.gaps == 1 ? QStringLiteral("1 hueco") : QStringLiteral("%1 huecos").arg(f.gaps));
    QStringList spans;
    for (size_t d = 0; d < f.firstAndLast.size(); ++d) {
        const auto& [first, last] = f.firstAndLast[d];
        if (first.isEmpty())
            continue;
        // Days beyond the given names are called "día N", counting from 1.
        const QString day = qsizetype(d) < days.size() ? days.at(qsizetype(d)).toLower() : QStringLiteral("día %1").arg(d + 1);
        spans << (first == last ? QStringLiteral("%1 %2").arg(day, first) : QStringLiteral("%1 %2–%3").arg(day, first, last));
    }
    parts << (f.daysAtSchool == 1 ? QStringLiteral("1 día") : QStringLiteral("%1 días").arg(f.daysAtSchool))
                 + (spans.isEmpty() ? QString() : QStringLiteral(": ") + spans.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("; "));
}

bool isDuty(const Entry& entry)
{
    if (!entry.task)
        return false;
    // NFD splits accented letters into a letter and a mark, so after lowering and dropping the
    // non-spacing marks "Guardía" and "GUARDIA" both read "guardia"; any subject containing it,
    // such as "Guardia de recreo", is a duty.
    QString folded = entry.baseSubject.normalized(QString::NormalizationForm_D).toLower();
    folded.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return folded.contains(QLatin1StringView("guardia"));
}

std::vector<CoverDay> coverSheet(const Timetable& timetable)
{
    // One walk over the teachers' grids: the periods they show, each once, and at each period of
    // each day who is free and who is on duty, in the grids' order.
    struct Period {
        PeriodRow row;
        std::vector<std::pair<QStringList, QStringList>> free_onDuty; // by day
    };
    std::vector<Period> periods;
    QHash<QString, size_t> periodOf; // "frame/index"
    const auto key = [](const PeriodRow& r) { return r.frame + u'/' + QString::number(r.index); };
    size_t days = 0;
    for (size_t n = 0; n < timetable.grids.size(); ++n) {
        // head(n) gives the kind without making the grid, so only teachers' grids are built.
        if (timetable.grids.head(n).kind != Grid::Kind::Teacher)
            continue;
        const Grid grid = timetable.grids[n];
        const size_t gridDays = grid.cells.empty() ? 0 : grid.cells.front().size();
        days = std::max(days, gridDays);
        std::vector<size_t> periodOfRow;
        for (const PeriodRow& r : grid.rows) {
            auto it = periodOf.constFind(key(r));
            if (it == periodOf.cend()) {
                // A period already met in an earlier grid is reused, keeping that grid's
                // PeriodRow; periodOfRow maps this grid's rows onto the shared periods.
                it = periodOf.insert(key(r), periods.size());
                periods.push_back({r, {}});
            }
            periodOfRow.push_back(*it);
        }
        for (size_t d = 0; d < gridDays; ++d) {
            // At school from the first busy row to the last, within the grid's own order.
            qsizetype first = -1, last = -1;
            for (size_t r = 0; r < grid.rows.size(); ++r)
                if (!grid.cells[r][d].empty()) {
                    first = first < 0 ? qsizetype(r) : first;
                    last = qsizetype(r);
                }
            // With no busy row first stays -1 and the loop never runs. An empty teaching row makes
            // the teacher free, a busy one counts as duty only if every entry is a duty, and empty
            // break rows and mixed cells add nobody.
            for (qsizetype r = first; r >= 0 && r <= last; ++r) {
                const PeriodRow& row = grid.rows[size_t(r)];
                auto& byDay = periods[periodOfRow[size_t(r)]].free_onDuty;
                byDay.resize(std::max(byDay.size(), d + 1));
                const auto& cell = grid.cells[size_t(r)][d];
                if (cell.empty() && row.teaching)
                    byDay[d].first << grid.label;
                else if (!cell.empty() && std::all_of(cell.begin(), cell.end(), isDuty))
                    byDay[d].second << grid.label;
            }
        }
    }
    // A frame's periods by index, the frames in the order they first came.
    QHash<QString, int> frameRank;
    for (const Period& p : periods)
        if (!frameRank.contains(p.row.frame))
            frameRank.insert(p.row.frame, int(frameRank.size()));
    // Frames rank by first appearance, and then periods sort by index within a frame: A 1, A 2, …,
    // B 1. Each frame and index is a single period, so no two compare equal.
    std::sort(periods.begin(), periods.end(), [&](const Period& a, const Period& b) {
        return std::pair(frameRank.value(a.row.frame), a.row.index) < std::pair(frameRank.value(b.row.frame), b.row.index);
    });
    std::vector<CoverDay> sheet(days);
    for (size_t d = 0; d < days; ++d) {
        sheet[d].day = qsizetype(d) < timetable.days.size() ? timetable.days.at(qsizetype(d)) : QStringLiteral("Día %1").arg(d + 1);
        for (const Period& p : periods) {
            // A period's day lists grow only to the last day a teacher touched it, so a day beyond
            // them gets empty lists; every day still lists every period.
            const bool any = d < p.free_onDuty.size();
            sheet[d].periods.push_back({p.row, any ? p.free_onDuty[d].first : QStringList(),
                                        any ? p.free_onDuty[d].second : QStringList()});
        }
    }
    return sheet;
}

} // namespace quintaro::timetable
