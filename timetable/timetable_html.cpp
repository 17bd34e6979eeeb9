/*
 * Turns a timetable into one HTML page and writes it to a device piece by piece as it is built.
 * The page head, a count of marked problems and an index of links are built first. Then each
 * grid's sheet and each summary sheet, handed over in order by SheetsAhead, goes through
 * sheetHtml, whose cells go through blockHtml and use the class names that timetableStyle styles.
 * After a failed write nothing more is written, and writeTimetableHtml returns false.
 * timetableHtml runs the same writer over an in-memory buffer.
 */
#include "timetable/timetable_html.h"

#include "timetable/overview.h"
#include "timetable/sheets.h"
#include "timetable/sheets_ahead.h"

#include <QBuffer>
#include <QSet>

namespace quintaro::timetable {

namespace {
// Every piece of document text passes through this before it enters the markup, so names holding
// <, > or & show as written.
QString e(const QString& s) { return s.toHtmlEscaped(); }

// One lesson block becomes a div of class "sesion", plus "choque" for a clash and "horas" for
// wrong hours, with its bold, plain and italic lines joined by <br>.
QString blockHtml(const SheetBlock& block)
{
    QString classes = QStringLiteral("sesion");
    if (block.clash)
        classes += QStringLiteral(" choque");
    if (block.wrongHours)
        classes += QStringLiteral(" horas");
    QStringList lines;
    if (!block.bold.isEmpty())
        lines << QStringLiteral("<b>%1</b>").arg(e(block.bold));
    if (!block.plain.isEmpty() || !block.bold.isEmpty())
        lines << e(block.plain);
    if (!block.italic.isEmpty())
        lines << QStringLiteral("<i>%1</i>").arg(e(block.italic));
    // The subject's colour, as an attribute where the style sheet is not read (Qt's rich text).
    const QString colour = block.fill.isEmpty() ? QString() : QStringLiteral(" style=\"background-color: %1\"").arg(block.fill);
    return QStringLiteral("<div class=\"%1\"%2>%3</div>").arg(classes, colour, lines.join(QStringLiteral("<br>")));
}
} // namespace

// The class names must match those written by blockHtml, sheetHtml and writeTimetableHtml: recreo
// for shaded cells, hueco for gaps, rejilla to start each grid on a new printed page, indice to
// set the index in three columns.
QString timetableStyle()
{
    return QStringLiteral(
        "body { font-family: 'Liberation Sans', Arial, sans-serif; font-size: 10pt; margin: 1.5em; }\n"
        "h1 { font-size: 16pt; } h2 { font-size: 13pt; margin-top: 0; }\n"
        "table.horario { border-collapse: collapse; width: 100%; table-layout: fixed; }\n"
        "table.horario th, table.horario td { border: 1px solid #666; padding: 3px; vertical-align: top; }\n"
        "table.horario th { background: #e8e8f0; }\n"
        "td.recreo { background: #f2f2f2; }\n"
        "td.hueco { background: #fff6cc; color: #8a6d00; font-style: italic; }\n"
        "div.sesion { margin-bottom: 2px; }\n"
        "div.choque { background: #f8c8c8; border: 2px solid #b00000; }\n"
        "div.horas { border-left: 4px solid #d08000; padding-left: 2px; }\n"
        "ul.problemas { color: #900000; }\n"
        "div.rejilla { page-break-before: always; break-before: page; }\n"
        "div.indice ul { columns: 3; }\n"
        "p.clave { font-size: 8pt; }\n"
        "p.cifras { margin: 0 0 0.5em 0; } p.leyenda, p.origen { font-size: 8pt; color: #444; }\n");
}

QString sheetHtml(const Sheet& sheet)
{
    // The table's attributes draw its lines where the style sheet is not understood (Qt's PDF).
    QString html = QStringLiteral("<h2>%1</h2>\n").arg(e(sheet.title));
    if (!sheet.figures.isEmpty())
        html += QStringLiteral("<p class=\"cifras\">%1</p>\n").arg(e(sheet.figures));
    html += QStringLiteral("<table class=\"horario\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">\n"
                           "<tr><th>%1</th>")
                .arg(e(sheet.rowsHeading));
    for (const QString& column : sheet.columns)
        html += QStringLiteral("<th>%1</th>").arg(e(column));
    html += QStringLiteral("</tr>\n");
    // sheet.cells is read at every index of sheet.rows, so it needs at least as many rows; each
    // row then gives one td per cell, whatever the number of columns.
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        // The row heading holds the label, with the times under it.
        html += QStringLiteral("<tr><th>%1<br>%2</th>").arg(e(sheet.rows[r].first), e(sheet.rows[r].second));
        for (const SheetCell& cell : sheet.cells[r]) {
            // A shaded cell takes its class even if it is also a gap; a gap cell gets the word
            // "hueco" ahead of any blocks it holds.
            html += cell.shaded ? QStringLiteral("<td class=\"recreo\">")
                  : cell.gap    ? QStringLiteral("<td class=\"hueco\" bgcolor=\"#fff6cc\">hueco")
                                : QStringLiteral("<td>");
            for (const SheetBlock& block : cell.blocks)
                html += blockHtml(block);
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n");
    if (!sheet.key.isEmpty())
        html += QStringLiteral("<p class=\"clave\">%1</p>\n").arg(e(sheet.key));
    if (!sheet.notes.isEmpty()) {
        html += QStringLiteral("<ul class=\"problemas\">");
        for (const QString& p : sheet.notes)
            html += QStringLiteral("<li>%1</li>").arg(e(p));
        html += QStringLiteral("</ul>\n");
    }
    return html;
}

// A grid shown alone is passed to gridSheet with 0 as its index.
QString gridHtml(const Grid& grid, const QStringList& days) { return sheetHtml(gridSheet(grid, days, 0)); }

bool writeTimetableHtml(QIODevice& device, const Timetable& timetable, const PageHeading& heading)
{
    // Written as it is made, a grid at a time: a district's page is hundreds of megabytes.
    bool written = true;
    // Once a write fails, `written` stays false and the short-circuit skips every later
    // device.write, so nothing follows the failed piece.
    const auto write = [&](const QString& part) {
        const QByteArray bytes = part.toUtf8();
        written = written && device.write(bytes) == bytes.size();
    };
    // The school names the page when given; otherwise the document does, and the document is then
    // left out of the "origen" line so it is not said twice.
    const QString whose = heading.school.isEmpty() ? timetable.document : heading.school;
    write(QStringLiteral("<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>Horario de %1</title>\n<style>\n%2</style>\n</head>\n<body>\n"
                                  "<h1>Horario de %1</h1>\n<p class=\"origen\">%3hecho el %4</p>\n"
                                  "<p class=\"leyenda\">%5</p>\n")
                       .arg(e(whose), timetableStyle(),
                            heading.school.isEmpty() ? QString() : e(timetable.document) + QStringLiteral(" · "),
                            heading.made.toString(QStringLiteral("dd/MM/yyyy")), e(legendText())));
    // What the grids shown mark, counted from them (a filtered view counts only its own).
    QSet<QString> wrongHours, clashCells, inBreaks;
    for (const Grid& grid : timetable.grids) // made one at a time
        for (size_t r = 0; r < grid.rows.size(); ++r)
            for (size_t d = 0; d < grid.cells[r].size(); ++d)
                for (const Entry& entry : grid.cells[r][d]) {
                    // Wrong hours are counted by lesson, so a lesson marked in both its group's
                    // grid and its teacher's grid counts once.
                    if (entry.wrongHours)
                        wrongHours.insert(entry.lesson);
                    // Clashes are counted by grid title, row and day, so two clashing entries in
                    // one cell count as one.
                    if (entry.clash)
                        clashCells.insert(QStringLiteral("%1/%2/%3").arg(grid.title).arg(r).arg(d));
                    if (entry.inBreak) // one hour, however many grids show it
                        inBreaks.insert(QStringLiteral("%1/%2/%3/%4").arg(entry.lesson, grid.rows[r].frame).arg(grid.rows[r].index).arg(d));
                }
    QString html;
    // The warning paragraph appears only when at least one of the three counts is above zero.
    if (!wrongHours.isEmpty() || !clashCells.isEmpty() || !inBreaks.isEmpty())
        html += QStringLiteral("<p class=\"aviso\">Sesiones con más o menos horas de las pedidas: %1; horas en que "
                               "alguien está en dos sitios a la vez: %2; clases en recreos: %3. Están marcados en sus "
                               "rejillas.</p>\n")
                    .arg(wrongHours.size())
                    .arg(clashCells.size())
                    .arg(inBreaks.size());
    // The index lists group grids, then teacher grids, then room grids, each list in the grids'
    // order in the document.
    const struct {
        Grid::Kind kind;
        const char* heading;
    } parts[] = {{Grid::Kind::Group, "Grupos"}, {Grid::Kind::Teacher, "Profesores"}, {Grid::Kind::Room, "Aulas"}};
    html += QStringLiteral("<div class=\"indice\">\n");
    for (const auto& part : parts) {
        html += QStringLiteral("<h3>%1</h3>\n<ul>\n").arg(QString::fromUtf8(part.heading));
        bool any = false;
        for (size_t n = 0; n < timetable.grids.size(); ++n)
            if (const GridList::Head& head = timetable.grids.head(n); head.kind == part.kind) {
                any = true;
                // Each link targets gridAnchor(kind, n); the grid's div below takes its id from
                // the sheet that gridSheet makes with the same n.
                html += QStringLiteral("<li><a href=\"#%1\">%2</a></li>\n").arg(gridAnchor(head.kind, n), e(head.label));
            }
        // A kind with no grids still gets a line under its heading; for rooms, the line says that
        // lessons go to their group's room.
        if (!any)
            html += part.kind == Grid::Kind::Room
                        ? QStringLiteral("<li>Ninguna aula con nombre: cada hora va al aula de su grupo.</li>\n")
                        : QStringLiteral("<li>Ninguno.</li>\n");
        html += QStringLiteral("</ul>\n");
    }
    // Summary sheets follow all grids, both in the index and in the body, each under its own
    // anchor.
    const SummarySheets summary(timetable);
    if (!summary.empty()) {
        html += QStringLiteral("<h3>Cuadrantes y guardias</h3>\n<ul>\n");
        for (size_t k = 0; k < summary.size(); ++k)
            html += QStringLiteral("<li><a href=\"#%1\">%2</a></li>\n").arg(summary.anchor(k), e(summary.title(k)));
        html += QStringLiteral("</ul>\n");
    }
    html += QStringLiteral("</div>\n");
    write(html);
    // Every grid, then every sheet after them, made on a second thread while this one writes.
    const size_t grids = timetable.grids.size();
    // Sheet n is grid n while n is below the grid count, and summary[n - grids] after that; for
    // example, with 30 grids and 5 summary sheets, n = 32 is summary[2].
    SheetsAhead ahead(grids + summary.size(), [&](size_t n) {
        return n < grids ? gridSheet(timetable.grids[n], timetable.days, n) : summary[n - grids];
    });
    // The loop stops at the first failed write, so no further sheets are asked of SheetsAhead.
    for (size_t n = 0; n < grids + summary.size() && written; ++n) {
        const Sheet sheet = ahead.next();
        write(QStringLiteral("<div class=\"rejilla\" id=\"%1\">\n%2</div>\n").arg(sheet.anchor, sheetHtml(sheet)));
    }
    write(QStringLiteral("</body>\n</html>\n"));
    return written;
}

QString timetableHtml(const Timetable& timetable, const PageHeading& heading)
{
    // The page is built in a buffer and decoded back from UTF-8; a write error is not reported
    // from here.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeTimetableHtml(buffer, timetable, heading);
    return QString::fromUtf8(buffer.data());
}

} // namespace quintaro::timetable
