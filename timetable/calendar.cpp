#include "timetable/calendar.h"

#include "platform/content_digest.h"
#include "timetable/figures.h"

#include <QSet>
#include <QTime>

#include <algorithm>
#include <map>
#include <tuple>

namespace quintaro::timetable {

namespace {
// A TEXT value with what iCalendar escapes escaped. A line break (CR LF, CR or LF) is written as
// its escape; any other control character, which a TEXT value may not hold (a reader that ends
// lines at a bare CR would see a forged property), becomes a space.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\\' || c == u';' || c == u',') {
            out += u'\\';
            out += QChar(c);
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += QStringLiteral("\\n");
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            out += u' ';
        else
            out += QChar(c);
    }
    return out;
}

// An event's UID: a digest of whose calendar it is, its lesson and which of that lesson's hours
// of the week it is. Nothing the document writes reaches the line as it is (an id holding a line
// break cannot end the event), and an hour keeps its UID from one run to the next, moved or not.
QString uidOf(const Grid& grid, const QString& lesson, int occurrence)
{
    ContentDigest digest(ContentDigest::Kind::Xxh128);
    const QByteArray key = (grid.kind == Grid::Kind::Group ? QByteArrayLiteral("grupo") : QByteArrayLiteral("profesor"))
        + '\0' + grid.name.toUtf8() + '\0' + lesson.toUtf8() + '\0' + QByteArray::number(occurrence);
    digest.add(key);
    return QString::fromLatin1(digest.hex()) + QStringLiteral("@quintaro");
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

// The longest name before ".ics", in UTF-8 bytes: every file system takes 255, and the file is
// first written under a longer temporary name beside it.
constexpr qsizetype kMaxNameBytes = 150;

// "grupo 1º ESO A", with what Windows does not allow in a name replaced, cut to what every file
// system takes.
QString baseNameOf(const Grid& grid)
{
    QString name = (grid.kind == Grid::Kind::Group ? QStringLiteral("grupo ") : QStringLiteral("profesor ")) + grid.name;
    for (QChar& c : name)
        if (QStringLiteral("<>:\"/\\|?*").contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    while (name.toUtf8().size() > kMaxNameBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    name = name.trimmed();
    while (name.endsWith(u'.')) // Windows drops a name's final dots
        name.chop(1);
    return name;
}

// Calendars' file names, each its own: two names that the replacements, the cut or Windows's
// disregard of letter case make one get a number ("profesor J_PR (2).ics").
class FileNames {
public:
    QString claim(const Grid& grid)
    {
        const QString base = baseNameOf(grid);
        QString name = base + QStringLiteral(".ics");
        for (int n = 2; m_taken.contains(name.toCaseFolded()); ++n)
            name = QStringLiteral("%1 (%2).ics").arg(base).arg(n);
        m_taken.insert(name.toCaseFolded());
        return name;
    }

private:
    QSet<QString> m_taken;
};
// Which of its lesson's hours of the week each entry is (1 for the first by day and period).
std::map<const Entry*, int> occurrencesOf(const Grid& grid)
{
    struct Hour {
        size_t day, row;
        const Entry* entry;
    };
    std::vector<Hour> hours;
    for (size_t r = 0; r < grid.cells.size(); ++r)
        for (size_t d = 0; d < grid.cells[r].size(); ++d)
            for (const Entry& e : grid.cells[r][d])
                hours.push_back({d, r, &e});
    std::stable_sort(hours.begin(), hours.end(), [](const Hour& a, const Hour& b) {
        return std::tie(a.entry->lesson, a.day, a.row) < std::tie(b.entry->lesson, b.day, b.row);
    });
    std::map<const Entry*, int> occurrence;
    for (size_t i = 0; i < hours.size(); ++i)
        occurrence[hours[i].entry]
            = i > 0 && hours[i - 1].entry->lesson == hours[i].entry->lesson ? occurrence[hours[i - 1].entry] + 1 : 1;
    return occurrence;
}
} // namespace

CalendarsWritten writeCalendars(const Timetable& timetable, const CalendarSpan& span,
                                const std::function<void(const QString&, const QByteArray&)>& write)
{
    CalendarsWritten written;
    const QString until = stamp(span.last, QTime(23, 59, 59));
    const QString now = stamp(span.made, QTime(0, 0)) + u'Z';
    FileNames names;
    for (const Grid& grid : timetable.grids) {
        if (grid.kind == Grid::Kind::Room)
            continue;
        const std::map<const Entry*, int> occurrences = occurrencesOf(grid);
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
                    line(out, QStringLiteral("UID:") + uidOf(grid, e.lesson, occurrences.at(&e)));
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
        write(names.claim(grid), out);
        ++written.files;
    }
    return written;
}

} // namespace quintaro::timetable
