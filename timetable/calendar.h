#pragma once

#include "timetable/timetable.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

// The timetable in a phone's calendar: one iCalendar file (RFC 5545) per teacher and per group,
// a weekly event for each hour placed, from the course's first day to its last.
namespace quintaro::timetable {

struct CalendarSpan {
    QDate first, last; // the course's first and last day
    QDate made; // DTSTAMP's day
};

// What the files hold, counted for the person.
struct CalendarsWritten {
    qint64 files = 0, events = 0;
    qint64 withoutTimes = 0; // hours whose period has no readable clock time, left out
};

// Calls `write(fileName, content)` for each teacher's and group's calendar, one at a time (a
// district's calendars are never all in memory). File names are the grid's kind and name with
// what Windows does not allow in a name replaced ("profesor MGL.ics", "grupo 1º ESO A.ics"), cut
// to what every file system takes, and each its own (a number added when two would be one, letter
// case aside). An event's UID stays the same from run to run while its lesson keeps its hours.
CalendarsWritten writeCalendars(const Timetable& timetable, const CalendarSpan& span,
                                const std::function<void(const QString&, const QByteArray&)>& write);

} // namespace quintaro::timetable
