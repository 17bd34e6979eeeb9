#include "run/fet_runs.h"

#include "platform/error.h"
#include "platform/no_follow.h"
#include "platform/whole_file.h"
#include "platform/xml_document.h"
#include "fet/fet_refusal.h"
#include "fet/fet_rules.h"
#include "fet/school_fit.h"
#include "import/import_run.h"
#include "run/earlier_timetable.h"
#include "run/original_names.h"
#include "run/fet_solver.h"
#include "run/result_versions.h"
#include "run/run_ui.h"
#include "tables/soluc_writer.h"
#include "timetable/quality.h"
#include "timetable/timetable.h"
#include "timetable/week_changes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace quintaro {

namespace {
void requireValid(const QTemporaryDir& folder)
{
    if (!folder.isValid())
        throw RunError(QStringLiteral("No se puede crear una carpeta temporal (%1)").arg(folder.errorString()));
}
} // namespace

RunResult TemporaryExport::run(Session& session, RunUi& ui)
{
    requireValid(m_folder);
    RunResult result = session.runExportForFet(ui, dir().path());
    m_document = result.report.document;
    m_frames = result.report.chosenFrames;
    // The tables were made from this very document: its own names go into the file, taken from
    // what the export read.
    if (result.outcome == Session::Outcome::Finished && result.read)
        m_names = originalNames(dir(), result.read->capture(), true).names;
    return result;
}

fet::FetFile TemporaryExport::fetFile(const FetChoices& choices) const
{
    const WorkDir folder = dir();
    return fet::writeFetFile(tables::readSchoolTables(folder), m_names,
                             {QFileInfo(m_document).fileName(), m_frames, choices.kinds, choices.rules,
                              choices.keepPeriods});
}

std::pair<qint64, qint64> TemporaryExport::writeFetFile(const FetChoices& choices, const QString& target,
                                                        fet::RulesCarried* carried) const
{
    fet::FetFile file = fetFile(choices);
    if (!choices.previousRules.isEmpty()) {
        const fet::RulesCarried rules = fet::carryRules(file, choices.previousRules);
        if (carried)
            *carried = rules;
    }
    if (const auto failure = writeWholeFile(target, file.xml))
        throw RunError(QStringLiteral("No se puede escribir el archivo de FET %1: %2")
                           .arg(QDir::toNativeSeparators(target), failure->reason));
    return {qint64(file.lessonOfActivity.size()), file.taskActivities};
}

namespace {
// The export a FET file is made from, and what it says before any file is written: how each
// period kind was taken, and a RunError naming every group that cannot fit.
FetFileWritten exportForFet(TemporaryExport& exported, Session& session, RunUi& ui, const FetChoices& choices)
{
    FetFileWritten written;
    RunResult result = exported.run(session, ui);
    written.outcome = result.outcome;
    written.report = std::move(result.report);
    if (written.outcome != Session::Outcome::Finished)
        return written;
    const tables::SchoolTables school = exported.school();
    written.kindsTaken = tables::kindsTaken(school.periods, choices.kinds);
    if (const std::vector<Finding> impossible = written.report.exported.of(Finding::ImpossibleTime); !impossible.empty()) {
        QStringList periods;
        for (const Finding& f : impossible)
            periods << f.detail;
        throw RunError(QStringLiteral("No se ha escrito el archivo de FET: ningún horario se puede hacer sobre tramos "
                                      "con horas imposibles; corríjalos en Escolaria:\n  %1")
                           .arg(periods.join(QStringLiteral("\n  "))));
    }
    // No solver can place what does not fit: said in Spanish, before FET is asked.
    fet::FitLimits limits{choices.rules.teacherHoursDaily, {}};
    if (!choices.previousRules.isEmpty()) {
        // The school's own FET rules may keep teachers from some periods.
        fet::FetFile file = exported.fetFile(choices);
        limits.teacherAway = fet::awayPeriods(fet::carryRules(file, choices.previousRules).teacherAway, file, school);
    }
    const fet::SchoolFit fit = fet::schoolFit(school, exported.names(), choices.kinds, limits);
    if (!fit.errors.isEmpty())
        throw RunError(QStringLiteral("No se ha escrito el archivo de FET: ningún programa puede colocar todas las "
                                      "horas.\n  %1.\nTramos: %2")
                           .arg(fit.errors.join(QStringLiteral(".\n  ")), written.kindsTaken.join(QStringLiteral("; "))));
    written.notices = fit.warnings;
    return written;
}
} // namespace

