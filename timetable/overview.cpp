/*
 * Builds overview sheets that put many owners of one kind on a page, with one row per owner and
 * one column per day and teaching period. The constructor plans teachers, then groups, then rooms.
 * planKind gathers each frame's periods, its owners and a short name for each cell text, and the
 * plans are then cut into pages of kOverviewRows owners. operator[] renders a page only when it is
 * asked for, and the cover sheets follow the pages at the same indices in anchor and the titles.
 */
#include "timetable/overview.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <set>

namespace quintaro::timetable {

namespace {
// Names this short or shorter, once spaces are simplified, are kept as they are.
constexpr qsizetype kShortest = 5; // names this long stay whole

QString kindTitle(Grid::Kind kind)
{
    return kind == Grid::Kind::Teacher ? QStringLiteral("Profesores")
         : kind == Grid::Kind::Group   ? QStringLiteral("Grupos")
                                       : QStringLiteral("Aulas");
}

// What one cell of an owner's row says: in a teacher's or room's, the groups (or the task); in
// a group's, the subject.
QString cellText(const Entry& e, Grid::Kind kind)
{
    if (kind == Grid::Kind::Group)
        return e.baseSubject;
    if (kind == Grid::Kind::Room)
        return e.other.section(QStringLiteral(" · "), 0, 0);
    return e.other.isEmpty() ? e.baseSubject : e.other;
}
} // namespace

QString shortName(const QString& name)
{
    const QString trimmed = name.simplified();
    if (trimmed.size() <= kShortest)
        return trimmed;
    QString brief;
    // Words with a digit stay whole, short lowercase words keep a lowercase initial, and other
    // words give an uppercase initial. "Lengua Castellana y Literatura" becomes "LCyL", and "1º
    // ESO A" becomes "1ºEA".
    for (const QString& word : trimmed.split(u' ', Qt::SkipEmptyParts)) {
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }))
            brief += word;
        else if (word.size() <= 2 && word.front().isLower())
            brief += word.front(); // "y", "de": small, as in the name
        else
            brief += word.front().toUpper();
    }
    return brief;
}

SummarySheets::SummarySheets(const Timetable& timetable) : m_grids(timetable.grids), m_days(timetable.days)
{
    for (const Grid::Kind kind : {Grid::Kind::Teacher, Grid::Kind::Group, Grid::Kind::Room})
        planKind(kind);
    for (size_t p = 0; p < m_plans.size(); ++p) {
        const Plan& plan = m_plans[p];
        // This is ceiling division: one owner more than a full page makes a second page holding
        // that one row, and a plan with no owners makes no page.
        const size_t pages = (plan.owners.size() + kOverviewRows - 1) / kOverviewRows;
        for (size_t page = 0; page < pages; ++page) {
            m_pages.push_back({p, page * kOverviewRows, std::min(plan.owners.size(), (page + 1) * kOverviewRows)});
            // Titles list the pages first and the cover sheets after them, matching the indices
            // used by anchor and operator[]; " (1 de 3)" is added only when a frame needs several
            // pages.
            m_titles << QStringLiteral("%1, marco %2%3")
                            .arg(kindTitle(plan.kind), plan.frame,
                                 pages > 1 ? QStringLiteral(" (%1 de %2)").arg(page + 1).arg(pages) : QString());
        }
    }
    m_cover = coverSheets(timetable);
    for (const Sheet& sheet : m_cover)
        m_titles << sheet.title;
}

