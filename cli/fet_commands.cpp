/*
 * Implements the three FET commands: writing a FET input file for a document, importing a FET
 * solution folder back into it, and the combined solve that runs fet-cl. Each one turns the parsed
 * options into FetChoices through choicesOf, which throws UsageError on a bad value. It then runs
 * the work with a CliUi and maps the result to an exit code, printing the report on out when the
 * run finished and on err when it did not. resolver installs stop-signal handlers only while the
 * solver runs. They just increment the shared stopRequests counter, which the solver is given by
 * pointer. Runs that do not finish go through notFinished.
 */
#include "cli/fet_commands.h"

#include "cli/run_output.h"
#include "platform/error.h"
#include "platform/file_identity.h"
#include "run/fet_runs.h"
#include "run/fet_solver.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <vector>
#include <csignal>
#include <cstdio>
#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace quintaro::cli {

namespace {
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// What a run that did not finish says, the export's report with it.
int notFinished(Session::Outcome outcome, const RunReport& report, const CliUi& ui,
                const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    // finish prints the messages and picks the exit code; the report follows on err only for a
    // failed run, so a missing document prints no report.
    const int code = finish(outcome, report, ui, out, err);
    if (outcome == Session::Outcome::Failed)
        printReport(p, report, err);
    return code;
}

// A limit of free periods: a whole number, or "no" for none asked.
// A count of `unit` from `least` up, or «no» for no limit (-1).
int countOption(const QCommandLineParser& p, const QString& name, int byDefault, const QString& unit, int least)
{
    if (!p.optionNames().contains(name)) // not given, or not an option of this command
        return byDefault;
    const QString value = p.value(name).trimmed();
    // "no" in any letter case (No, NO) gives -1, which callers take as no limit.
    if (value.compare(u"no", Qt::CaseInsensitive) == 0)
        return -1;
    // Example: with least 0, "3" gives 3, while "-1" (below least), "2.5" or an empty value (toInt
    // fails) throw the usage error that quotes the trimmed value.
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < least)
        throw UsageError(QStringLiteral("--%1 necesita un número de %2 (%3 o más) o «no» (no '%4')")
                             .arg(name, unit, QString::number(least), value));
    return n;
}

// Only "si" or "sí" (any case, after trimming) mean true and "no" means false; anything else, an
// empty value included, throws, and the message quotes the value untrimmed. An option not given
// keeps byDefault.
bool yesNoOption(const QCommandLineParser& p, const QString& name, bool byDefault)
{
    if (!p.optionNames().contains(name))
        return byDefault;
    const QString value = p.value(name).trimmed().toLower();
    if (value == u"si" || value == u"sí")
        return true;
    if (value == u"no")
        return false;
    throw UsageError(QStringLiteral("--%1 necesita «si» o «no» (no '%2')").arg(name, p.value(name)));
}

// --bloques "Taller:2,Proyecto": each subject with its block length (0: all of a lesson's hours).
std::vector<std::pair<QString, int>> blocksOption(const QCommandLineParser& p)
{
    std::vector<std::pair<QString, int>> blocks;
    if (!p.optionNames().contains(QStringLiteral("bloques")))
        return blocks;
    // SkipEmptyParts drops the empty items that ",," or a trailing comma would make; an item of
    // spaces only survives the split and is dropped below once trimmed.
    for (const QString& item : p.value(QStringLiteral("bloques")).split(u',', Qt::SkipEmptyParts)) {
        QString subject = item.trimmed();
        int length = 0;
        // The last colon is the separator, and only past the first character: ":3" keeps colon 0
        // and is taken whole as a subject with length 0.
        if (const qsizetype colon = subject.lastIndexOf(u':'); colon > 0) {
            bool ok = false;
            length = subject.mid(colon + 1).trimmed().toInt(&ok);
            // Example: "Taller:2" gives {Taller, 2}; "Taller:1" and "Taller:" (toInt fails on the
            // empty text) throw; "Proyecto" with no colon gives {Proyecto, 0}.
            if (!ok || length < 2)
                throw UsageError(QStringLiteral("--bloques: «%1» necesita tras los dos puntos un número de horas (2 o "
                                                "más), como «Taller:2»")
                                     .arg(item.trimmed()));
            subject = subject.left(colon).trimmed();
        }
        if (!subject.isEmpty())
            blocks.push_back({subject, length});
    }
    return blocks;
}

