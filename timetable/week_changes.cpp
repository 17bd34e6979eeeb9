/*
 * Finds which teachers' and groups' weeks differ between two timetables, and words the differences
 * for a message. Each grid becomes a sorted list of (lesson, when) pairs. Grids of one kind are
 * matched by name across the two timetables, and set differences give the hours each one lost and
 * gained. weekChangeLines turns each change into one line, and weekChangesText adds a count and
 * shows at most 40 of those lines.
 */
#include "timetable/week_changes.h"

#include <algorithm>
#include <map>

namespace quintaro::timetable {

namespace {
// A grid's hours: "when" for each lesson hour, sorted, so two weeks compare as multisets.
struct Week {
    QString label;
    std::vector<std::pair<QString, QString>> hours; // (lesson, when)
};

// A grid whose rows come from more than one frame names the frame of each hour.
Week weekOf(const Grid& grid, const QStringList& days)
{
    // Frames are named only when the rows use more than one, so a hour reads as "lunes 3ª" alone
    // or as "lunes 3ª" followed by its frame in brackets.
    const bool severalFrames = !grid.rows.empty() && std::any_of(grid.rows.begin(), grid.rows.end(),
                                           [&](const PeriodRow& row) { return row.frame != grid.rows.front().frame; });
    Week week{grid.label, {}};
    for (size_t r = 0; r < grid.rows.size(); ++r)
        for (size_t d = 0; d < grid.cells[r].size(); ++d)
            for (const Entry& e : grid.cells[r][d]) {
                // days.value returns an empty string for a day index past the list, so such an
                // hour reads with no day.
                QString when = QStringLiteral("%1 %2ª").arg(days.value(int(d)).toLower()).arg(grid.rows[r].index);
                if (severalFrames)
                    when += QStringLiteral(" (%1)").arg(grid.rows[r].frame);
                week.hours.push_back({e.lesson, when});
            }
    // Sorting orders the pairs by lesson and then by when, which set_difference needs.
    std::sort(week.hours.begin(), week.hours.end());
    return week;
}

// The weeks of one kind, by name, in the document's order.
std::vector<std::pair<QString, Week>> weeks(const Timetable& t, Grid::Kind kind)
{
    std::vector<std::pair<QString, Week>> found;
    for (size_t n = 0; n < t.grids.size(); ++n)
        if (t.grids.head(n).kind == kind)
            found.push_back({t.grids.head(n).name, weekOf(t.grids[n], t.days)});
    return found;
}
} // namespace

std::vector<WeekChange> weekChanges(const Timetable& before, const Timetable& after)
{
    std::vector<WeekChange> changes;
    // Teachers' changes come first, then groups'.
    for (const Grid::Kind kind : {Grid::Kind::Teacher, Grid::Kind::Group}) {
        const std::vector<std::pair<QString, Week>> was = weeks(before, kind);
        std::map<QString, size_t> earlier; // name to its place in `was`, while not met in `after`
        // For a name that appears twice, emplace keeps its first place.
        for (size_t i = 0; i < was.size(); ++i)
            earlier.emplace(was[i].first, i);
        const auto compare = [&](const QString& label, const Week& was, const Week& is) {
            WeekChange change{kind, label, {}, {}};
            std::vector<std::pair<QString, QString>> gone, came;
            // These are multiset differences: an hour present on both sides cancels out. For
            // example, (Maths, "lunes 2ª") before and (Maths, "martes 2ª") after give before
            // ["lunes 2ª"] and after ["martes 2ª"].
            std::set_difference(was.hours.begin(), was.hours.end(), is.hours.begin(), is.hours.end(), std::back_inserter(gone));
            std::set_difference(is.hours.begin(), is.hours.end(), was.hours.begin(), was.hours.end(), std::back_inserter(came));
            for (const auto& h : gone)
                change.before << h.second;
            for (const auto& h : came)
                change.after << h.second;
            // An unchanged week adds nothing.
            if (!change.before.isEmpty() || !change.after.isEmpty())
                changes.push_back(std::move(change));
        };
        for (const auto& [name, week] : weeks(after, kind)) {
            const auto found = earlier.find(name);
            // A name that is new in `after` is compared with an empty week, so all its hours show
            // as gained.
            compare(week.label, found == earlier.end() ? Week{} : was[found->second].second, week);
            if (found != earlier.end())
                earlier.erase(found);
        }
        // Names still in `earlier` were not found in `after`, so all their hours show as lost.
        for (const auto& [name, week] : was)
            if (earlier.count(name))
                compare(week.label, week, Week{});
    }
    return changes;
}

QStringList weekChangeLines(const std::vector<WeekChange>& changes)
{
    QStringList lines;
    for (const WeekChange& c : changes) {
        // An empty side reads "(nada)", so a new or removed week still shows something on both
        // sides of the arrow.
        const QString was = c.before.isEmpty() ? QStringLiteral("(nada)") : c.before.join(QStringLiteral(", "));
        const QString is = c.after.isEmpty() ? QStringLiteral("(nada)") : c.after.join(QStringLiteral(", "));
        lines << QStringLiteral("%1: %2 → %3").arg(c.label, was, is);
    }
    return lines;
}

QString weekChangesText(const QStringList& lines)
{
    if (lines.isEmpty())
        return QStringLiteral("\nNo cambia la semana de nadie.");
    constexpr qsizetype kShown = 40;
    // One change takes the singular sentence; 45 lines give the plural sentence with 45, then the
    // first 40 lines and "… y 5 más".
    QString text = lines.size() == 1
        ? QStringLiteral("\nCambia la semana de 1 profesor o grupo (déle de nuevo su horario):")
        : QStringLiteral("\nCambia la semana de %1 profesores y grupos (déles de nuevo su horario):").arg(lines.size());
    for (qsizetype i = 0; i < qMin(lines.size(), kShown); ++i)
        text += QStringLiteral("\n  ") + lines[i];
    if (lines.size() > kShown)
        text += QStringLiteral("\n  … y %1 más.").arg(lines.size() - kShown);
    return text;
}

} // namespace quintaro::timetable
