#pragma once

#include "tables/placed_timetable.h"
#include "platform/xml_capture.h"
#include "timetable/timetable.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What a result document says, read once for the grids: its lessons, teachers, groups, rooms and
// frames, and the time slots of its horario section.
namespace quintaro::timetable {

struct Lesson {
    QString subject, group; // the first group
    QStringList groups, teachers; // every one the lesson names, as written
    bool task = false; // a guardia, a meeting: it may be in a break
    qint64 hours = 1;
};

// A placed hour with everyone who is there.
struct Slot {
    PlacedHour hour;
    QStringList teachers, groups; // the tramo's teacher first, then the lesson's others; its groups
    bool namedRoom() const { return hour.room == PlacedHour::Room::Named; }
};


struct SchoolModel {
    QHash<QString, Lesson> lessons;
    QStringList lessonOrder;
    QHash<QString, QString> fullName; // a teacher's nombreCompleto by nombre
    QStringList teacherOrder;
    QHash<QString, QString> frameOfGroup;
    QStringList groupOrder;
    QStringList roomOrder;
    // Each frame's period rows, by index, with the day whose times they show (the earliest).
    QStringList frameOrder;
    QHash<QString, QMap<int, std::pair<int, PeriodRow>>> rowsOfFrame;
    int days = 5;
    // Each option group's whole group (tables/option_groups.h), by name.
    QHash<QString, QString> wholeOfOption;

    // "Ana Gómez (AGM)", or the short name when the document gives no other.
    QString teacherLabel(const QString& teacher) const;
    QString teacherFullName(const QString& teacher) const;
};

// The school of `doc`, its periods, option groups and lessons' weekly hours also given to `placed`.
// `doc` keeps schoolModelPaths() (its horario sections among them).
SchoolModel readSchoolModel(const XmlCapture& doc, PlacedTimetable& placed);
const std::vector<CaptureRequest>& schoolModelPaths();

// The placed hours of a horario section, each with who is there, and placed in `placed`.
std::vector<Slot> readSlots(std::vector<PlacedHour> hours, const SchoolModel& model, PlacedTimetable& placed);

} // namespace quintaro::timetable
