#pragma once

#include "timetable/timetable.h"

#include <QStringList>

// Whose week changed between two timetables of one school: after a run from an earlier timetable,
// or a version put back, the head of studies hands out again only those teachers' and groups'
// printouts and calendars.
namespace quintaro::timetable {

struct WeekChange {
    Grid::Kind kind = Grid::Kind::Teacher;
    QString label; // "Juan Pérez Ruiz (JPR)", "1º ESO A"
    QStringList before, after; // the hours that moved: "martes 3ª" (one for each hour)
};

// The teachers' and groups' weeks that differ, teachers first, each in the document's order; a
// grid only one of the two has counts with all its hours.
std::vector<WeekChange> weekChanges(const Timetable& before, const Timetable& after);

// "Juan Pérez Ruiz (JPR): martes 3ª → jueves 2ª", one line for each change.
QStringList weekChangeLines(const std::vector<WeekChange>& changes);

// Those lines under a heading, for a message, starting with a line break (the first 40, and how
// many more); "\nNo cambia la semana de nadie." when there are none.
QString weekChangesText(const QStringList& lines);

} // namespace quintaro::timetable
