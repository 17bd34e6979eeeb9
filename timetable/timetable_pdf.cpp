/*
 * Draws a timetable as landscape A4 pages, one per grid and then one per summary sheet, and writes
 * them as a PDF. paintTimetable sets the page layout, takes each sheet in order from SheetsAhead,
 * and has one SheetPainter draw it. SheetPainter lays out each page around its table, placing the
 * heading at the top and the legend, key and notes from the bottom up. It picks the table's text
 * size by searching for the largest size at which every cell fits. It keeps fonts, metrics, word
 * widths and wrapped heights across pages, because the same names recur. writeTimetablePdf points
 * a QPdfWriter at a device, and timetablePdf gathers that output in memory.
 */
#include "timetable/timetable_pdf.h"

#include "timetable/overview.h"
#include "timetable/sheets.h"
#include "timetable/sheets_ahead.h"

#include <QBuffer>
#include <QFileDevice>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QStringTokenizer>

#include <algorithm>

namespace quintaro::timetable {

namespace {
// These bound textSize's search: 12 − 4 = 8 points in quarter-point steps gives steps 0 to 32.
constexpr double kLargestText = 12.0, kSmallestText = 4.0; // points, for the cells

// The style hint lets font matching fall back to another sans-serif face when this family is
// missing.
QFont makeFont(double points, bool bold, bool italic)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Draws one sheet's pages' parts on a device, in device pixels.
class SheetPainter {
public:
    // The painter keeps references only, so the painter and device must outlive it; metrics are
    // taken against the device, so every length is in the device's pixels.
    SheetPainter(QPainter& painter, QPaintDevice& device) : m_painter(painter), m_device(device) { }

    // Text wrapped at words in `width`: its height, or -1 when a word alone is wider. Measured
    // once for each text, font and width: the same names come back in every grid.
    double wrappedHeight(const QString& text, const QFont& f, double width)
    {
        if (text.isEmpty())
            return 0;
        const int style = styleOf(f);
        // The width is rounded to whole pixels in the key, so widths that differ by under half a
        // pixel share one answer.
        const TextKey key{text, style, qRound(width)};
        if (const auto it = m_heights.constFind(key); it != m_heights.cend())
            return *it;
        if (m_heights.size() > kMostRemembered)
            m_heights.clear(); // bounded, however many names a district has
        double height = -1;
        bool wordsFit = true;
        // A word wider than the width on its own makes the answer -1, and that answer is cached
        // like any height.
        for (const QStringView word : QStringTokenizer(text, u' ', Qt::SkipEmptyParts))
            if (wordWidth(word, f, style) > width) {
                wordsFit = false;
                break;
            }
        if (wordsFit)
            height = metricsOf(f).boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height();
        m_heights.insert(key, height);
        return height;
    }

    // The cells' font at `points`, made once for each size and style a district's sheets use.
    QFont font(double points, bool bold = false, bool italic = false)
    {
        // This uses the same packing as styleOf: thousandths of a point times 4, plus 2 for bold
        // and 1 for italic; for example, 9.25 points bold gives 9250·4 + 2 = 37002.
        const int key = qRound(points * 1000) * 4 + int(bold) * 2 + int(italic);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts.insert(key, makeFont(points, bold, italic));
        return *it;
    }

    // One word's width in `f` (whose styleOf is `style`): names come back in every grid.
    double wordWidth(QStringView word, const QFont& f, int style)
    {
        // The width is 0 in the key, since one word's advance does not depend on the wrap width.
        const TextKey key{word.toString(), style, 0};
        if (const auto it = m_widths.constFind(key); it != m_widths.cend())
            return *it;
        if (m_widths.size() > kMostRemembered)
            m_widths.clear();
        const double width = metricsOf(f).horizontalAdvance(key.text);
        m_widths.insert(key, width);
        return width;
    }

    const QFontMetricsF& metricsOf(const QFont& f)
    {
        // Metrics are keyed by style alone; every font here comes from makeFont with the same
        // family.
        const int style = styleOf(f);
        auto it = m_metrics.find(style);
        if (it == m_metrics.end())
            it = m_metrics.insert(style, QFontMetricsF(f, &m_device));
        return *it;
    }

