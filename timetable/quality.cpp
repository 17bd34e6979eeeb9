#include "timetable/quality.h"

#include <QSet>

#include <optional>

namespace quintaro::timetable {

namespace {
bool busy(const Grid& grid, size_t row, size_t day) { return !grid.cells[row][day].empty(); }

// The gaps of one grid, each marked: the teaching periods left free between two lessons of one
// day within one frame (a teacher's morning and evening are two shifts, not a gap).
qint64 markGaps(Grid& grid)
{
    grid.gaps.assign(grid.rows.size(), std::vector<bool>(grid.cells.empty() ? 0 : grid.cells.front().size(), false));
    qint64 gaps = 0;
    for (size_t day = 0; day < (grid.cells.empty() ? 0 : grid.cells.front().size()); ++day) {
        size_t start = 0;
        while (start < grid.rows.size()) {
            size_t end = start;
            while (end < grid.rows.size() && grid.rows[end].frame == grid.rows[start].frame)
                ++end;
            // Rows start..end-1 are one frame's: free teaching rows between the first and last busy.
            std::optional<size_t> first, last;
            for (size_t r = start; r < end; ++r)
                if (busy(grid, r, day)) {
                    first = first.value_or(r);
                    last = r;
                }
            if (first)
                for (size_t r = *first + 1; r < *last; ++r)
                    if (grid.rows[r].teaching && !busy(grid, r, day)) {
                        grid.gaps[r][day] = true;
                        ++gaps;
                    }
            start = end;
        }
    }
    return gaps;
}

qint64 subjectRepeats(const Grid& grid)
{
    qint64 repeats = 0;
    for (size_t day = 0; day < (grid.cells.empty() ? 0 : grid.cells.front().size()); ++day) {
        QSet<QString> seen;
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            QSet<QString> here; // one cell counts a subject once
            for (const Entry& e : grid.cells[r][day])
                here.insert(e.subject);
            for (const QString& subject : here) {
                if (seen.contains(subject))
                    ++repeats;
                seen.insert(subject);
            }
        }
    }
    return repeats;
}
} // namespace

Quality measureQuality(Timetable& timetable)
{
    Quality q;
    for (Grid& grid : timetable.grids) {
        const qint64 gaps = markGaps(grid);
        if (grid.kind == Grid::Kind::Group) {
            q.studentGaps += gaps;
            q.groupsWithGaps += gaps > 0;
            q.subjectTwiceInADay += subjectRepeats(grid);
        } else if (grid.kind == Grid::Kind::Teacher) {
            q.teacherGaps += gaps;
            if (gaps > q.mostTeacherGaps) {
                q.mostTeacherGaps = gaps;
                q.teacherWithMost = grid.label;
            }
        }
    }
    return q;
}

QString qualityLine(const Quality& q)
{
    // A sentence a head of studies reads at a glance: each measure said in words, with its count.
    QStringList parts;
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
        parts << QStringLiteral("%1 un grupo tiene dos horas de una materia el mismo día")
                     .arg(q.subjectTwiceInADay == 1 ? QStringLiteral("1 vez") : QStringLiteral("%1 veces").arg(q.subjectTwiceInADay));
    return QStringLiteral("Calidad: %1.").arg(parts.join(QStringLiteral("; ")));
}

} // namespace quintaro::timetable
