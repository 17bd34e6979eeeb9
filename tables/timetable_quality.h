#pragma once

#include "tables/placed_timetable.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

// How good a placed timetable is, as a school judges it, counted on the placed hours themselves
// (so a result from Velmora and one from FET, the import's report and the timetable view, get the
// same figures), for each set of students that sits together: a group, or an option group with
// its whole group's lessons.
namespace quintaro {

struct TimetableQuality {
    qint64 studentGaps = 0; // free teaching periods between a set's lessons, in the week
    qint64 groupsWithGaps = 0;
    qint64 teacherGaps = 0; // the same for the teachers, within each frame's periods
    qint64 mostTeacherGaps = 0;
    QString teacherWithMost; // as QualityNames::teacherLabel gives it
    qint64 subjectTwiceInADay = 0; // a set's subject in more than one period of a day
    QStringList repeats; // "Matemáticas en 1º ESO A el lunes"
    QStringList shortDays; // "1º ESO A el viernes sin clase", "… con 1 hora": of the days its frame teaches
};

// What the figures name beyond the placed hours.
struct QualityNames {
    QHash<QString, QString> subjectOfLesson; // by lesson id
    QHash<QString, QString> frameOfGroup; // a group's own frame, where it has class on a day without hours
    QStringList groupOrder, teacherOrder; // the order the sets and teachers are told in; others follow
    std::function<QString(const QString&)> teacherLabel; // "Ana Gómez (AGM)"; the name when not given
};

TimetableQuality measureQuality(const PlacedTimetable& placed, const QualityNames& names);

// The gap rule both the figures and the grids' marks use: of `count` periods of one frame on one
// day, in order, each that is teaching time, free, and between the first and the last busy one is
// passed to `mark`; returns how many.
template<typename Teaching, typename Busy, typename Mark>
qint64 markGaps(size_t count, Teaching teaching, Busy busy, Mark mark)
{
    size_t first = count, last = 0;
    for (size_t n = 0; n < count; ++n)
        if (busy(n)) {
            first = std::min(first, n);
            last = n;
        }
    qint64 gaps = 0;
    for (size_t n = first + 1; n < last; ++n)
        if (teaching(n) && !busy(n)) {
            mark(n);
            ++gaps;
        }
    return gaps;
}

} // namespace quintaro