FetFileWritten writeFetForDocument(Session& session, RunUi& ui, const QString& target, const FetChoices& choices)
{
    TemporaryExport exported;
    FetFileWritten written = exportForFet(exported, session, ui, choices);
    if (written.outcome == Session::Outcome::Finished)
        std::tie(written.activities, written.taskActivities)
            = exported.writeFetFile(choices, target, &written.rules);
    return written;
}

RunReport fetRunReport(const RunReport& exported, const ImportReport& imported)
{
    RunReport report = exported;
    report.exported.tables.clear(); // a temporary folder's tables, of no use to the person
    report.imported = imported;
    return report;
}

QStringList lessonsLeftOut(const ExportReport& report)
{
    QStringList left;
    for (const Finding& f : report.findings)
        if (f.kind == Finding::SubjectMissing)
            left << QStringLiteral("sesión %1 (su materia, %2, no está entre las materias del documento)").arg(f.sesion, f.value);
        else if (f.kind == Finding::HoursNotPositive)
            left << QStringLiteral("sesión %1 (tiene %2 horas a la semana)").arg(f.sesion, f.value);
    return left;
}

QString fetFinishedMessage(const FetSolved& solved)
{
    const QString placed = solved.taskActivities == 0
        ? QStringLiteral("las %1 horas de clase").arg(solved.activities)
        : QStringLiteral("las %1 horas, %2 de clase y %3 de tareas")
              .arg(solved.activities)
              .arg(solved.activities - solved.taskActivities)
              .arg(solved.taskActivities);
    QString message = QStringLiteral("%1 (FET colocó %2; marcos %3).")
                          .arg(kProcesoFinalizado, placed, solved.frames.join(u','));
    if (const QStringList left = lessonsLeftOut(solved.report.exported); !left.isEmpty())
        message += QStringLiteral("\nFuera del horario, porque FET no las recibió (%1): %2.")
                       .arg(left.size())
                       .arg(left.join(QStringLiteral("; ")));
    if (!solved.rulesChange.eased.isEmpty())
        message += QStringLiteral("\nPara colocar todas las horas se han relajado reglas: %1.")
                       .arg(solved.rulesChange.eased.join(QStringLiteral("; ")));
    if (!solved.rulesChange.firmer.isEmpty())
        message += QStringLiteral("\nCon el tiempo que quedaba se ha buscado un horario mejor que el pedido: %1.")
                       .arg(solved.rulesChange.firmer.join(QStringLiteral("; ")));
    if (!solved.notices.isEmpty())
        message += QStringLiteral("\nAviso: %1.").arg(solved.notices.join(QStringLiteral(".\nAviso: ")));
    if (!solved.quality.isEmpty())
        message += u'\n' + solved.quality;
    if (!solved.earlier.isEmpty())
        message += u'\n' + solved.earlier + timetable::weekChangesText(solved.weekChanges);
    return message;
}

QStringList framesOfSolution(const fet::SolutionFiles& solution)
{
    if (solution.data.isEmpty())
        return {};
    const XmlDocument data = XmlDocument::load(solution.data);
    return fet::framesInComments(data.root().firstChild("Comments").text());
}

FetImport importFetSolution(Session& session, RunUi& ui, const fet::SolutionFiles& solution,
                            const FetChoices& choices)
{
    // The export and the import take the document from one read.
    const auto keptBytes = session.keepDocumentBytes();
    TemporaryExport exported;
    FetImport imported;
    imported.partial = solution.partial;
    RunResult exportRun = exported.run(session, ui);
    imported.outcome = exportRun.outcome;
    imported.report = exportRun.report; // what the export found, kept through the import
    if (imported.outcome != Session::Outcome::Finished)
        return imported;
    const tables::SchoolTables school = exported.school();
    const fet::FetFile file = exported.fetFile(choices);
    const fet::Solution solved = fet::readSolution(solution, school, file);
    imported.unplaced = solved.unplaced;
    imported.activities = qint64(solved.hours.size());
    imported.lessonsChecked = solved.lessonsChecked;
    imported.hours = solved.hours;
    tables::writeSoluc(exported.dir(), school, solved.hours);
    session.setResultDocument(choices.resultDocument);
    session.setResultMaker(choices.asVersion ? QString() : made_by::kFet);
    const RunResult importRun = session.runImportFrom(ui, exported.dir().path());
    imported.outcome = importRun.outcome;
    imported.report = fetRunReport(exportRun.report, importRun.report.imported);
    imported.report.imported.solver = QStringLiteral("FET");
    if (imported.outcome == Session::Outcome::Finished)
        imported.quality
            = timetable::qualityLine(timetable::readTimetable(imported.report.imported.resultDocument).quality);
    return imported;
}

