#include "timetable/overview.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace quintaro::timetable {

namespace {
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

std::vector<Sheet> overviewSheets(const Timetable& timetable)
{
    std::vector<Sheet> sheets;
    for (const Grid::Kind kind : {Grid::Kind::Teacher, Grid::Kind::Group, Grid::Kind::Room}) {
        // One owner alone (a grid picked by name) needs no overview.
        if (std::count_if(timetable.grids.begin(), timetable.grids.end(), [&](const Grid& g) { return g.kind == kind; }) < 2)
            continue;
        // Frames in the order the grids show them, and each frame's periods.
        std::vector<QString> frames;
        std::map<QString, std::map<int, PeriodRow>> periodsOf;
        for (const Grid& g : timetable.grids)
            if (g.kind == kind)
                for (const PeriodRow& r : g.rows) {
                    if (std::find(frames.begin(), frames.end(), r.frame) == frames.end())
                        frames.push_back(r.frame);
                    periodsOf[r.frame].emplace(r.index, r);
                }
        for (const QString& frame : frames) {
            const auto& periods = periodsOf[frame];
            // The columns: each day's teaching periods of the frame.
            std::vector<std::pair<size_t, int>> columns; // day, period index
            QStringList headings;
            for (qsizetype d = 0; d < timetable.days.size(); ++d)
                for (const auto& [index, row] : periods)
                    if (row.teaching) {
                        columns.push_back({size_t(d), index});
                        headings << QStringLiteral("%1 %2").arg(timetable.days.at(d).left(2)).arg(index);
                    }
            // The owners with a lesson in this frame, a row each, their cells' names shortened.
            struct OwnerRow {
                QString label;
                std::vector<QStringList> cells;
                std::vector<bool> clash;
                std::vector<QString> fill; // a group's single subject's colour
            };
            std::vector<OwnerRow> rows;
            std::map<QString, QString> key; // short -> whole, for the sheet's key
            QHash<QString, QString> shortOf;
            const auto brief = [&](const QString& whole) {
                if (const auto it = shortOf.constFind(whole); it != shortOf.cend())
                    return *it;
                QString s = shortName(whole);
                for (int n = 2; key.count(s) && key[s] != whole; ++n)
                    s = shortName(whole) + QString::number(n);
                shortOf.insert(whole, s);
                if (s != whole)
                    key[s] = whole;
                return s;
            };
            for (const Grid& g : timetable.grids) {
                if (g.kind != kind)
                    continue;
                std::vector<QStringList> cells(columns.size());
                std::vector<bool> clash(columns.size(), false);
                std::vector<QString> fill(columns.size());
                bool any = false;
                for (size_t r = 0; r < g.rows.size(); ++r) {
                    if (g.rows[r].frame != frame || !g.rows[r].teaching)
                        continue;
                    for (size_t c = 0; c < columns.size(); ++c)
                        if (columns[c].second == g.rows[r].index && columns[c].first < g.cells[r].size())
                            for (const Entry& e : g.cells[r][columns[c].first]) {
                                const QString text = brief(cellText(e, kind));
                                if (!cells[c].contains(text))
                                    cells[c] << text;
                                clash[c] = clash[c] || e.clash;
                                fill[c] = kind == Grid::Kind::Group && cells[c].size() == 1 ? subjectColour(e.baseSubject)
                                                                                           : QString();
                                any = true;
                            }
                }
                if (any)
                    rows.push_back({g.label, std::move(cells), std::move(clash), std::move(fill)});
            }
            QStringList keyText;
            for (const auto& [brief, whole] : key)
                keyText << QStringLiteral("%1: %2").arg(brief, whole);
            const size_t pages = (rows.size() + kOverviewRows - 1) / kOverviewRows;
            for (size_t page = 0; page < pages; ++page) {
                Sheet sheet;
                sheet.anchor = QStringLiteral("cuadrante-%1").arg(sheets.size() + 1);
                sheet.title = QStringLiteral("%1, marco %2%3")
                                  .arg(kindTitle(kind), frame,
                                       pages > 1 ? QStringLiteral(" (%1 de %2)").arg(page + 1).arg(pages) : QString());
                sheet.columns = headings;
                sheet.rowsHeading = kind == Grid::Kind::Teacher ? QStringLiteral("Profesor") : kindTitle(kind).chopped(1);
                for (size_t r = page * kOverviewRows; r < std::min(rows.size(), (page + 1) * kOverviewRows); ++r) {
                    sheet.rows.push_back({rows[r].label, QString()});
                    std::vector<SheetCell> cells(columns.size());
                    for (size_t c = 0; c < columns.size(); ++c)
                        if (!rows[r].cells[c].isEmpty())
                            cells[c].blocks.push_back({{}, rows[r].cells[c].join(u'/'), {}, rows[r].fill[c], rows[r].clash[c], false});
                    sheet.cells.push_back(std::move(cells));
                }
                if (!keyText.isEmpty())
                    sheet.key = QStringLiteral("Clave: ") + keyText.join(QStringLiteral("; "));
                sheets.push_back(std::move(sheet));
            }
        }
    }
    return sheets;
}

std::vector<Sheet> summarySheets(const Timetable& timetable)
{
    std::vector<Sheet> sheets = overviewSheets(timetable);
    for (Sheet& cover : coverSheets(timetable))
        sheets.push_back(std::move(cover));
    return sheets;
}

} // namespace quintaro::timetable
