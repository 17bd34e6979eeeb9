#pragma once

#include "timetable/timetable.h"

#include <QString>
#include <QStringList>

#include <vector>

// The figures a head of studies reads beside a timetable: each teacher's and group's week in
// numbers, and who is free or on duty at each period of each day.
namespace quintaro::timetable {

struct WeekFigures {
    qint64 classHours = 0, taskHours = 0; // periods with a class, with a task only
    qint64 gaps = 0; // as measureQuality marked them
    int daysAtSchool = 0;
    // For each day: the first and last busy row's label ("M 1"), empty on a day without any.
    std::vector<std::pair<QString, QString>> firstAndLast;
};

// From the grid's cells and marked gaps.
WeekFigures weekFigures(const Grid& grid);

// "24 horas de clase y 3 de tareas; 2 huecos; 5 días: lunes M 1–M 6, martes M 2–M 5, …".
QString figuresLine(const WeekFigures& figures, const QStringList& days);

// A row's short label: "M 3", or the break's Tipo ("Recreo").
QString rowLabel(const PeriodRow& row);

// Who can cover an absent colleague: at each period of a day, the teachers at school then
// (between their first and last hour of that day) with nothing to do, and those on a duty task.
struct CoverPeriod {
    PeriodRow row;
    QStringList free, onDuty; // teachers' labels, in the document's order
};
struct CoverDay {
    QString day;
    std::vector<CoverPeriod> periods; // every period of the teachers' frames, in the grids' order
};
std::vector<CoverDay> coverSheet(const Timetable& timetable);

// A duty task (a guardia), by its subject's name, without case or accents.
bool isDuty(const Entry& entry);

} // namespace quintaro::timetable