namespace {
// The runs inside a FET run speak through this: the document and the frames are asked of the
// person once and given again to the second run, and what the runs say is kept for the end
// instead of a box each.
class InnerRunUi : public RunUi {
public:
    explicit InnerRunUi(RunUi& outer) : m_outer(outer) { }
    std::optional<QString> chooseDocument() override
    {
        if (!m_asked) {
            m_asked = true;
            m_document = m_outer.chooseDocument();
        }
        return m_document;
    }
    std::optional<FrameSelection> chooseFrames(const QString& documentPath, const ExportDocument& doc) override
    {
        if (!m_frames)
            m_frames = m_outer.chooseFrames(documentPath, doc);
        return m_frames;
    }
    void inform(const QString& message) override { said << message; }
    void instruct(const QString&) override { }
    void showError(const QString& message) override { errors << message; }
    void finished(const QString&, const RunReport&) override { }
    // The frames the person chose, once asked.
    const std::optional<FrameSelection>& frames() const { return m_frames; }
    void setBusy(bool busy) override { m_outer.setBusy(busy); }

    QStringList said, errors;

private:
    RunUi& m_outer;
    bool m_asked = false;
    std::optional<QString> m_document;
    std::optional<FrameSelection> m_frames;
};

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Why FET stopped before placing everything, and how far it got.
QString stoppedEarly(const FetSolverRun& run, int seconds, qint64 activities, const QString& document,
                     bool commandLine)
{
    switch (run.ending) {
    case FetSolverRun::Ending::TimedOut:
        if (!commandLine)
            return QStringLiteral("FET no terminó en %1 s: llegó a colocar %2 de %3 horas. Pruebe de nuevo con "
                                  "«Resolver con FET…»: cada búsqueda empieza de otra manera.")
                .arg(seconds)
                .arg(run.placed)
                .arg(activities);
        // The suggestion in 64 bits: four times a very long limit still reads as a number.
        return QStringLiteral("FET no terminó en %1 s: llegó a colocar %2 de %3 horas. Pruebe con más tiempo: "
                              "quintaro-cli resolver \"%4\" --segundos %5.")
            .arg(seconds)
            .arg(run.placed)
            .arg(activities)
            .arg(native(document))
            .arg(qint64(seconds) * 4);
    case FetSolverRun::Ending::Overran:
        return QStringLiteral("fet-cl siguió buscando después de sus %1 s y Quintaro lo ha detenido: llegó a colocar %2 "
                              "de %3 horas. Compruebe que el fet-cl instalado es el de FET (%4).")
            .arg(seconds)
            .arg(run.placed)
            .arg(activities)
            .arg(commandLine ? QStringLiteral("quintaro-cli resolver --fet-cl RUTA indica otro")
                             : QStringLiteral("la variable QUINTARO_FET_CL indica otro"));
    default:
        return QStringLiteral("Detenido: FET llegó a colocar %1 de %2 horas.").arg(run.placed).arg(activities);
    }
}
} // namespace

namespace {
// How many times, at most, a re-solve from an earlier timetable is solved to move fewer hours.
constexpr int kMostTriesForFewestMoved = 8;

// The search a head of studies would make by hand: short tries under the school's rules, easing
// one step at a time until FET places every hour; then, with the time left, asking more (the
// rules eased back, one teacher gap fewer) and keeping the best timetable found. `seconds` bounds
// the whole search. Each try's FET file is written from `exported` into `work`.
class FetSearch {
public:
    struct Tools {
        QString program;
        const std::function<void(const QString&)>& progress;
        const std::atomic_int* stops;
    };
    FetSearch(TemporaryExport& exported, FetFileWritten& written, const QString& work, Tools tools, int seconds)
        : m_exported(exported), m_written(written), m_tools(std::move(tools)), m_seconds(seconds),
          m_fetPath(QDir(work).filePath(QStringLiteral("horario.fet"))),
          m_results(QDir(work).filePath(QStringLiteral("resultado"))), m_shortTry(fetTryLimit(seconds))
    {
        m_clock.start();
    }