// What the options ask of every FET run.
FetChoices choicesOf(const QCommandLineParser& p)
{
    // Both flags are set for every command-line run whatever the options say.
    FetChoices choices;
    choices.programExits = true;
    choices.commandLine = true;
    choices.kinds = kindsOf(p);
    fet::SchoolRules& rules = choices.rules;
    // One unit word serves the error messages of both gap options.
    const QString gaps = QStringLiteral("huecos");
    // Each rule starts from the default FetChoices holds and is replaced only when its option is
    // given; the gap limits accept 0, the daily hours need at least 1.
    rules.studentGaps = countOption(p, QStringLiteral("huecos-alumnos"), rules.studentGaps, gaps, 0);
    rules.teacherGaps = countOption(p, QStringLiteral("huecos-profesor"), rules.teacherGaps, gaps, 0);
    rules.teacherHoursDaily =
        countOption(p, QStringLiteral("horas-dia-profesor"), rules.teacherHoursDaily, QStringLiteral("horas"), 1);
    rules.studentsEarly = yesNoOption(p, QStringLiteral("primera-hora"), rules.studentsEarly);
    rules.fullDays = yesNoOption(p, QStringLiteral("dias-completos"), rules.fullDays);
    rules.blocks = blocksOption(p);
    rules.differentDays = yesNoOption(p, QStringLiteral("dias-distintos"), rules.differentDays);
    choices.ease = yesNoOption(p, QStringLiteral("relajar"), choices.ease);
    choices.easeStudents = yesNoOption(p, QStringLiteral("relajar-alumnos"), choices.easeStudents);
    // --reglas and --partir-de are made absolute here, so later steps do not depend on the working
    // directory.
    if (p.optionNames().contains(QStringLiteral("reglas")))
        choices.previousRules = QFileInfo(p.value(QStringLiteral("reglas"))).absoluteFilePath();
    if (p.optionNames().contains(QStringLiteral("partir-de")))
        choices.startFrom = QFileInfo(p.value(QStringLiteral("partir-de"))).absoluteFilePath();
    // importar's and resolver's --salida is the result document (the fet command's, its FET file,
    // which no import writes).
    if (p.optionNames().contains(QStringLiteral("salida")) && p.isSet(QStringLiteral("salida")))
        choices.resultDocument = QFileInfo(p.value(QStringLiteral("salida"))).absoluteFilePath();
    return choices;
}

// What became of the school's own rules given with --reglas.
void printRules(const QCommandLineParser& p, const fet::RulesCarried& rules, QTextStream& out)
{
    // Nothing is printed unless --reglas was given, even when rules holds counts.
    if (!p.optionNames().contains(QStringLiteral("reglas")))
        return;
    out << "Reglas del centro conservadas de " << native(p.value(QStringLiteral("reglas"))) << ": " << rules.kept;
    // The room count is added only when positive, with singular wording for exactly one.
    if (rules.rooms > 0)
        out << " (y " << rules.rooms << (rules.rooms == 1 ? " aula añadida en FET)" : " aulas añadidas en FET)");
    out << '.' << Qt::endl;
    // Each left-out or trimmed rule goes on its own indented line, joined by a newline and two
    // spaces.
    if (!rules.leftOut.isEmpty())
        out << "Reglas dejadas fuera (" << rules.leftOut.size() << "), porque nombran lo que ya no está o ha cambiado:"
            << Qt::endl
            << "  " << rules.leftOut.join(QStringLiteral("\n  ")) << Qt::endl;
    if (!rules.trimmed.isEmpty())
        out << "Reglas recortadas (" << rules.trimmed.size() << "):" << Qt::endl
            << "  " << rules.trimmed.join(QStringLiteral("\n  ")) << Qt::endl;
}

void printKinds(const QStringList& kindsTaken, QTextStream& out)
{
    if (!kindsTaken.isEmpty())
        out << "Tramos por su Tipo: " << kindsTaken.join(QStringLiteral("; ")) << '.' << Qt::endl;
}

void printNotices(const QStringList& notices, QTextStream& out)
{
    // Every notice gets its own line with the "Aviso:" prefix and a closing period.
    for (const QString& notice : notices)
        out << "Aviso: " << notice << '.' << Qt::endl;
}

