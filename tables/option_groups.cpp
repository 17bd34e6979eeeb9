/*
 * Finds option groups by name. A map from trimmed group name to code is built first; then each
 * name is split at the separator, and its left part is looked up as the whole group.
 * optionGroupsOf inverts that map, and optionGroupsInTables feeds it from the GRUPOST table.
 */
#include "tables/option_groups.h"

#include "platform/dbf_table.h"
#include "platform/error.h"
#include "tables/table_schemas.h"

namespace quintaro::tables {

QHash<QString, QString> wholeGroupOfOption(const std::vector<GroupRow>& groups)
{
    // When two groups share a trimmed name, the first one's code is kept, and blank names never
    // become whole groups.
    QHash<QString, QString> codeOfName;
    for (const GroupRow& g : groups)
        if (!g.name.trimmed().isEmpty() && !codeOfName.contains(g.name.trimmed()))
            codeOfName.insert(g.name.trimmed(), g.code);
    QHash<QString, QString> whole;
    for (const GroupRow& g : groups) {
        const QString name = g.name.trimmed();
        const qsizetype cut = name.indexOf(kOptionSeparator);
        // Skips names without the separator (cut -1), names starting with it (cut 0) and names
        // ending with it. For "1º ESO A · Francés", cut is 8 and the whole name is "1º ESO A".
        if (cut <= 0 || cut + kOptionSeparator.size() >= name.size())
            continue;
        if (const auto it = codeOfName.constFind(name.left(cut).trimmed()); it != codeOfName.cend() && *it != g.code)
            whole.insert(g.code, *it);
    }
    return whole;
}

QHash<QString, QStringList> optionGroupsOf(const std::vector<GroupRow>& groups)
{
    const QHash<QString, QString> wholeOf = wholeGroupOfOption(groups);
    QHash<QString, QStringList> options;
    for (const GroupRow& g : groups)
        if (const auto whole = wholeOf.constFind(g.code); whole != wholeOf.cend())
            options[*whole] << g.code;
    return options;
}

QHash<QString, QStringList> optionGroupsInTables(const WorkDir& dir)
{
    static const Grupost G;
    std::vector<GroupRow> groups;
    try {
        DbfTable table(dir.tablePath(G.name()), DbfTable::Access::Shared);
        const int code = table.fieldIndex(G.nameOf(G.ABREV)), name = table.fieldIndex(G.nameOf(G.DESCRIP));
        for (table.first(); !table.eof(); table.next())
            groups.push_back({table.text(code), {}, {}, {}, table.text(name), {}});
    } catch (const RunError&) {
        return {};
    }
    return optionGroupsOf(groups);
}

} // namespace quintaro::tables
