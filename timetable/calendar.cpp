#include "timetable/calendar.h"

#include "timetable/figures.h"

#include <QTime>

namespace quintaro::timetable {

namespace {
// A TEXT value with what iCalendar escapes escaped.
QString escaped(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u';', QStringLiteral("\\;"));
    text.replace(u',', QStringLiteral("\\,"));
    text.replace(u'\n', QStringLiteral("\\n"));
    return text;
}

// One content line, folded at 75 octets without cutting a UTF-8 character, ended by CRLF.
void line(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype start = 0, width = 75;
    while (bytes.size() - start > width) {
        qsizetype cut = start + width;
        while (cut > start && (uchar(bytes[cut]) & 0xC0) == 0x80) // inside a character
            --cut;
        out += bytes.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        width = 74; // the space that begins a folded line counts
    }
    out += bytes.mid(start);
    out += "\r\n";
}

QString stamp(const QDate& day, const QTime& time) { return day.toString(QStringLiteral("yyyyMMdd")) + u'T' + time.toString(QStringLiteral("HHmmss")); }

QString fileNameOf(const Grid& grid)
{
    QString name = (grid.kind == Grid::Kind::Group ? QStringLiteral("grupo ") : QStringLiteral("profesor ")) + grid.name;
    for (QChar& c : name)
        if (QStringLiteral("<>:\"/\\|?*").contains(c) || c.unicode() < 0x20)
            c = u'_';
    return name.trimmed() + QStringLiteral(".ics");
}
} // namespace

CalendarsWritten writeCalendars(const Timetable& timetable, const CalendarSpan& span,
                                const std::function<void(const QString&, const QByteArray&)>& write)
{
    CalendarsWritten written;
    const QString until = stamp(span.last, QTime(23, 59, 59));
    const QString now = stamp(span.made, QTime(0, 0)) + u'Z';
    for (const Grid& grid : timetable.grids) {
        if (grid.kind == Grid::Kind::Room)
            continue;
        QByteArray out;
        line(out, QStringLiteral("BEGIN:VCALENDAR"));
        line(out, QStringLiteral("VERSION:2.0"));
        line(out, QStringLiteral("PRODID:-//Quintaro//Horario//ES"));
        line(out, QStringLiteral("CALSCALE:GREGORIAN"));
        line(out, QStringLiteral("X-WR-CALNAME:") + escaped(grid.title));
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            const PeriodRow& row = grid.rows[r];
            const QTime from = QTime::fromString(row.from, QStringLiteral("HH:mm"));
            const QTime to = QTime::fromString(row.to, QStringLiteral("HH:mm"));
            for (size_t d = 0; d < grid.cells[r].size(); ++d) {
                if (grid.cells[r][d].empty())
                    continue;
                if (!from.isValid() || !to.isValid() || to <= from) {
                    written.withoutTimes += qint64(grid.cells[r][d].size());
                    continue;
                }
                // The first of that weekday (0 Monday) on or after the course's first day.
                const QDate first = span.first.addDays((int(d) - (span.first.dayOfWeek() - 1) + 7) % 7);
                if (first > span.last)
                    continue;
                for (const Entry& e : grid.cells[r][d]) {
                    line(out, QStringLiteral("BEGIN:VEVENT"));
                    line(out, QStringLiteral("UID:%1-%2-%3-%4-%5@quintaro")
                                  .arg(e.lesson, row.frame)
                                  .arg(d)
                                  .arg(row.index)
                                  .arg(QString::fromLatin1(QByteArray(grid.name.toUtf8()).toHex())));
                    line(out, QStringLiteral("DTSTAMP:") + now);
                    line(out, QStringLiteral("DTSTART:") + stamp(first, from));
                    line(out, QStringLiteral("DTEND:") + stamp(first, to));
                    line(out, QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=") + until);
                    line(out, QStringLiteral("SUMMARY:") + escaped(e.subject));
                    if (!e.other.isEmpty())
                        line(out, QStringLiteral("DESCRIPTION:") + escaped(QStringLiteral("%1, %2").arg(e.other, rowLabel(row))));
                    if (!e.room.isEmpty())
                        line(out, QStringLiteral("LOCATION:") + escaped(e.room));
                    line(out, QStringLiteral("END:VEVENT"));
                    ++written.events;
                }
            }
        }
        line(out, QStringLiteral("END:VCALENDAR"));
        write(fileNameOf(grid), out);
        ++written.files;
    }
    return written;
}

} // namespace quintaro::timetable
