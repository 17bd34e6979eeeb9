#include "timetable/quality.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace quintaro::timetable {

namespace {
size_t dayCount(const Grid& grid) { return grid.cells.empty() ? 0 : grid.cells.front().size(); }

// What one set of students has in each period of its rows: a whole group without options, or an
// option with its whole group's own lessons (its students are in both).
struct StudentSet {
    QString name;
    const std::vector<PeriodRow>* rows = nullptr;
    std::vector<std::vector<std::vector<const Entry*>>> cells; // [row][day]
};

StudentSet plainSet(const Grid& grid)
{
    StudentSet set{grid.name, &grid.rows, {}};
    set.cells.assign(grid.rows.size(), std::vector<std::vector<const Entry*>>(dayCount(grid)));
    for (size_t r = 0; r < grid.rows.size(); ++r)
        for (size_t d = 0; d < dayCount(grid); ++d)
            for (const Entry& e : grid.cells[r][d])
                set.cells[r][d].push_back(&e);
    return set;
}

// An option's students: its own grid, and in its whole group's grid (whose rows hold every
// option's) the lessons no option has.
StudentSet optionSet(const Grid& option, const Grid& whole, const QSet<QString>& optionLessons)
{
    StudentSet set = plainSet(whole);
    set.name = option.name;
    for (auto& row : set.cells)
        for (auto& cell : row)
            std::erase_if(cell, [&](const Entry* e) { return optionLessons.contains(e->lesson); });
    QHash<QString, size_t> rowOf;
    for (size_t r = 0; r < whole.rows.size(); ++r)
        rowOf.insert(whole.rows[r].frame + u'/' + QString::number(whole.rows[r].index), r);
    for (size_t r = 0; r < option.rows.size(); ++r) {
        const auto it = rowOf.constFind(option.rows[r].frame + u'/' + QString::number(option.rows[r].index));
        if (it == rowOf.cend())
            continue;
        for (size_t d = 0; d < dayCount(option) && d < dayCount(whole); ++d)
            for (const Entry& e : option.cells[r][d])
                set.cells[*it][d].push_back(&e);
    }
    return set;
}

// The free teaching periods between two lessons of one day within one frame (a teacher's morning
// and evening are two shifts, not a gap), each passed to `mark`.
template<typename Busy, typename Mark>
qint64 countGaps(const std::vector<PeriodRow>& rows, size_t days, Busy busy, Mark mark)
{
    qint64 gaps = 0;
    for (size_t day = 0; day < days; ++day) {
        size_t start = 0;
        while (start < rows.size()) {
            size_t end = start;
            while (end < rows.size() && rows[end].frame == rows[start].frame)
                ++end;
            std::optional<size_t> first, last;
            for (size_t r = start; r < end; ++r)
                if (busy(r, day)) {
                    first = first.value_or(r);
                    last = r;
                }
            if (first)
                for (size_t r = *first + 1; r < *last; ++r)
                    if (rows[r].teaching && !busy(r, day)) {
                        mark(r, day);
                        ++gaps;
                    }
            start = end;
        }
    }
    return gaps;
}

qint64 markGaps(Grid& grid)
{
    grid.gaps.assign(grid.rows.size(), std::vector<bool>(dayCount(grid), false));
    return countGaps(
        grid.rows, dayCount(grid), [&](size_t r, size_t d) { return !grid.cells[r][d].empty(); },
        [&](size_t r, size_t d) { grid.gaps[r][d] = true; });
}

QString dayName(const QStringList& days, size_t day)
{
    return qsizetype(day) < days.size() ? days.at(qsizetype(day)).toLower() : QStringLiteral("día %1").arg(day + 1);
}

// A set's gaps, its subjects twice in a day (by name), and its days without class or with one
// hour among those its frames teach (`schoolDays`: frame -> days some group has class).
void measureSet(const StudentSet& set, size_t days, const QStringList& dayNames,
                const QHash<QString, QSet<size_t>>& schoolDays, Quality& q)
{
    const auto busy = [&](size_t r, size_t d) { return !set.cells[r][d].empty(); };
    const qint64 gaps = countGaps(*set.rows, days, busy, [](size_t, size_t) {});
    q.studentGaps += gaps;
    q.groupsWithGaps += gaps > 0;
    for (size_t d = 0; d < days; ++d) {
        QSet<QString> seen, repeated, frames;
        int hours = 0;
        for (size_t r = 0; r < set.rows->size(); ++r) {
            frames.insert((*set.rows)[r].frame);
            QSet<QString> here; // one cell counts a subject once
            for (const Entry* e : set.cells[r][d])
                here.insert(e->subject);
            hours += !here.isEmpty() && (*set.rows)[r].teaching;
            for (const QString& subject : here) {
                if (seen.contains(subject)) {
                    ++q.subjectTwiceInADay;
                    if (!repeated.contains(subject))
                        q.repeats << QStringLiteral("%1 en %2 el %3").arg(subject, set.name, dayName(dayNames, d));
                    repeated.insert(subject);
                }
                seen.insert(subject);
            }
        }
        const bool schoolDay = std::any_of(frames.cbegin(), frames.cend(),
                                           [&](const QString& f) { return schoolDays.value(f).contains(d); });
        if (schoolDay && hours < 2)
            q.shortDays << QStringLiteral("%1 el %2 %3")
                               .arg(set.name, dayName(dayNames, d),
                                    hours == 0 ? QStringLiteral("sin clase") : QStringLiteral("con 1 hora"));
    }
}

// "A; B; C y 4 más".
QString someOf(const QStringList& items)
{
    constexpr qsizetype kShown = 5;
    const QString shown = items.mid(0, kShown).join(QStringLiteral("; "));
    return items.size() > kShown ? QStringLiteral("%1 y %2 más").arg(shown).arg(items.size() - kShown) : shown;
}
} // namespace