// The import of a solution: the result document and its report.
int importSolution(const fet::SolutionFiles& files, const QStringList& frames, const QCommandLineParser& p,
                   QTextStream& out, QTextStream& err)
{
    CliUi ui(documentOf(p), frames, out, err);
    // keepDocumentsUntilExit is called right after the import, before the outcome is checked, so
    // both the finished and the unfinished paths go through it.
    Session session;
    const FetImport imported = importFetSolution(session, ui, files, choicesOf(p));
    session.keepDocumentsUntilExit();
    if (imported.outcome != Session::Outcome::Finished)
        return notFinished(imported.outcome, imported.report, ui, p, out, err);
    out << "Proceso finalizado" << Qt::endl;
    if (!imported.quality.isEmpty())
        out << imported.quality << Qt::endl;
    // Lessons the export did not hand to FET are listed only when there are any, after the quality
    // line and before the report.
    if (const QStringList left = lessonsLeftOut(imported.report.exported); !left.isEmpty())
        out << "Fuera del horario, porque FET no las recibió (" << left.size() << "): " << left.join(QStringLiteral("; "))
            << '.' << Qt::endl;
    printReport(p, imported.report, out);
    // Without FET's data file beside the solution, lessonsChecked is false, and the warning says
    // what was and was not checked.
    if (!imported.lessonsChecked)
        out << "Aviso: junto a la solución no está el archivo de datos de FET (…_data_and_timetable.fet), así que no se "
               "ha podido comprobar actividad por actividad que sea la sesión de este documento; sí se ha comprobado "
               "que ninguna está fuera del marco horario de su grupo ni pone a un profesor o un grupo en dos sitios a "
               "la vez."
            << Qt::endl;
    // A partial solution comes from a FET run that did not end; unplaced of activities hours are
    // reported as left out.
    if (imported.partial)
        out << "Aviso: esta solución es la mejor de una ejecución de FET que no terminó; " << imported.unplaced
            << " de " << imported.activities << " horas quedan sin colocar." << Qt::endl;
    return Ok;
}

// The person's requests to stop (Ctrl+C, a shutdown's SIGTERM, a closed terminal's SIGHUP): the
// first asks FET to stop and keep its best timetable, the second ends it at once.
std::atomic_int stopRequests{0};
// The handler only increments the counter; resolver resets it before solving and passes its
// address to solveWithFet, which decides what one or two requests mean.
extern "C" void onStopRequest(int) { ++stopRequests; }

// The stop signals handled while FET runs; the previous handling comes back when it goes.
class StopSignals {
public:
    // The previous handlers are stored in kSignals order, so the destructor's index i restores the
    // one for kSignals[i].
    StopSignals()
    {
        for (int s : kSignals)
            m_previous.push_back(std::signal(s, onStopRequest));
    }
    // Restoring on destruction gives back the earlier handling as soon as the scope that created
    // this object ends.
    ~StopSignals()
    {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            std::signal(kSignals[i], m_previous[i]);
    }

private:
#ifdef _WIN32
    // Windows has no SIGHUP; SIGBREAK (Ctrl+Break) takes its place.
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGBREAK};
#else
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
#endif
    std::vector<void (*)(int)> m_previous;
};
} // namespace

// Writes only the FET file; solving and importing are left to fet-cl and importar, whose command
// lines are printed at the end.
int fetFile(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    const QString document = documentOf(p);
    // Without --salida the file goes beside the document with its complete base name:
    // /x/escuela.v2.xml gives /x/escuela.v2.fet, since completeBaseName drops only the last
    // suffix.
    const QString target = QFileInfo(p.isSet(QStringLiteral("salida"))
                                         ? p.value(QStringLiteral("salida"))
                                         : QFileInfo(document).dir().filePath(QFileInfo(document).completeBaseName()
                                                                              + QStringLiteral(".fet")))
                               .absoluteFilePath();
    // The file named beside the document may be the school's rules themselves (or the document):
    // --salida is checked with the other outputs, this name here.
    if (!p.isSet(QStringLiteral("salida"))) {
        // p.value("reglas") is empty when --reglas is not given, and the isEmpty test below skips
        // it.
        const std::pair<QString, QString> taken[] = {
            {document, QStringLiteral("el documento que se lee")},
            {p.value(QStringLiteral("reglas")), QStringLiteral("el archivo de las reglas del centro (--reglas)")}};
        for (const auto& [path, what] : taken)
            if (!path.isEmpty() && sameFile(target, path))
                throw UsageError(QStringLiteral("El archivo de FET iría a %1, que es %2: Quintaro no escribe encima. "
                                                "Diga dónde escribirlo con --salida")
                                     .arg(native(target), what));
    }
    CliUi ui(document, framesOf(p), out, err);
    Session session;
    const FetFileWritten written = writeFetForDocument(session, ui, target, choicesOf(p));
    session.keepDocumentsUntilExit();
    if (written.outcome != Session::Outcome::Finished)
        return notFinished(written.outcome, written.report, ui, p, out, err);
    // The line names the target, the activity count, and the frames the export chose, joined with
    // commas.
    out << "Archivo de FET: " << native(target) << " (" << written.activities << " actividades; marcos "
        << written.report.chosenFrames.join(u',') << ")." << Qt::endl;
    printKinds(written.kindsTaken, out);
    printNotices(written.notices, out);
    printRules(p, written.rules, out);
    printReport(p, written.report, out);
    out << "Resuélvalo con fet-cl --inputfile=\"" << native(target) << "\" --outputdir=CARPETA, y traiga la solución "
        << "con quintaro-cli importar \"" << native(document) << "\" --fet CARPETA (o todo junto: quintaro-cli resolver)."
        << Qt::endl;
    return Ok;
}

