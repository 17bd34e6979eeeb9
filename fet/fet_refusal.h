#pragma once

#include "fet/fet_file.h"
#include "import/import_run.h"
#include "tables/school_tables.h"

#include <QStringList>

// FET's reasons for refusing a file, which it gives in English and by its own names and activity
// ids, told in Spanish with the school's teachers, groups and lessons by their names.
namespace quintaro::fet {

struct Refusal {
    QStringList said; // one Spanish sentence per reason, its figures kept
    // Whether relaxing the rules Quintaro writes (gaps, first periods, different days) can make a
    // difference: not when FET counts more hours than slots for a teacher or a group.
    bool easingMayHelp = true;
};

Refusal refusalInSpanish(const QStringList& fetMessages, const FetFile& file, const tables::SchoolTables& school,
                         const OriginalNames& names);

} // namespace quintaro::fet
