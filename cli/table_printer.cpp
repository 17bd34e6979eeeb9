/*
 * Prints a dBase table either as CSV (a header of field names, then one row per record) or as a
 * readable listing: the fields with type, length and decimals, then an aligned grid. All records
 * are read into memory first, because each column's width needs every row.
 */
#include "cli/table_printer.h"

#include "platform/text.h"

#include <algorithm>
#include <vector>

namespace quintaro {

using text::csvRow;

void printTable(DbfTable& table, QTextStream& out, bool csv)
{
    const auto& fields = table.fields();
    std::vector<QStringList> rows;
    for (table.first(); !table.eof(); table.next()) {
        QStringList row;
        for (size_t f = 0; f < fields.size(); ++f)
            row << table.text(int(f));
        rows.push_back(row);
    }

    QStringList names;
    for (const auto& field : fields)
        names << field.name;

    if (csv) {
        out << csvRow(names) << '\n';
        for (const QStringList& row : rows)
            out << csvRow(row) << '\n';
        out.flush();
        return;
    }

    out << "Tabla " << table.tableName() << ": " << fields.size() << " campos, " << rows.size() << " filas" << '\n';
    for (const auto& field : fields)
        out << "  " << field.name.leftJustified(11) << ' ' << field.type << ' ' << field.length
            << (field.decimals ? QStringLiteral(",%1").arg(field.decimals) : QString()) << '\n';
    out << '\n';
    std::vector<qsizetype> widths;
    for (size_t f = 0; f < fields.size(); ++f) {
        // A column is as wide as its longest cell or its name, whichever is wider.
        qsizetype w = names.at(qsizetype(f)).size();
        for (const QStringList& row : rows)
            w = std::max(w, row.at(qsizetype(f)).size());
        widths.push_back(w);
    }
    const auto printRow = [&](const QStringList& cells) {
        QStringList padded;
        for (size_t f = 0; f < fields.size(); ++f)
            padded << cells.at(qsizetype(f)).leftJustified(widths[f]);
        QString line = padded.join(QStringLiteral(" | "));
        // With widths 4 and 3, cells "ab" and "x" join as "ab   | x  ", and the trailing spaces
        // are chopped to give "ab   | x".
        while (line.endsWith(u' '))
            line.chop(1);
        out << line << '\n';
    };
    printRow(names);
    for (const QStringList& row : rows)
        printRow(row);
    out.flush();
}

} // namespace quintaro
