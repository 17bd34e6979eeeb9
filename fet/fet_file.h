#pragma once

#include "fet/fet_grid.h"
#include "import/import_run.h"
#include "tables/period_kinds.h"
#include "tables/school_tables.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The school of an export as a FET file: FET, the free timetable generator, solves it with its
// command-line program, and the import takes its solution back (fet_solution.h).
namespace quintaro::fet {

// What a Spanish secondary school asks of a timetable, written as FET's own constraints so that
// the school sees (and can change) them in FET's window. A limit below 0 asks nothing.
struct SchoolRules {
    int studentGaps = 0; // free periods between a group's lessons in the week
    bool studentsEarly = true; // each group starts at its first teaching period every day
    int teacherGaps = 3; // free periods between a teacher's lessons in the week
    int teacherHoursDaily = -1; // the most hours a teacher has in a day (below 0: no limit; never eased)
    bool fullDays = true; // each group has class every teaching day, two hours at least, where its week has them
    bool differentDays = true; // a lesson's hours on different days where the week has room (95 %)
    bool firmDays = false; // those different days at 100 %: asked by the search once every hour is placed
    // Subjects whose lessons' hours go together on one day, by the subject's name or code (without
    // case), each with the length of its blocks (0: all of a lesson's hours in one). Never eased.
    std::vector<std::pair<QString, int>> blocks;

    // The rules asked, in Spanish, one line each, as the file's comments say them.
    QStringList described() const;
};

// One step of easing the rules when FET cannot place every hour under them: the teachers' gaps
// first (one more at a time up to 6, then no limit), then the students' start at their first
// period, then the groups' full days, then the different days; the students' gaps last, and only when `studentsToo`. Nothing
// when nothing is left to ease; otherwise the eased rules, and in `what` what this step gave up,
// in Spanish.
std::optional<SchoolRules> easedOnce(const SchoolRules& rules, bool studentsToo, QString* what);

// One step of asking more once FET has placed every hour: a rule eased before `asked` had it back
// first (students' gaps, first periods, full days, different days), then the different days firm where
// `asked` has firmDays, then, with `teacherGapsToo`, one teacher gap fewer than `rules` allow
// (from no limit: 6). Nothing when there is nothing more to ask.
std::optional<SchoolRules> tightenedOnce(const SchoolRules& rules, const SchoolRules& asked, bool teacherGapsToo,
                                         QString* what);

// How `got` differs from the rules `asked`, in Spanish: what was given up, and what is firmer.
struct RulesChange {
    QStringList eased, firmer;
};
RulesChange rulesChange(const SchoolRules& asked, const SchoolRules& got);

// What the file is made of besides the tables.
struct FileHeading {
    QString institution; // the document's file name
    QStringList frames; // the chosen frames' identifiers, recorded in the file's comments
    tables::PeriodKinds kinds; // which periods are teaching time
    SchoolRules rules;
    // A re-solve from an earlier timetable: for a lesson (by index into SchoolTables::lessons),
    // the periods its hours had there, which FET is asked to keep (kKeepEarlierWeight). Empty: none asked.
    std::vector<std::vector<int>> earlierPeriods;
};

// How sure FET is asked to be of an hour kept from an earlier timetable: firm enough that a small
// change moves few hours, loose enough that FET can move what the change needs. At 95 %, one more
// hour for one lesson of a 66-teacher school moved 37–39 of 357 hours; at 99 %, none or one, and a
// lesson given to a busy teacher still moved one hour of another; at 100 % a change that needs a
// move would be impossible for FET.
inline constexpr int kKeepEarlierWeight = 99;

struct FetFile {
    QByteArray xml; // UTF-8
    // For each activity, by Id - 1: the lesson (index into SchoolTables::lessons) it is an hour of.
    std::vector<size_t> lessonOfActivity;
    // The names the file gives the rooms, by AULAT.ABREV, and back.
    QHash<QString, QString> roomCodeOfName;
    // The codes behind the file's teachers (PROFT.ABREV) and students sets (GRUPOST.ABREV), by name.
    QHash<QString, QString> teacherCodeOfName, groupCodeOfName;
    // How many activities are hours of tasks (guardias, meetings: CTAREA) rather than classes.
    qint64 taskActivities = 0;
    // With each frame's days apart: the names of each time in a file of one list of hours ("Lunes",
    // "M 1 08:30-09:25") and in this one ("Lunes M", "1ª"), for a school's rules kept from before.
    QHash<QPair<QString, QString>, QPair<QString, QString>> timeOfOneListNames;
    // Whether each frame has FET days of its own ("Lunes M", "Lunes T"): FET's "days" are then those.
    bool framesSplit = false;
};

// One activity per weekly hour of each lesson, the hours of one lesson as one activity group with
// the lesson's id in its comments ("sesión 101"); teachers by their short name as the document
// wrote it (their whole name in the comments), subjects and groups by their whole names, years by
// level and course, the ordinary rooms by name. `names` gives the document's own texts for codes
// whose table form differs.
FetFile writeFetFile(const tables::SchoolTables& school, const OriginalNames& names, const FileHeading& heading);

// How the comments of every constraint Quintaro writes begin.
inline const QString kOwnConstraintMark = QStringLiteral("[Quintaro] ");

// "sesión 101": the comment of each activity of lesson 101.
QString activityComment(qint64 lessonId);
// The frames recorded in a file's comments by writeFetFile; empty when there is no such line.
QStringList framesInComments(const QString& comments);

} // namespace quintaro::fet
