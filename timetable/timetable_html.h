#pragma once

#include "timetable/timetable.h"
#include "timetable/sheets.h"

#include <QIODevice>
#include <QString>

namespace quintaro::timetable {

// One self-contained HTML page: its style inside, no scripts, the school and the date at the top,
// an index linking each grid and cover sheet, each grid with its week in figures and on a page of
// its own when printed, what is wrong listed under its grid.
QString timetableHtml(const Timetable& timetable, const PageHeading& heading = {});
// The same page written to `device` as it is made (UTF-8); false when a write failed.
bool writeTimetableHtml(QIODevice& device, const Timetable& timetable, const PageHeading& heading = {});

// One grid as an HTML table with its title, figures and problems, for the window.
QString gridHtml(const Grid& grid, const QStringList& days);

// A sheet (a grid's or a cover sheet) as an HTML table.
QString sheetHtml(const Sheet& sheet);

// The style both use.
QString timetableStyle();

} // namespace quintaro::timetable
