#pragma once

#include "timetable/sheets.h"

#include <QHash>

#include <map>

#include <vector>

// The school at a glance: every teacher (or group, or room) a row, every period of the week a
// column, on as few pages as stay readable; long names shortened, with their key on the sheet.
namespace quintaro::timetable {

// Rows of one sheet at most: past it, the overview goes on on another page.
inline constexpr size_t kOverviewRows = 24;


// A name short enough for a narrow column: kept when it is, else its words' initials with any
// word holding a digit kept whole ("1º ESO A" → "1ºEA", "Lengua Castellana y Literatura" → "LCyL").
QString shortName(const QString& name);

// Every sheet after the grids, in print order, each made when it is asked for:
// - the overviews of teachers, then groups, then rooms (of a kind with two grids or more), one per
//   frame so that a morning and an evening never share a page, each split every kOverviewRows rows;
// - then the cover sheets, one per day.
// An overview is planned in one walk over its kind's grids (its columns, the short names' key and
// who has a row); a page then makes only its own rows' grids. Memory stays that of one page.
class SummarySheets {
public:
    explicit SummarySheets(const Timetable& timetable);

    size_t size() const { return m_titles.size(); }
    bool empty() const { return m_titles.empty(); }
    const QString& title(size_t k) const { return m_titles[k]; }
    QString anchor(size_t k) const;
    Sheet operator[](size_t k) const;

private:
    // One overview: a kind's owners in one frame.
    struct Plan {
        Grid::Kind kind;
        QString frame;
        std::vector<std::pair<size_t, int>> columns; // day, period index
        QStringList headings;
        QHash<QString, QString> shortOf; // a cell's name, shortened where needed
        std::map<QString, QString> key; // short -> whole, for the names shortened
        std::vector<size_t> owners; // their grids' numbers, those with a lesson in the frame
    };
    struct Page {
        size_t plan, first, last; // rows [first, last) of the plan's owners
    };

    void planKind(Grid::Kind kind);
    Sheet overviewPage(const Page& page, size_t number) const;

    GridList m_grids;
    QStringList m_days;
    std::vector<Plan> m_plans;
    std::vector<Page> m_pages;
    std::vector<Sheet> m_cover; // a day each
    QStringList m_titles; // every sheet's, overview pages first
};

} // namespace quintaro::timetable