Quality measureQuality(Timetable& timetable)
{
    Quality q;
    QHash<QString, const Grid*> groupGrid;
    QHash<QString, QSet<QString>> optionLessons; // whole group -> the lessons of its options
    QHash<QString, QSet<size_t>> schoolDays;
    size_t days = 0;
    for (Grid& grid : timetable.grids) {
        const qint64 gaps = markGaps(grid);
        days = std::max(days, dayCount(grid));
        if (grid.kind == Grid::Kind::Teacher && gaps > q.mostTeacherGaps) {
            q.mostTeacherGaps = gaps;
            q.teacherWithMost = grid.label;
        }
        if (grid.kind == Grid::Kind::Teacher)
            q.teacherGaps += gaps;
        if (grid.kind != Grid::Kind::Group)
            continue;
        groupGrid.insert(grid.name, &grid);
        for (size_t r = 0; r < grid.rows.size(); ++r)
            for (size_t d = 0; d < dayCount(grid); ++d)
                if (!grid.cells[r][d].empty() && grid.rows[r].teaching)
                    schoolDays[grid.rows[r].frame].insert(d);
        if (!grid.wholeGroup.isEmpty())
            for (const auto& row : grid.cells)
                for (const auto& cell : row)
                    for (const Entry& e : cell)
                        optionLessons[grid.wholeGroup].insert(e.lesson);
    }
    // Each set of students once: a whole group split into options counts through its options.
    for (const Grid& grid : timetable.grids) {
        if (grid.kind != Grid::Kind::Group)
            continue;
        if (grid.wholeGroup.isEmpty()) {
            if (!optionLessons.contains(grid.name))
                measureSet(plainSet(grid), days, timetable.days, schoolDays, q);
        } else if (const Grid* whole = groupGrid.value(grid.wholeGroup)) {
            measureSet(optionSet(grid, *whole, optionLessons.value(grid.wholeGroup)), days, timetable.days,
                       schoolDays, q);
        } else {
            measureSet(plainSet(grid), days, timetable.days, schoolDays, q);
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
    return QStringLiteral("Calidad: %1.").arg(parts.join(QStringLiteral("; ")));
}

} // namespace quintaro::timetable
