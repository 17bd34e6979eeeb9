#pragma once

#include "import/import_run.h"
#include "tables/school_tables.h"

#include <QStringList>

#include <vector>

// Which lessons of a whole group's options go at one time. The k-th lesson of each option goes
// with the k-th of the others, hour by hour, when they have the same weekly hours; where that
// would put one teacher in two lessons at once (both halves of a split group listing the same
// subject first), a later lesson of the same hours of that option takes the place instead.
namespace quintaro::fet {

struct OptionBlock {
    QString whole; // GRUPOST.ABREV of the whole group
    std::vector<size_t> lessons; // indexes into SchoolTables::lessons, one per option
};

struct OptionBlocks {
    std::vector<OptionBlock> blocks;
    // One Spanish line per block left out because no order of its options' lessons keeps a
    // teacher out of two of them at once.
    QStringList notBlocked;
};

OptionBlocks optionBlocks(const tables::SchoolTables& school, const OriginalNames& names);

// "sesión 101 (Inglés, 1º ESO A · Grupo 1, Ana Pérez)": a lesson by its id and its names.
QString lessonByName(const tables::SchoolTables& school, const OriginalNames& names, size_t lesson);

} // namespace quintaro::fet
