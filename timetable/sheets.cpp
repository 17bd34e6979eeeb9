/*
 * Builds the Sheet values that both renderers draw, so every output agrees. A grid becomes one
 * sheet with a column per day, and the cover data become one sheet per day. Page headings,
 * anchors, subject colours and the legend are also made here. gridSheet and coverSheets push a row
 * label and its cells vector together, keeping rows and cells the same length. subjectColour is
 * called for every lesson block, so equal subjects share a fill across grids.
 */
#include "timetable/sheets.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace quintaro::timetable {

namespace {
QString kindWord(Grid::Kind kind)
{
    // Any kind other than Group or Teacher gives "aula".
    return kind == Grid::Kind::Group ? QStringLiteral("grupo") : kind == Grid::Kind::Teacher ? QStringLiteral("profesor")
                                                                                            : QStringLiteral("aula");
}
} // namespace

QString subjectColour(const QString& subject)
{
    // FNV-1a over the name: the same colour in every run (Qt's own hash is seeded per process).
    quint32 hash = 2166136261u;
    // The hash runs over UTF-16 code units, one step each.
    for (const QChar c : subject) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    // Hue from the hash, light and soft: HSL (h, 60 %, 87 %) in RGB.
    const double h = double(hash % 360) / 60.0, s = 0.6, l = 0.87;
    const double chroma = (1 - std::abs(2 * l - 1)) * s, x = chroma * (1 - std::abs(std::fmod(h, 2.0) - 1));
    const double m = l - chroma / 2;
    const int sector = int(h);
    // In sector 3, r is 0, g is x (≈ 0.104) and b is chroma. After adding m, this gives #cae4f2
    // for the example above.
    const double r = sector == 0 || sector == 5 ? chroma : sector == 1 || sector == 4 ? x : 0;
    const double g = sector == 1 || sector == 2 ? chroma : sector == 0 || sector == 3 ? x : 0;
    const double b = sector == 3 || sector == 4 ? chroma : sector == 2 || sector == 5 ? x : 0;
    // Each channel is scaled to 0–255, rounded, and written as two lowercase hex digits padded
    // with 0.
    const auto byte = [m](double v) { return qRound((v + m) * 255); };
    return QStringLiteral("#%1%2%3")
        .arg(byte(r), 2, 16, QLatin1Char('0'))
        .arg(byte(g), 2, 16, QLatin1Char('0'))
        .arg(byte(b), 2, 16, QLatin1Char('0'));
}

PageHeading pageHeading(const QString& school)
{
    PageHeading heading{school, QDate::currentDate()};
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    // Only a value that parses as a whole number replaces today's local date, and its seconds are
    // read as a UTC date.
    if (ok)
        heading.made = QDateTime::fromSecsSinceEpoch(epoch, QTimeZone::utc()).date();
    return heading;
}

QString legendText()
{
    return QStringLiteral("Amarillo, «hueco»: hora libre entre clases · Borde rojo: en dos sitios a la vez · Barra "
                          "naranja: sesión con más o menos horas de las pedidas · Gris: recreo o tramo no lectivo · "
                          "Cada materia con su color");
}

// The anchor counts from 1, so grid 0 of the groups gives "grupo-1".
QString gridAnchor(Grid::Kind kind, size_t number) { return QStringLiteral("%1-%2").arg(kindWord(kind)).arg(number + 1); }

Sheet gridSheet(const Grid& grid, const QStringList& days, size_t number)
{
    Sheet sheet;
    sheet.anchor = gridAnchor(grid.kind, number);
    sheet.title = grid.title;
    // Room grids get no figures line.
    if (grid.kind != Grid::Kind::Room)
        sheet.figures = figuresLine(weekFigures(grid), days);
    sheet.columns = days;
    sheet.rowsHeading = QStringLiteral("Hora");
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        const PeriodRow& row = grid.rows[r];
        sheet.rows.push_back({rowLabel(row), QStringLiteral("%1–%2").arg(row.from, row.to)});
        // There is always one cell per day heading. Grid days beyond the headings are left out,
        // and missing ones stay as blank cells.
        std::vector<SheetCell> cells(size_t(days.size()));
        for (size_t d = 0; d < grid.cells[r].size() && d < cells.size(); ++d) {
            SheetCell& cell = cells[d];
            cell.shaded = !row.teaching;
            // gaps is checked for size, so a grid that never went through markGridGaps shows no
            // gaps.
            cell.gap = r < grid.gaps.size() && d < grid.gaps[r].size() && grid.gaps[r][d];
            for (const Entry& e : grid.cells[r][d])
                cell.blocks.push_back({e.subject, e.other, e.room, subjectColour(e.baseSubject), e.clash, e.wrongHours});
        }
        sheet.cells.push_back(std::move(cells));
    }
    sheet.notes = grid.problems;
    return sheet;
}

std::vector<Sheet> coverSheets(const Timetable& timetable)
{
    std::vector<Sheet> sheets;
    // Only a whole school's timetable has a staff to cover with (not one teacher's grid alone).
    if (timetable.grids.count(Grid::Kind::Teacher) < 2)
        return sheets;
    for (const CoverDay& day : coverSheet(timetable)) {
        Sheet sheet;
        // Anchors follow the days' order: the first day gives "guardias-1".
        sheet.anchor = QStringLiteral("guardias-%1").arg(sheets.size() + 1);
        sheet.title = QStringLiteral("Guardias y profesores libres: %1").arg(day.day);
        sheet.figures = QStringLiteral("Para cubrir una ausencia: quién está en el centro sin clase (entre su primera y "
                                       "su última hora del día) y quién está de guardia, en cada tramo.");
        sheet.columns = QStringList{QStringLiteral("Libres en el centro"), QStringLiteral("De guardia")};
        sheet.rowsHeading = QStringLiteral("Hora");
        for (const CoverPeriod& period : day.periods) {
            sheet.rows.push_back({rowLabel(period.row), QStringLiteral("%1–%2").arg(period.row.from, period.row.to)});
            std::vector<SheetCell> cells(2);
            cells[0].shaded = cells[1].shaded = !period.row.teaching;
            // An empty list leaves the cell with no block, rather than a block of empty text.
            if (!period.free.isEmpty())
                cells[0].blocks.push_back({{}, period.free.join(QStringLiteral(", ")), {}, {}, false, false});
            if (!period.onDuty.isEmpty())
                cells[1].blocks.push_back({{}, period.onDuty.join(QStringLiteral(", ")), {}, {}, false, false});
            sheet.cells.push_back(std::move(cells));
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

} // namespace quintaro::timetable