    // Tries `choices`' rules, easing them one step at a time while FET cannot place every hour in
    // the time a try has; what each step gave up goes to `eased`.
    void easeUntilPlaced(FetChoices& now, QStringList& eased)
    {
        for (fet::SchoolRules rules = now.rules;;) {
            QString what;
            const auto easier = now.ease ? fet::easedOnce(rules, now.easeStudents, &what) : std::nullopt;
            // The school's own rules get half the time; a try that can be followed by an easier
            // one leaves at least half of what is left to those.
            tryRules(now, rules, !easier        ? remaining()
                                 : m_tries == 0 ? qMax(remaining() / 2, 1)
                                                : qMax(qMin(m_shortTry, remaining() / 2), 1));
            if (m_run.ending == FetSolverRun::Ending::Impossible) {
                m_refusal = fet::refusalInSpanish(m_run.fetMessages, m_exported.fetFile(now), m_exported.school(),
                                                  m_exported.names());
                if (!m_refusal->easingMayHelp)
                    break;
            } else if (m_run.ending != FetSolverRun::Ending::TimedOut) {
                break; // solved, stopped or failed
            }
            if (!easier || timeIsUp())
                break;
            rules = *easier;
            eased << what;
            say(QStringLiteral("FET no ha podido con todas las reglas; se prueba con %1").arg(what));
        }
    }

    // Once every hour is placed, asks FET for more with the time left, one rule at a time, and
    // keeps the best timetable found.
    void askMore(FetChoices& now, const fet::SchoolRules& asked)
    {
        if (!m_best)
            return;
        fet::SchoolRules wanted = asked;
        wanted.firmDays = wanted.differentDays; // firm where FET can, as a school would want
        bool teacherGaps = true;
        for (;;) {
            QString what;
            const auto firmer = fet::tightenedOnce(*m_best, wanted, teacherGaps, &what);
            if (!firmer || m_clock.elapsed() / 1000 + 1 >= m_seconds || (m_tools.stops && m_tools.stops->load() > 0))
                break;
            say(QStringLiteral("Horario encontrado; se busca uno mejor: %1").arg(what));
            tryRules(now, *firmer, qMin(m_shortTry, remaining()));
            if (m_run.ending == FetSolverRun::Ending::Solved)
                continue;
            if (m_run.ending == FetSolverRun::Ending::Interrupted || m_run.ending == FetSolverRun::Ending::Failed)
                break;
            // Not in the time a try has: that rule stays as it is.
            if (firmer->teacherGaps != m_best->teacherGaps)
                teacherGaps = false;
            wanted.studentGaps = firmer->studentGaps == m_best->studentGaps ? wanted.studentGaps : m_best->studentGaps;
            wanted.studentsEarly = wanted.studentsEarly && firmer->studentsEarly == m_best->studentsEarly;
            wanted.differentDays = wanted.differentDays && firmer->differentDays == m_best->differentDays;
            wanted.firmDays = wanted.firmDays && firmer->firmDays == m_best->firmDays;
        }
        // The best timetable found is the run's, unless the person asked twice to stop.
        if (!(m_tools.stops && m_tools.stops->load() > 1))
            m_run.ending = FetSolverRun::Ending::Solved;
    }

