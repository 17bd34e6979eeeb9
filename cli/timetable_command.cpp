/*
 * Reads a result document and acts on the "horario" command. It narrows the timetable to at most
 * one grid, prints counts, quality and each problem line, then writes whichever of HTML, PDF and
 * per-teacher and per-group calendars were asked for, in that order. Bad options throw UsageError
 * and failed writes throw RunError, so a failing output stops the ones after it. needsGui lets the
 * caller tell in advance whether the command will draw a PDF.
 */
#include "cli/timetable_command.h"

#include "cli/run_output.h"
#include "platform/error.h"
#include "platform/input_file.h"
#include "platform/whole_file.h"
#include "timetable/timetable_html.h"
#include "timetable/timetable_pdf.h"
#include "timetable/calendar.h"
#include "timetable/quality.h"

#include <QDir>
#include <QIODevice>
#include <QFileInfo>

#include <functional>

namespace quintaro::cli {

bool needsGui(const QStringList& arguments)
{
    // True only when the first argument is "horario" in any letter case and some argument begins
    // with "--pdf". For example ["horario", "DOC.xml", "--pdf=h.pdf"] gives true, while
    // ["versiones", "--pdf"] gives false.
    return !arguments.isEmpty() && arguments.front().compare(u"horario", Qt::CaseInsensitive) == 0
        && std::any_of(arguments.begin(), arguments.end(), [](const QString& a) { return a.startsWith(u"--pdf"); });
}

namespace {
void writeTo(const QString& path, const std::function<bool(QIODevice&)>& content, const char* what, QTextStream& out)
{
    // writeWholeFile returns an empty value on success or a failure carrying a reason. The file's
    // name in the error keeps the path as given, while the success line prints it as an absolute
    // path.
    if (const auto failure = writeWholeFile(path, content))
        throw RunError(QStringLiteral("No se puede escribir el %1 %2: %3")
                           .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path), failure->reason));
    out << "Escrito " << what << ": " << QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) << Qt::endl;
}
QDate dateOption(const QCommandLineParser& p, const QString& name)
{
    // The value is trimmed before parsing, but the error message quotes it untrimmed so the person
    // sees what they typed.
    const QDate day = QDate::fromString(p.value(name).trimmed(), Qt::ISODate);
    if (!day.isValid())
        throw UsageError(QStringLiteral("--%1 necesita una fecha como 2026-09-14 (no '%2')").arg(name, p.value(name)));
    // A course's days, not any date a calendar could be asked for: a year such as 9999 would
    // end the course in the year 10000, which calendar programs refuse.
    if (day.year() < 1970 || day.year() > 2999)
        throw UsageError(QStringLiteral("--%1 (%2) no es la fecha de un curso escolar: escriba una fecha entre 1970 y 2999")
                             .arg(name, day.toString(Qt::ISODate)));
    // The date is returned only if it is valid ISO and its year is between 1970 and 2999
    // inclusive.
    return day;
}

// --ics CARPETA: a calendar per teacher and group, from --inicio to --fin.
void writeCalendars(const QCommandLineParser& p, const timetable::Timetable& table, const timetable::PageHeading& heading,
                    QTextStream& out)
{
    // --inicio has no default, because the first day of class cannot be derived.
    if (!p.isSet(QStringLiteral("inicio")))
        throw UsageError(QStringLiteral("--ics necesita --inicio AAAA-MM-DD, el primer día de clase del curso"));
    // heading.made becomes the span's third field, so the calendars carry the same time as the
    // page headings.
    timetable::CalendarSpan span{dateOption(p, QStringLiteral("inicio")), {}, heading.made};
    // Without --fin the course ends on 30 June. A start in July or later ends the next year
    // (2026-09-14 gives 2027-06-30), and an earlier start ends the same year (2027-01-10 gives
    // 2027-06-30).
    span.last = p.isSet(QStringLiteral("fin")) ? dateOption(p, QStringLiteral("fin"))
                                               : QDate(span.first.year() + (span.first.month() >= 7 ? 1 : 0), 6, 30);
    if (span.last < span.first)
        throw UsageError(QStringLiteral("--fin (%1) es anterior a --inicio (%2)")
                             .arg(span.last.toString(Qt::ISODate), span.first.toString(Qt::ISODate)));
    // A span of more than 400 days is refused, so a single run always covers one course.
    // 2026-09-14 to 2027-06-30 is 289 days and passes.
    if (span.first.daysTo(span.last) > 400)
        throw UsageError(QStringLiteral("De --inicio (%1) a --fin (%2) van más de un curso: un calendario es de un "
                                        "curso, de septiembre a junio; haga uno por curso")
                             .arg(span.first.toString(Qt::ISODate), span.last.toString(Qt::ISODate)));
    const QString folder = QFileInfo(p.value(QStringLiteral("ics"))).absoluteFilePath();
    // mkpath also creates missing parent folders and succeeds if the folder already exists.
    if (!QDir().mkpath(folder))
        throw RunError(QStringLiteral("No se puede crear la carpeta %1 para los calendarios").arg(QDir::toNativeSeparators(folder)));
    const timetable::CalendarsWritten written =
        timetable::writeCalendars(table, span, [&](const QString& name, const QByteArray& content) {
            const QString path = QDir(folder).filePath(name);
            if (const auto failure = writeWholeFile(path, content))
                throw RunError(QStringLiteral("No se puede escribir el calendario %1: %2")
                                   .arg(QDir::toNativeSeparators(path), failure->reason));
        });
    // Singular or plural is chosen from the file count, and dates are printed in day/month/year
    // form.
    out << (written.files == 1 ? "Escrito " : "Escritos ") << written.files
        << (written.files == 1 ? " calendario (" : " calendarios (") << written.events << " horas a la semana, del "
        << span.first.toString(QStringLiteral("dd/MM/yyyy")) << " al " << span.last.toString(QStringLiteral("dd/MM/yyyy"))
        << ") en " << QDir::toNativeSeparators(folder) << '.' << Qt::endl;
    // Hours whose period has no readable start and end time are counted rather than stopping the
    // run, and they are reported here as a warning.
    if (written.withoutTimes > 0)
        out << "Aviso: " << written.withoutTimes
            << " horas no van a los calendarios porque su tramo no tiene horas de entrada y salida legibles." << Qt::endl;
}
} // namespace