    // The height a cell's blocks take at `points`, or -1 when a word does not fit its width.
    double cellHeight(const SheetCell& cell, double points, double width)
    {
        // A gap with no blocks measures the word "hueco" that drawCell writes there.
        double total = cell.gap && cell.blocks.empty() ? wrappedHeight(QStringLiteral("hueco"), font(points), width) : 0;
        for (const SheetBlock& b : cell.blocks) {
            // Each block adds its bold, plain and italic lines in that order, an empty line adding
            // 0; any -1 ends the measure at once.
            for (const auto& [text, f] : {std::pair{b.bold, font(points, true)}, std::pair{b.plain, font(points)},
                                          std::pair{b.italic, font(points, false, true)}}) {
                const double h = wrappedHeight(text, f, width);
                if (h < 0)
                    return -1;
                total += h;
            }
            // After each block comes a space of 0.3 of the text size, the same step drawCell takes
            // between blocks.
            total += points * pointPixels() * 0.3;
        }
        return total;
    }

    // This gives device pixels per point; at the PDF writer's 300 dpi, that is 300 / 72 ≈ 4.17.
    double pointPixels() const { return m_device.logicalDpiY() / 72.0; }

    // The largest text (in points) at which every cell fits its place.
    double textSize(const Sheet& sheet, double cellWidth, double rowHeight, double labelWidth)
    {
        // Padding on both sides comes off each width and height, as drawCell and drawTable leave
        // it.
        const double pad = 2 * padding();
        const auto fits = [&](double points) {
            // The row labels must fit the label column too, with the times at 0.85 of the size;
            // only their words are checked, not their height.
            for (const auto& [label, times] : sheet.rows)
                if (wrappedHeight(label, font(points, true), labelWidth - pad) < 0
                    || wrappedHeight(times, font(points * 0.85), labelWidth - pad) < 0)
                    return false;
            for (const auto& row : sheet.cells)
                for (const SheetCell& cell : row) {
                    const double h = cellHeight(cell, points, cellWidth - pad);
                    // A cell fails when a word is wider than its column or when its blocks are
                    // taller than the row.
                    if (h < 0 || h > rowHeight - pad)
                        return false;
                }
            return true;
        };
        // Halving over steps of a quarter point, after trying the last sheet's answer and the step
        // above it: grids of one kind mostly share their size, found then in two tries.
        const auto size = [](int step) { return kSmallestText + step / 4.0; };
        // Step 0 is 4 points and step 32 is 12 points.
        int low = 0, high = int((kLargestText - kSmallestText) * 4);
        // For example, if the last answer was step 20 (9 points) and it fits while step 21 (9.25)
        // fails, 9 points is returned after those two tries.
        if (m_lastStep >= 0) {
            if (fits(size(m_lastStep))) {
                low = m_lastStep;
                if (low == high || !fits(size(low + 1)))
                    return size(low);
                // Step low + 1 is known to fit, so the search starts from it, with the steps above
                // still open.
                low = low + 1;
            } else {
                // The last answer fails, so only smaller steps remain; at step 0, high becomes -1,
                // the loop is skipped, and the smallest size is returned anyway.
                high = m_lastStep - 1;
            }
        } else if (fits(kLargestText)) {
            m_lastStep = high;
            return kLargestText;
        }
        while (low < high) {
            // Rounding mid up keeps the loop finite: either low rises to mid, which is above it,
            // or high drops below mid.
            const int mid = (low + high + 1) / 2;
            if (fits(size(mid)))
                low = mid;
            else
                high = mid - 1;
        }
        // low is the largest step found to fit, or 0 when none fits.
        m_lastStep = low;
        return size(low);
    }

    // This leaves 1.5 points between a cell's edge and its text.
    double padding() const { return 1.5 * pointPixels(); }

    // Writes `text` in `rect` from its top, wrapped at words; returns the height used.
    double write(const QRectF& rect, const QString& text, const QFont& f, Qt::Alignment align = Qt::AlignLeft)
    {
        // Empty text draws nothing, takes no height and leaves the painter's font unchanged.
        if (text.isEmpty())
            return 0;
        m_painter.setFont(f);
        QRectF used;
        // drawText reports the rectangle it filled, and that rectangle's height tells the caller
        // where the next line starts.
        m_painter.drawText(rect, int(align | Qt::AlignTop | Qt::TextWordWrap), text, &used);
        return used.height();
    }

