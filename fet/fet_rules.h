#pragma once

#include "fet/fet_file.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>

// The school's own rules, kept from one FET file to the next: whatever a school adds in FET's
// window (a teacher not available on Friday afternoons, optional subjects at the same hour, a
// lab for chemistry) lives in its .fet file, and a file written again after a change in Escolaria
// would lose it.
namespace quintaro::fet {

struct RulesCarried {
    qint64 kept = 0; // constraints carried into the new file
    qint64 rooms = 0; // rooms the school added in FET, carried with them
    QStringList leftOut; // one Spanish line per constraint left out, saying why
    QStringList trimmed; // one per constraint kept with fewer activities, its lessons having fewer hours
    // The times the kept rules make a teacher not available (at 100 %): FET teacher name -> day, hour.
    QHash<QString, QSet<QPair<QString, QString>>> teacherAway;
};

// Carries into `file` every time and space constraint of the FET file at `previous` that
// Quintaro did not write itself (their comments begin with kOwnConstraintMark): teachers, groups,
// subjects and rooms are matched by name, activities by the lesson ("sesión N") and hour they
// belong to. A constraint whose teacher, group, subject, room, activity tag, day, hour or lesson
// is no longer there, or whose lesson is now another subject or group, is left out and listed
// (a teacher gone with the likely new name), never dropped silently; one over a lesson's hours
// keeps those that remain. Rooms the school added are carried
// too. Raises a RunError when `previous` cannot be read as a FET file.
RulesCarried carryRules(FetFile& file, const QString& previous);

} // namespace quintaro::fet