    // From an earlier timetable: FET places differently each time, so with the time left the same
    // rules are solved again, a few times, and the timetable that moved the fewest hours the
    // school already has is kept.
    void keepFewestMoved(FetChoices& now, const EarlierHours& earlier)
    {
        if (!m_best || m_run.ending != FetSolverRun::Ending::Solved)
            return;
        const tables::SchoolTables school = m_exported.school();
        const fet::FetFile file = m_exported.fetFile(now);
        const auto movedIn = [&](const QString& folder) {
            return movedHours(earlier, school, fet::readSolution(fet::findSolution(folder), school, file).hours).moved;
        };
        qint64 fewest = movedIn(m_bestFolder);
        for (int again = 0; again < kMostTriesForFewestMoved && fewest > 0; ++again) {
            const int limit = qMin(m_shortTry, remaining());
            if (2 * limit > remaining() || (m_tools.stops && m_tools.stops->load() > 0))
                break;
            say(QStringLiteral("Horario encontrado, que mueve %1 horas del anterior; se busca uno que mueva menos").arg(fewest));
            const FetSolverRun run = runOnce(now, *m_best, limit);
            if (run.ending == FetSolverRun::Ending::Solved) {
                if (const qint64 moved = movedIn(m_runFolder); moved < fewest) {
                    fewest = moved;
                    removeTree(m_bestFolder);
                    m_bestFolder = m_runFolder;
                }
            } else if (run.ending == FetSolverRun::Ending::Interrupted || run.ending == FetSolverRun::Ending::Failed) {
                break;
            }
        }
        // The best timetable found is the run's, unless the person asked twice to stop.
        if (!(m_tools.stops && m_tools.stops->load() > 1))
            m_run.ending = FetSolverRun::Ending::Solved;
    }

    const FetSolverRun& run() const { return m_run; }
    const std::optional<fet::SchoolRules>& best() const { return m_best; }
    const std::optional<fet::Refusal>& refusal() const { return m_refusal; }
    // FET's folder of the search's outcome: the best complete timetable, or the latest try's.
    QString solution() const
    {
        return m_run.ending == FetSolverRun::Ending::Solved && m_best ? m_bestFolder : m_runFolder;
    }

private:
    int remaining() const { return int(qMax<qint64>(m_seconds - m_clock.elapsed() / 1000, 1)); }
    bool timeIsUp() const { return m_clock.elapsed() / 1000 >= m_seconds; }
    void say(const QString& what) const
    {
        if (m_tools.progress)
            m_tools.progress(what);
    }

    // One run of fet-cl on `rules`, into a folder of its own (the latest try's before it goes,
    // unless it holds the best timetable).
    FetSolverRun runOnce(FetChoices& now, const fet::SchoolRules& rules, int limit)
    {
        now.rules = rules;
        std::tie(m_written.activities, m_written.taskActivities)
            = m_exported.writeFetFile(now, m_fetPath, &m_written.rules);
        if (!m_runFolder.isEmpty() && m_runFolder != m_bestFolder)
            removeTree(m_runFolder);
        m_runFolder = m_results + QString::number(++m_tries);
        return runFetCl(m_tools.program, m_fetPath, m_runFolder, limit, m_tools.progress, m_tools.stops,
                        FetWaits::forLimit(limit), m_written.activities);
    }

    void tryRules(FetChoices& now, const fet::SchoolRules& rules, int limit)
    {
        m_run = runOnce(now, rules, limit);
        if (m_run.ending == FetSolverRun::Ending::Solved) {
            if (!m_bestFolder.isEmpty())
                removeTree(m_bestFolder);
            m_bestFolder = m_runFolder;
            m_best = rules;
        }
    }