    void drawCell(const QRectF& rect, const SheetCell& cell, double points)
    {
        const double pad = padding();
        // Fills go first and in this order, so a lesson's colour covers the shaded or gap fill
        // beneath it.
        if (cell.shaded)
            m_painter.fillRect(rect, QColor(0xee, 0xee, 0xee));
        if (cell.gap)
            m_painter.fillRect(rect, QColor(0xff, 0xf6, 0xcc));
        // One lesson colours its whole cell; several, each its own band.
        const bool whole = cell.blocks.size() == 1;
        if (whole && !cell.blocks.front().fill.isEmpty())
            m_painter.fillRect(rect, QColor(cell.blocks.front().fill));
        double y = rect.top() + pad;
        const double width = rect.width() - 2 * pad;
        // An empty gap cell shows "hueco" in italics.
        if (cell.gap && cell.blocks.empty())
            write(QRectF(rect.left() + pad, y, width, rect.bottom() - y), QStringLiteral("hueco"), font(points, false, true));
        for (const SheetBlock& b : cell.blocks) {
            // The block is measured alone to size its band, and the size includes the 0.3 spacing
            // after it.
            const double height = cellHeight(SheetCell{{b}, false, false}, points, width);
            // The band reaches half a pad beyond the text at the left, right and top.
            const QRectF area(rect.left() + pad / 2, y - pad / 2, rect.width() - pad, height + pad / 2);
            if (!b.fill.isEmpty() && !whole)
                m_painter.fillRect(area, QColor(b.fill));
            // Wrong hours are marked with an orange stripe, one pad wide, down the band's left
            // edge.
            if (b.wrongHours)
                m_painter.fillRect(QRectF(area.left(), area.top(), pad, area.height()), QColor(0xd0, 0x80, 0x00));
            if (b.clash) {
                m_painter.save();
                // A clash is marked with a dark red frame 1.25 points thick around the band.
                m_painter.setPen(QPen(QColor(0xb0, 0, 0), 2.5 * pointPixels() / 2));
                m_painter.drawRect(area);
                m_painter.restore();
            }
            // Each line starts where the last one ended; the 1e9 height gives the wrap no bottom.
            y += write(QRectF(rect.left() + pad, y, width, 1e9), b.bold, font(points, true));
            y += write(QRectF(rect.left() + pad, y, width, 1e9), b.plain, font(points));
            y += write(QRectF(rect.left() + pad, y, width, 1e9), b.italic, font(points, false, true));
            y += points * pointPixels() * 0.3;
        }
    }