void SummarySheets::planKind(Grid::Kind kind)
{
    // One owner alone (a grid picked by name) needs no overview.
    if (m_grids.count(kind) < 2)
        return;
    // Frames in the order the grids show them, and each frame's periods; the names each frame's
    // cells shorten, in the order the rows meet them (a clash of short names numbers the later).
    struct Frame {
        std::map<int, PeriodRow> periods;
        std::map<QString, QString> key; // short -> whole
        QHash<QString, QString> shortOf;
        std::vector<size_t> owners;
    };
    std::vector<QString> order;
    std::map<QString, Frame> frames;
    const size_t days = size_t(m_days.size());
    for (size_t n = 0; n < m_grids.size(); ++n) {
        if (m_grids.head(n).kind != kind)
            continue;
        const Grid g = m_grids[n];
        for (const PeriodRow& r : g.rows) {
            if (!frames.count(r.frame))
                order.push_back(r.frame);
            // emplace keeps the first PeriodRow met for an index, and the map keeps periods in
            // index order.
            frames[r.frame].periods.emplace(r.index, r);
        }
        for (size_t r = 0; r < g.rows.size(); ++r) {
            // Only teaching rows give short names and owners, so an owner with nothing in a
            // frame's teaching rows has no row on that frame's pages.
            if (!g.rows[r].teaching)
                continue;
            Frame& frame = frames[g.rows[r].frame];
            for (size_t d = 0; d < std::min(days, g.cells[r].size()); ++d)
                for (const Entry& e : g.cells[r][d]) {
                    const QString whole = cellText(e, kind);
                    if (!frame.shortOf.contains(whole)) {
                        QString brief = shortName(whole);
                        // A short name already taken by a different whole name gets a number from
                        // 2 on: a second name shortening to "LCyL" becomes "LCyL2".
                        for (int k = 2; frame.key.count(brief) && frame.key[brief] != whole; ++k)
                            brief = shortName(whole) + QString::number(k);
                        frame.shortOf.insert(whole, brief);
                        if (brief != whole)
                            frame.key[brief] = whole;
                    }
                    // Grids are walked in order, so checking the last owner is enough to list each
                    // owner once per frame.
                    if (frame.owners.empty() || frame.owners.back() != n)
                        frame.owners.push_back(n);
                }
        }
    }
    for (const QString& name : order) {
        Frame& frame = frames[name];
        Plan plan{kind, name, {}, {}, std::move(frame.shortOf), std::move(frame.key), std::move(frame.owners)};
        // The columns: each day's teaching periods of the frame.
        for (size_t d = 0; d < days; ++d)
            for (const auto& [index, row] : frame.periods)
                if (row.teaching) {
                    plan.columns.push_back({d, index});
                    // Columns run day by day, each day's periods in index order, and each heading
                    // is the day's first two letters and the index, such as "Lu 3".
                    plan.headings << QStringLiteral("%1 %2").arg(m_days.at(qsizetype(d)).left(2)).arg(index);
                }
        m_plans.push_back(std::move(plan));
    }
}

QString SummarySheets::anchor(size_t k) const
{
    // Overview pages are anchored "cuadrante-1" onward; later indices take the cover sheet's own
    // anchor.
    return k < m_pages.size() ? QStringLiteral("cuadrante-%1").arg(k + 1) : m_cover[k - m_pages.size()].anchor;
}

Sheet SummarySheets::operator[](size_t k) const
{
    return k < m_pages.size() ? overviewPage(m_pages[k], k) : m_cover[k - m_pages.size()];
}

Sheet SummarySheets::overviewPage(const Page& page, size_t number) const
{
    const Plan& plan = m_plans[page.plan];
    Sheet sheet;
    sheet.anchor = anchor(number);
    sheet.title = m_titles[number];
    sheet.columns = plan.headings;
    sheet.rowsHeading = plan.kind == Grid::Kind::Teacher ? QStringLiteral("Profesor") : kindTitle(plan.kind).chopped(1);
    std::set<QString> shown; // the short names on this page: its key lists those alone
    for (size_t o = page.first; o < page.last; ++o) {
        // Indexing rebuilds the grid through its maker unless it was stored ready-made. These are
        // the same grids planKind read, so shortOf holds every text.
        const Grid g = m_grids[plan.owners[o]];
        // Each column's names (shortened), whether the owner is in two places then, and a group's
        // single subject's colour.
        std::vector<QStringList> names(plan.columns.size());
        std::vector<SheetCell> cells(plan.columns.size());
        std::vector<bool> clash(plan.columns.size(), false);
        std::vector<QString> fill(plan.columns.size());
        for (size_t r = 0; r < g.rows.size(); ++r) {
            if (g.rows[r].frame != plan.frame || !g.rows[r].teaching)
                continue;
            for (size_t c = 0; c < plan.columns.size(); ++c)
                if (plan.columns[c].second == g.rows[r].index && plan.columns[c].first < g.cells[r].size())
                    for (const Entry& e : g.cells[r][plan.columns[c].first]) {
                        const QString text = plan.shortOf.value(cellText(e, plan.kind));
                        shown.insert(text);
                        if (!names[c].contains(text))
                            names[c] << text;
                        clash[c] = clash[c] || e.clash;
                        // Each entry resets the fill: a group's column keeps its subject's colour
                        // only while it holds one name, and loses it once a second name appears.
                        fill[c] = plan.kind == Grid::Kind::Group && names[c].size() == 1 ? subjectColour(e.baseSubject)
                                                                                         : QString();
                    }
        }
        for (size_t c = 0; c < plan.columns.size(); ++c)
            if (!names[c].isEmpty())
                cells[c].blocks.push_back({{}, names[c].join(u'/'), {}, fill[c], clash[c], false});
        sheet.rows.push_back({g.label, QString()});
        sheet.cells.push_back(std::move(cells));
    }
    QStringList key;
    // The key follows the map's order of short names and lists only those used on this page.
    for (const auto& [brief, whole] : plan.key)
        if (shown.count(brief))
            key << QStringLiteral("%1: %2").arg(brief, whole);
    if (!key.isEmpty())
        sheet.key = QStringLiteral("Clave: ") + key.join(QStringLiteral("; "));
    return sheet;
}

} // namespace quintaro::timetable