    TemporaryExport& m_exported;
    FetFileWritten& m_written;
    Tools m_tools;
    int m_seconds;
    QString m_fetPath, m_results;
    int m_shortTry;
    QElapsedTimer m_clock;
    FetSolverRun m_run; // the latest try
    QString m_runFolder, m_bestFolder; // the latest try's output, and the best complete one's
    std::optional<fet::SchoolRules> m_best;
    std::optional<fet::Refusal> m_refusal;
    int m_tries = 0;
};

// Whose week changed from the earlier timetable to the one just written (when the earlier one was
// the result document itself, its copy among the earlier timetables). Nothing when either cannot
// be read: the list only helps.
QStringList weekChangesSince(const QString& earlier, const ImportReport& imported)
{
    const QString was = QFileInfo(earlier) == QFileInfo(imported.resultDocument) ? imported.keptVersion : earlier;
    if (was.isEmpty())
        return {};
    try {
        return timetable::weekChangeLines(
            timetable::weekChanges(timetable::readTimetable(was), timetable::readTimetable(imported.resultDocument)));
    } catch (const RunError&) {
        return {};
    }
}

// A stopped run's message: the timetable found kept aside, the one in place untouched, and (on the
// command line, `document` given) how to put the found one in place.
QString stoppedWithTimetable(const FetSolved& solved, const QString& document)
{
    QString message = QStringLiteral("Se ha detenido la búsqueda. FET ya había encontrado un horario completo (%1); no "
                                     "sustituye al que hay en %2, que sigue como estaba: se ha guardado aparte en %3.")
                          .arg(solved.quality.isEmpty() ? QStringLiteral("todas las horas colocadas") : solved.quality,
                               native(solved.resultDocument), native(solved.version));
    if (!document.isEmpty())
        message += QStringLiteral(" Para ponerlo en su lugar (el que hay se guarda entre los horarios anteriores): "
                                  "quintaro-cli recuperar \"%1\" \"%2\"")
                       .arg(native(document), native(solved.version));
    return message;
}

// FET's refusal, in Spanish, with what to do.
QString impossibleMessage(const std::optional<fet::Refusal>& refusal, bool commandLine)
{
    if (!refusal || refusal->said.isEmpty())
        return QStringLiteral("FET no puede resolver estos datos y no dice por qué. Compruebe en Escolaria que cada "
                              "sesión tiene su profesor y su grupo%1.")
            .arg(commandLine ? QStringLiteral(" ('quintaro-cli comprobar' ayuda)") : QString());
    return QStringLiteral("FET no puede resolver estos datos: %1. %2")
        .arg(refusal->said.join(QStringLiteral(". ")),
             refusal->easingMayHelp
                 ? QStringLiteral("Revise en Escolaria esas sesiones, o en FET las reglas del centro que las nombran.")
                 : QStringLiteral("Quite horas en Escolaria, o en FET las reglas del centro que le quitan tramos; "
                                  "relajar las reglas de huecos no sirve para esto."));
}
} // namespace

