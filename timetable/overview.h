#pragma once

#include "timetable/sheets.h"

#include <vector>

// The school at a glance: every teacher (or group, or room) a row, every period of the week a
// column, on as few pages as stay readable; long names shortened, with their key on the sheet.
namespace quintaro::timetable {

// Rows of one sheet at most: past it, the overview goes on on another page.
inline constexpr size_t kOverviewRows = 24;

// The overviews of teachers, then groups, then rooms (of a kind with two grids or more): one per
// frame, so that a morning and an evening never share a page, each split every kOverviewRows rows.
std::vector<Sheet> overviewSheets(const Timetable& timetable);

// A name short enough for a narrow column: kept when it is, else its words' initials with any
// word holding a digit kept whole ("1º ESO A" → "1ºEA", "Lengua Castellana y Literatura" → "LCyL").
QString shortName(const QString& name);

// Every sheet after the grids, in print order: the overviews, then the cover sheets.
std::vector<Sheet> summarySheets(const Timetable& timetable);

} // namespace quintaro::timetable
