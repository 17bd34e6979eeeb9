#pragma once

#include "export/frame_choice.h"
#include "tables/school_tables.h"
#include "tables/soluc_writer.h"

#include <QString>
#include <QStringList>

#include <vector>

// A timetable solved again after a change (resolver --partir-de, "partir del horario anterior"):
// every lesson that did not change is asked to keep the hours it had in the earlier result
// document, so that a small change moves few hours of a timetable the school has handed out.
namespace quintaro {

struct EarlierHours {
    // For each lesson of the school now (index into SchoolTables::lessons), the periods its hours
    // had: what the FET file asks FET to keep (fet::FileHeading::earlierPeriods).
    std::vector<std::vector<int>> periodsOfLesson;
    qint64 kept = 0; // hours asked to stay
    QStringList changed; // the lessons placed anew, "sesión 101 (Matemáticas, 1º A)"
};

// Reads the earlier result document (its lessons through an export with the same `frames`, its
// last horario section) and matches its lessons to `now` by id: one of the same subject, teacher,
// group, task and hours keeps its earlier periods that `now` still has. A RunError when the earlier
// document cannot be read or has no horario section.
EarlierHours earlierHours(const QString& earlierResult, const FrameSelection& frames, const tables::SchoolTables& now);

// Of the hours asked to stay, those the new timetable moved, by lesson.
struct MovedHours {
    qint64 moved = 0;
    QStringList whose; // "sesión 101 (Matemáticas, 1º A): 2 de 4 horas"
};
MovedHours movedHours(const EarlierHours& earlier, const tables::SchoolTables& now,
                      const std::vector<tables::SolvedHour>& placed);

// "Del horario anterior se conservan 97 de 100 horas; cambian de sitio 3: …", and the lessons
// placed anew.
QString earlierSummary(const EarlierHours& earlier, const MovedHours& moved);

} // namespace quintaro
