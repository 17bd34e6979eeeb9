#pragma once

#include "tables/school_tables.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Option blocks: a group whose students split among subjects taught at one hour (optativas,
// desdobles). The school says it by naming each option's group after the whole group:
// "1º ESO A · Francés", "1º ESO A · Alemán" are options of "1º ESO A". The whole group's lessons
// are every option's; the options' lessons go at one time, each option's hours beside the others'.
namespace quintaro::tables {

inline const QString kOptionSeparator = QStringLiteral(" · ");

// For each option group (GRUPOST.ABREV), the whole group's code. A name is an option's when it is
// another group's whole name, the separator and something more.
QHash<QString, QString> wholeGroupOfOption(const std::vector<GroupRow>& groups);
// The other way round: each whole group's option groups, in the order of `groups`.
QHash<QString, QStringList> optionGroupsOf(const std::vector<GroupRow>& groups);
// The same from the GRUPOST of `dir`, read shared; none when the table cannot be read (the import
// does not need it: without it, a whole group's hour is not told apart from its options').
QHash<QString, QStringList> optionGroupsInTables(const WorkDir& dir);

} // namespace quintaro::tables