int horario(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    const QString document = documentOf(p);
    // A missing document is reported on err with its own exit code, instead of throwing.
    if (inputKind(document) == InputKind::Missing) {
        err << "No existe " << QDir::toNativeSeparators(document) << ". Compruebe el nombre y la carpeta del documento "
            << "resultado." << Qt::endl;
        return NoDocument;
    }
    timetable::Timetable table = timetable::readTimetable(document);
    const struct {
        const char* option;
        timetable::Grid::Kind kind;
    } filters[] = {{"grupo", timetable::Grid::Kind::Group},
                   {"profesor", timetable::Grid::Kind::Teacher},
                   {"aula", timetable::Grid::Kind::Room}};
    // Each filter that is set narrows the table at once, and only afterwards are the set filters
    // counted. With two filters set the command throws, and nothing is printed or written.
    int given = 0;
    for (const auto& f : filters)
        if (p.isSet(QString::fromLatin1(f.option))) {
            ++given;
            timetable::keepOnly(table, {f.kind, p.value(QString::fromLatin1(f.option))});
        }
    if (given > 1)
        throw UsageError(QStringLiteral("Elija una sola rejilla: --grupo, --profesor o --aula"));

    using Kind = timetable::Grid::Kind;
    // The counts are taken after filtering, so they describe only the grid that was kept.
    out << "Horario de " << table.document << ": " << table.grids.count(Kind::Group) << " grupos, "
        << table.grids.count(Kind::Teacher) << " profesores, " << table.grids.count(Kind::Room) << " aulas." << Qt::endl;
    out << timetable::qualityLine(table.quality) << Qt::endl;
    for (const timetable::HoursProblem& h : table.hoursProblems)
        out << "  sesión " << h.lesson << " (" << h.subject << ", " << h.group << "): " << h.placed << " de " << h.hours
            << " horas colocadas" << Qt::endl;
    // Clashes and lessons placed in breaks are printed together, clashes first, each indented as a
    // finding.
    for (const QString& line : table.clashes + table.inBreaks)
        out << "  " << line << Qt::endl;
    // The heading is built once and shared by the HTML, PDF and calendars, so all outputs name the
    // same centre.
    const timetable::PageHeading heading = timetable::pageHeading(p.value(QStringLiteral("centro")).trimmed());
    if (p.isSet(QStringLiteral("html")))
        writeTo(p.value(QStringLiteral("html")),
                [&](QIODevice& d) { return timetable::writeTimetableHtml(d, table, heading); },
                "HTML", out);
    if (p.isSet(QStringLiteral("pdf")))
        writeTo(p.value(QStringLiteral("pdf")),
                [&](QIODevice& d) { return timetable::writeTimetablePdf(d, table, heading); }, "PDF", out);
    if (p.isSet(QStringLiteral("ics")))
        writeCalendars(p, table, heading, out);
    // Ok is reached only when every requested output was written.
    return Ok;
}

} // namespace quintaro::cli
