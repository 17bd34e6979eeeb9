#pragma once

#include "timetable/sheets.h"
#include "timetable/timetable.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class QPagedPaintDevice;

namespace quintaro::timetable {

// Every grid on a page of its own (A4 landscape), filling it: the rows share the height, the days
// equal widths, the text as large as fits with no name cut; then one cover sheet per day (who is
// free and who is on duty at each period). Each page says the school, the document, the date and
// "página N de M", and carries the legend. Drawn by Qt (needs a QGuiApplication).
void paintTimetable(QPagedPaintDevice& device, const Timetable& timetable, const PageHeading& heading);

// Those pages as a PDF.
QByteArray timetablePdf(const Timetable& timetable, const PageHeading& heading = {});
// The same PDF written to `device` as the pages are drawn, not held whole in memory (a district's
// runs to tens of megabytes); false when a write failed.
bool writeTimetablePdf(QIODevice& device, const Timetable& timetable, const PageHeading& heading = {});

} // namespace quintaro::timetable
