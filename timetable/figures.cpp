#include "timetable/figures.h"

#include <QHash>

#include <algorithm>

namespace quintaro::timetable {

QString rowLabel(const PeriodRow& row)
{
    return row.teaching || row.kind.isEmpty() ? QStringLiteral("%1 %2").arg(row.frame).arg(row.index) : row.kind;
}

WeekFigures weekFigures(const Grid& grid)
{
    WeekFigures f;
    const size_t days = grid.cells.empty() ? 0 : grid.cells.front().size();
    f.firstAndLast.resize(days);
    for (size_t d = 0; d < days; ++d) {
        bool any = false;
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            const auto& cell = grid.cells[r][d];
            if (cell.empty())
                continue;
            const bool lesson = std::any_of(cell.begin(), cell.end(), [](const Entry& e) { return !e.task; });
            ++(lesson ? f.classHours : f.taskHours);
            if (!any)
                f.firstAndLast[d].first = rowLabel(grid.rows[r]);
            f.firstAndLast[d].second = rowLabel(grid.rows[r]);
            any = true;
        }
        f.daysAtSchool += any;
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
    QString folded = entry.baseSubject.normalized(QString::NormalizationForm_D).toLower();
    folded.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return folded.contains(QLatin1StringView("guardia"));
}

std::vector<CoverDay> coverSheet(const Timetable& timetable)
{
    // The periods of the teachers' grids, each once, in the order the grids list them (a frame
    // after another as the model orders them).
    std::vector<PeriodRow> rows;
    QHash<QString, size_t> rowOf; // "frame/index"
    const auto key = [](const PeriodRow& r) { return r.frame + u'/' + QString::number(r.index); };
    size_t days = 0;
    for (const Grid& grid : timetable.grids) {
        if (grid.kind != Grid::Kind::Teacher)
            continue;
        days = std::max(days, grid.cells.empty() ? size_t(0) : grid.cells.front().size());
        for (const PeriodRow& r : grid.rows)
            if (!rowOf.contains(key(r))) {
                rowOf.insert(key(r), rows.size());
                rows.push_back(r);
            }
    }
    // A frame's periods by index, the frames in the order they first came.
    QHash<QString, int> frameRank;
    for (const PeriodRow& r : rows)
        if (!frameRank.contains(r.frame))
            frameRank.insert(r.frame, int(frameRank.size()));
    std::sort(rows.begin(), rows.end(), [&](const PeriodRow& a, const PeriodRow& b) {
        return std::pair(frameRank.value(a.frame), a.index) < std::pair(frameRank.value(b.frame), b.index);
    });
    for (size_t n = 0; n < rows.size(); ++n)
        rowOf.insert(key(rows[n]), n);
    std::vector<CoverDay> sheet(days);
    for (size_t d = 0; d < days; ++d) {
        sheet[d].day = qsizetype(d) < timetable.days.size() ? timetable.days.at(qsizetype(d)) : QStringLiteral("Día %1").arg(d + 1);
        for (const PeriodRow& r : rows)
            sheet[d].periods.push_back({r, {}, {}});
    }
    for (const Grid& grid : timetable.grids) {
        if (grid.kind != Grid::Kind::Teacher)
            continue;
        for (size_t d = 0; d < days && !grid.cells.empty() && d < grid.cells.front().size(); ++d) {
            // At school from the first busy row to the last, within the grid's own order.
            qsizetype first = -1, last = -1;
            for (size_t r = 0; r < grid.rows.size(); ++r)
                if (!grid.cells[r][d].empty()) {
                    first = first < 0 ? qsizetype(r) : first;
                    last = qsizetype(r);
                }
            for (qsizetype r = first; r >= 0 && r <= last; ++r) {
                const PeriodRow& row = grid.rows[size_t(r)];
                CoverPeriod& period = sheet[d].periods[rowOf.value(key(row))];
                const auto& cell = grid.cells[size_t(r)][d];
                if (cell.empty() && row.teaching)
                    period.free << grid.label;
                else if (!cell.empty() && std::all_of(cell.begin(), cell.end(), isDuty))
                    period.onDuty << grid.label;
            }
        }
    }
    return sheet;
}

} // namespace quintaro::timetable