FetSolved solveWithFet(RunUi& ui, const QString& program, int seconds, const FetChoices& choices,
                       const std::function<void(const QString&)>& progress, const std::atomic_int* stops)
{
    FetSolved solved;
    InnerRunUi inner(ui);
    QTemporaryDir work; // kept when FET leaves something worth a look
    requireValid(work);

    // Export: one session for both runs: the document is chosen once, its frames asked once, its
    // bytes read once.
    Session session;
    const auto keptBytes = session.keepDocumentBytes();
    TemporaryExport exported;
    FetFileWritten written = exportForFet(exported, session, inner, choices);
    if (choices.programExits)
        session.keepDocumentsUntilExit();
    if (written.outcome != Session::Outcome::Finished) {
        solved.ending = written.outcome == Session::Outcome::NoDocument ? FetSolved::Ending::NoDocument
                                                                         : FetSolved::Ending::NotExported;
        solved.report = written.report;
        solved.message = (inner.said + inner.errors).join(u'\n');
        return solved;
    }
    const QString document = written.report.document;
    solved.kindsTaken = written.kindsTaken;
    solved.notices = written.notices;
    solved.report = fetRunReport(written.report);
    solved.frames = written.report.chosenFrames;

    // Search.
    FetChoices now = choices;
    std::optional<EarlierHours> earlier;
    if (!choices.startFrom.isEmpty()) {
        earlier = earlierHours(choices.startFrom, inner.frames().value_or(FrameSelection{}), exported.school());
        now.keepPeriods = earlier->periodsOfLesson;
    }
    FetSearch search(exported, written, work.path(), {program, progress, stops}, seconds);
    search.easeUntilPlaced(now, solved.eased);
    // From an earlier timetable a small change stays small: asking more of FET would move hours
    // the school already has on its walls.
    if (now.ease && !earlier)
        search.askMore(now, choices.rules);
    if (earlier)
        search.keepFewestMoved(now, *earlier);
    solved.activities = written.activities;
    solved.taskActivities = written.taskActivities;
    if (search.best()) {
        now.rules = *search.best();
        solved.rulesChange = fet::rulesChange(choices.rules, *search.best());
    }
    const FetSolverRun& run = search.run();
    const QString solution = search.solution();
    solved.rules = written.rules;

    // Import, or say why not.
    // What was tried, for a run that still did not place everything.
    const QString triedEasing = solved.eased.isEmpty()
        ? QString()
        : QStringLiteral(" Se probó también relajando reglas: %1.").arg(solved.eased.join(QStringLiteral("; ")));
    switch (run.ending) {
    case FetSolverRun::Ending::Solved: {
        // A run the person stopped never replaces the timetable in place: what it found goes to
        // a version of its own, which the person may put in place.
        const bool stopped = stops && stops->load() > 0;
        solved.resultDocument = choices.resultDocument.isEmpty() ? resultDocumentPath(document)
                                                                 : QFileInfo(choices.resultDocument).absoluteFilePath();
        if (stopped) {
            now.resultDocument = newVersionPath(solved.resultDocument, made_by::kFetStopped);
            now.asVersion = true;
        }
        const FetImport imported = importFetSolution(session, inner, fet::findSolution(solution), now);
        if (choices.programExits)
            session.keepDocumentsUntilExit();
        solved.report = fetRunReport(written.report, imported.report.imported);
        solved.quality = imported.quality;
        if (imported.outcome != Session::Outcome::Finished) {
            // FET's work is not lost with a result document that could not be written: its
            // folder stays, and the message says how to bring it elsewhere.
            work.setAutoRemove(false);
            solved.ending = FetSolved::Ending::FetFailed;
            solved.message = inner.errors.join(u'\n')
                           + (choices.commandLine
                                  ? QStringLiteral("\nEl horario que FET resolvió queda en %1; quintaro-cli importar \"%2\" "
                                                   "--fet \"%1\" --marcos %3 --salida OTRO.xml lo guarda donde se pueda "
                                                   "escribir.")
                                        .arg(native(solution), native(document), solved.frames.join(u','))
                                  : QStringLiteral("\nEl horario que FET resolvió queda en %1.").arg(native(solution)));
            return solved;
        }
        if (earlier) {
            solved.earlier = earlierSummary(*earlier, movedHours(*earlier, exported.school(), imported.hours));
            solved.weekChanges = weekChangesSince(choices.startFrom, imported.report.imported);
        }
        if (stopped) {
            solved.ending = FetSolved::Ending::Stopped;
            solved.version = now.resultDocument;
            solved.message = stoppedWithTimetable(solved, choices.commandLine ? document : QString());
            return solved;
        }
        solved.ending = FetSolved::Ending::Finished;
        return solved;
    }
    case FetSolverRun::Ending::Impossible:
        solved.ending = FetSolved::Ending::Impossible;
        solved.message = impossibleMessage(search.refusal(), choices.commandLine)
                       + QStringLiteral(" No se ha escrito ningún documento resultado.") + triedEasing;
        return solved;
    case FetSolverRun::Ending::TimedOut:
    case FetSolverRun::Ending::Overran:
    case FetSolverRun::Ending::Interrupted:
        solved.ending = run.ending == FetSolverRun::Ending::TimedOut  ? FetSolved::Ending::TimedOut
                      : run.ending == FetSolverRun::Ending::Overran ? FetSolved::Ending::Overran
                                                                    : FetSolved::Ending::Interrupted;
        solved.message = stoppedEarly(run, seconds, written.activities, document, choices.commandLine)
                       + QStringLiteral(" No se ha escrito ningún documento resultado.") + triedEasing;
        // Only what is there is promised: the folder is kept when it holds FET's best timetable,
        // for the command line, which can bring it back.
        if (run.bestKept && choices.commandLine) {
            work.setAutoRemove(false);
            solved.message += QStringLiteral(" Su mejor horario está en %1; quintaro-cli importar \"%2\" --fet \"%1\" "
                                             "--marcos %3 lo trae, con las horas que falten sin colocar.")
                                  .arg(native(solution), native(document), solved.frames.join(u','));
        } else if (!run.bestKept) {
            solved.message += QStringLiteral(" FET no dejó ningún horario que aprovechar.");
        }
        return solved;
    case FetSolverRun::Ending::Failed:
        work.setAutoRemove(false);
        solved.ending = FetSolved::Ending::FetFailed;
        solved.message = QStringLiteral("fet-cl terminó sin solución. FET dice: «%1». Sus archivos están en %2.")
                             .arg(run.fetWords, native(work.path()));
        return solved;
    }
    return solved;
}

} // namespace quintaro