int importFet(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    // findSolution locates the solution files inside the folder --fet names.
    const fet::SolutionFiles files = fet::findSolution(p.value(QStringLiteral("fet")));
    // The frames the solution was made for, unless --marcos says which.
    QStringList frames = framesOf(p);
    // With no --marcos, the frames are those the solution itself was made for.
    if (frames.isEmpty())
        frames = framesOfSolution(files);
    return importSolution(files, frames, p, out, err);
}

int resolver(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    // An empty path from findFetCl means no fet-cl was found, a run error and not a usage error.
    const QString program = findFetCl(p.value(QStringLiteral("fet-cl")));
    if (program.isEmpty())
        throw RunError(fetClMissingMessage());
    int seconds = kFetDefaultSeconds;
    // Example: "--segundos 120" gives 120; "0", "-5" and "1.5" all throw. Without the option,
    // kFetDefaultSeconds applies.
    if (p.isSet(QStringLiteral("segundos"))) {
        bool ok = false;
        seconds = p.value(QStringLiteral("segundos")).toInt(&ok);
        if (!ok || seconds < 1)
            throw UsageError(QStringLiteral("--segundos necesita un número entero de segundos, 1 o más (no '%1')")
                                 .arg(p.value(QStringLiteral("segundos"))));
    }
    CliUi ui(documentOf(p), framesOf(p), out, err);
    // Progress is rewritten in place with a carriage return only on a terminal, so redirected
    // output gets just the opening line and no stream of partial lines.
    const bool terminal = isatty(fileno(stdout)) != 0;
    bool started = false;
    // The first progress call prints the opening line once; until then nothing is printed, and
    // started stays false if the solver never reports.
    const auto progress = [&](const QString& said) {
        if (!started) {
            started = true;
            out << "FET está resolviendo el horario (como mucho " << seconds << " s; Ctrl+C lo detiene)." << Qt::endl;
        }
        if (terminal)
            out << "\r  " << said << "   " << Qt::flush;
    };
    // Resetting the counter keeps requests left over from an earlier solve in the same process
    // from stopping this one.
    stopRequests = 0;
    const FetSolved solved = [&] {
        // The handlers live only inside this lambda, so the previous handling is back before any
        // result is printed.
        const StopSignals handled;
        return solveWithFet(ui, program, seconds, choicesOf(p), progress, &stopRequests);
    }();
    // Ends the carriage-return progress line so the next message starts on a fresh line.
    if (terminal && started)
        out << Qt::endl;

    switch (solved.ending) {
    case FetSolved::Ending::Finished:
        out << fetFinishedMessage(solved) << Qt::endl;
        printKinds(solved.kindsTaken, out);
        printRules(p, solved.rules, out);
        printReport(p, solved.report, out);
        return Ok;
    case FetSolved::Ending::NoDocument:
        err << solved.message << Qt::endl;
        return NoDocument;
    case FetSolved::Ending::NotExported:
        err << solved.message << Qt::endl;
        printReport(p, solved.report, err);
        return RunFailed;
    case FetSolved::Ending::Interrupted:
    case FetSolved::Ending::Stopped:
        err << solved.message << Qt::endl;
        printReport(p, solved.report, err);
        // Interrupted and Stopped both return 130, outside the ExitCode values that help lists.
        return 130;
    case FetSolved::Ending::Impossible:
    case FetSolved::Ending::TimedOut:
    case FetSolved::Ending::Overran:
    case FetSolved::Ending::FetFailed:
        err << solved.message << Qt::endl;
        // What the export found may be why FET could not place everything.
        printReport(p, solved.report, err);
        return RunFailed;
    }
    // Reached only for an ending value none of the cases names.
    return RunFailed;
}

} // namespace quintaro::cli