    // The table in `area`: a header row, then the rows sharing the rest of the height.
    void drawTable(const QRectF& area, const Sheet& sheet)
    {
        // The label column takes a tenth of the width and the days share the rest equally, with at
        // least one column counted so an empty sheet does not divide by zero.
        const double labelWidth = area.width() * 0.1;
        const double columns = std::max<double>(1, sheet.columns.size());
        const double cellWidth = (area.width() - labelWidth) / columns;
        // The header row is 22 points tall (2.2 × 10), which is about 92 pixels at 300 dpi.
        const double headerHeight = 2.2 * 10 * pointPixels();
        const double rowHeight = (area.height() - headerHeight) / std::max<double>(1, double(sheet.rows.size()));
        const double points = textSize(sheet, cellWidth, rowHeight, labelWidth);
        const double pad = padding();
        QPen line(QColor(0x66, 0x66, 0x66), 0.5 * pointPixels());
        // Header.
        m_painter.fillRect(QRectF(area.left(), area.top(), area.width(), headerHeight), QColor(0xe8, 0xe8, 0xf0));
        // The headings as large as the cells' text allows (never above 10 points), on one line.
        double headingPoints = std::min(10.0, points + 1);
        // All headings share one size: it only shrinks, by half points, while the current heading
        // is too wide, so it ends up fitting the widest heading unless it reaches the smallest
        // text first.
        for (const QString& heading : sheet.columns)
            while (headingPoints > kSmallestText
                   && metricsOf(font(headingPoints, true)).horizontalAdvance(heading) > cellWidth - 2 * pad)
                headingPoints -= 0.5;
        write(QRectF(area.left() + pad, area.top() + pad, labelWidth - 2 * pad, headerHeight), sheet.rowsHeading,
              font(headingPoints, true));
        for (qsizetype c = 0; c < sheet.columns.size(); ++c)
            write(QRectF(area.left() + labelWidth + c * cellWidth + pad, area.top() + pad, cellWidth - 2 * pad, headerHeight),
                  sheet.columns.at(c), font(headingPoints, true), Qt::AlignHCenter);
        // Rows.
        for (size_t r = 0; r < sheet.rows.size(); ++r) {
            // Row r starts r row heights below the header.
            const double top = area.top() + headerHeight + double(r) * rowHeight;
            const auto& [label, times] = sheet.rows[r];
            const double used = write(QRectF(area.left() + pad, top + pad, labelWidth - 2 * pad, rowHeight), label,
                                      font(points, true));
            // The times go right under however many lines the label took.
            write(QRectF(area.left() + pad, top + pad + used, labelWidth - 2 * pad, rowHeight), times, font(points * 0.85));
            for (size_t c = 0; c < sheet.cells[r].size(); ++c)
                drawCell(QRectF(area.left() + labelWidth + double(c) * cellWidth, top, cellWidth, rowHeight),
                         sheet.cells[r][c], points);
        }
        // Lines over the fills.
        m_painter.save();
        m_painter.setPen(line);
        m_painter.setBrush(Qt::NoBrush);
        // These are the horizontal lines under the header and under each row; the line along the
        // header's top is drawn next.
        for (size_t r = 0; r <= sheet.rows.size(); ++r) {
            const double y = area.top() + headerHeight + double(r) * rowHeight;
            m_painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
        m_painter.drawLine(QPointF(area.left(), area.top()), QPointF(area.right(), area.top()));
        // These are the vertical lines at each column's left edge, plus one past the last column
        // at the table's right; the table's outer left edge is drawn after them.
        for (qsizetype c = 0; c <= sheet.columns.size(); ++c) {
            const double x = area.left() + labelWidth + double(c) * cellWidth;
            m_painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
        m_painter.drawLine(QPointF(area.left(), area.top()), QPointF(area.left(), area.bottom()));
        m_painter.restore();
    }

    // One page: heading, title, figures, the table, notes and legend.
    void drawPage(const QRectF& page, const Sheet& sheet, const QString& left, const QString& right)
    {
        // The left heading takes the left half, while the right heading is right-aligned from 40%
        // of the width to the edge; only the left heading's height moves y down.
        double y = page.top();
        const double headingHeight = write(QRectF(page.left(), y, page.width() * 0.5, page.height()), left, font(8, true));
        write(QRectF(page.left() + page.width() * 0.4, y, page.width() * 0.6, page.height()), right, font(8),
              Qt::AlignRight);
        y += headingHeight + 4 * pointPixels();
        y += write(QRectF(page.left(), y, page.width(), page.height()), sheet.title, font(14, true));
        y += write(QRectF(page.left(), y, page.width(), page.height()), sheet.figures, font(9)) + 4 * pointPixels();
        // From the bottom: the legend, then what is wrong.
        const QString legend = legendText();
        const double legendHeight = wrappedHeight(legend, font(7), page.width());
        // A key or notes with a word wider than the page measures -1, which is taken as 0 here.
        const double keyHeight = std::max(0.0, wrappedHeight(sheet.key, font(7), page.width()));
        // All notes run together as one paragraph, separated by spaces.
        const QString notes = sheet.notes.join(u' ');
        const double notesHeight = std::max(0.0, wrappedHeight(notes, font(8), page.width()));
        // The legend sits at the very bottom, the key above it after a 2-point gap, and the notes
        // above that after a 3-point gap; each gap is left only when its text is present.
        double bottom = page.bottom() - legendHeight;
        write(QRectF(page.left(), bottom, page.width(), legendHeight + 1), legend, font(7));
        bottom -= keyHeight + (sheet.key.isEmpty() ? 0 : 2 * pointPixels());
        write(QRectF(page.left(), bottom, page.width(), keyHeight + 1), sheet.key, font(7));
        bottom -= notesHeight + (notes.isEmpty() ? 0 : 3 * pointPixels());
        m_painter.save();
        m_painter.setPen(QColor(0x90, 0, 0));
        write(QRectF(page.left(), bottom, page.width(), notesHeight + 1), notes, font(8));
        m_painter.restore();
        // The table fills what is left between the figures and the notes, less 3 points.
        drawTable(QRectF(page.left(), y, page.width(), bottom - 3 * pointPixels() - y), sheet);
    }

private:
    // A text measured in one font (size in thousandths of a point, bold, italic: styleOf) at one width.
    struct TextKey {
        QString text;
        int style = 0;
        int width = 0;
        friend bool operator==(const TextKey&, const TextKey&) = default;
        // The hash combines all three fields, matching the defaulted equality.
        friend size_t qHash(const TextKey& k, size_t seed = 0) { return qHashMulti(seed, k.text, k.style, k.width); }
    };
    // This packs thousandths of a point times 4, plus 2 for bold and 1 for italic, the same
    // packing that font() uses for its cache.
    static int styleOf(const QFont& f) { return qRound(f.pointSizeF() * 1000) * 4 + int(f.bold()) * 2 + int(f.italic()); }
    // When a cache holds more than this many entries, it is emptied whole rather than trimmed.
    static constexpr qsizetype kMostRemembered = 400000;

    QPainter& m_painter;
    QPaintDevice& m_device;
    QHash<TextKey, double> m_heights; // wrappedHeight's answers
    QHash<TextKey, double> m_widths; // wordWidth's answers
    QHash<int, QFontMetricsF> m_metrics; // by size and style
    QHash<int, QFont> m_fonts; // font's, by size and style
    int m_lastStep = -1; // textSize's last answer, in quarter points above the smallest
};
} // namespace

void paintTimetable(QPagedPaintDevice& device, const Timetable& timetable, const PageHeading& heading)
{
    // The pages are A4 landscape with 10 mm margins on every side.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    const SummarySheets summary(timetable);
    // This is the M of "página N de M": every grid plus every summary sheet.
    const int pages = int(timetable.grids.size() + summary.size());
    const QString left = heading.school.isEmpty() ? timetable.document : heading.school;
    const QString made = heading.made.toString(QStringLiteral("dd/MM/yyyy"));
    // The right heading of page N names the document when the school heads the left side, then
    // gives the date and "página N de M".
    const auto right = [&](int page) {
        return (heading.school.isEmpty() ? QString() : timetable.document + QStringLiteral(" · "))
             + QStringLiteral("hecho el %1 · página %2 de %3").arg(made).arg(page).arg(pages);
    };
    QPainter painter(&device);
    // The drawable area in device pixels, sized from the layout's paint rectangle at the device's
    // logical horizontal DPI.
    const QRectF page(QPointF(0, 0), device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    SheetPainter sheets(painter, device);
    // A page per sheet, made, drawn and let go: memory does not grow with the number of grids.
    int number = 0;
    const auto next = [&](const Sheet& sheet) {
        // A new page is started before every sheet but the first; number is raised first, so pages
        // count from 1.
        if (number++ > 0)
            device.newPage();
        sheets.drawPage(page, sheet, left, right(number));
    };
    const size_t grids = timetable.grids.size();
    // The order matches the HTML page: grids by index, then summary[n - grids].
    SheetsAhead ahead(size_t(pages), [&](size_t n) {
        return n < grids ? gridSheet(timetable.grids[n], timetable.days, n) : summary[n - grids];
    });
    for (int n = 0; n < pages; ++n)
        next(ahead.next());
    // Ending the painter finishes the last page.
    painter.end();
}

bool writeTimetablePdf(QIODevice& device, const Timetable& timetable, const PageHeading& heading)
{
    {
        // The writer lives in its own scope, so it is destroyed before the device's error state is
        // read.
        QPdfWriter writer(&device);
        // At 300 dots per inch, pointPixels gives 300/72 pixels per point, so a 10-point size is
        // about 42 pixels.
        writer.setResolution(300);
        writer.setTitle(
            QStringLiteral("Horario de %1").arg(heading.school.isEmpty() ? timetable.document : heading.school));
        writer.setCreator(QStringLiteral("Quintaro"));
        paintTimetable(writer, timetable, heading);
    }
    // Only file devices report an error here; any other device, such as a buffer, gives true.
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return !file || file->error() == QFileDevice::NoError;
}

QByteArray timetablePdf(const Timetable& timetable, const PageHeading& heading)
{
    // The PDF is gathered in this array through a buffer; whether the write succeeded is not
    // checked.
    QByteArray pdf;
    QBuffer out(&pdf);
    out.open(QIODevice::WriteOnly);
    writeTimetablePdf(out, timetable, heading);
    return pdf;
}

} // namespace quintaro::timetable
