/*
 * Runs the command-line front end from a table of commands. Each command has a name, its
 * positional arguments, a description, its options and a handler. run() finds the command named by
 * the first argument, builds a QCommandLineParser from that command's options, checks the
 * positional count and calls the handler, turning UsageError and RunError into the Usage and
 * RunFailed codes. exportar, importar, comprobar and codigos work through a Session with a CliUi
 * that takes the frames from --marcos or asks on the terminal. tabla, velmora and restaurar first
 * hold the working directory through workDirOf.
 */
#include "cli/commands.h"

#include "cli/cli_ui.h"
#include "cli/command_table.h"
#include "cli/fet_commands.h"
#include "cli/output_guard.h"
#include "cli/run_output.h"
#include "cli/table_printer.h"
#include "cli/timetable_command.h"
#include "cli/version_commands.h"
#include "export/export_document.h"
#include "export/used_codes.h"
#include "fet/school_fit.h"
#include "platform/error.h"
#include "platform/input_file.h"
#include "platform/whole_file.h"
#include "platform/held_work_dir.h"
#include "platform/table_staging.h"
#include "platform/text.h"
#include "run/manual_location.h"
#include "run/original_names.h"
#include "quintaro_version.h"
#include "run/report_text.h"
#include "run/session.h"
#include "tables/period_kinds.h"
#include "tables/school_tables.h"
#include "tools/velmora_standin.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <map>
#include <vector>

namespace quintaro::cli {

namespace {

#ifdef Q_OS_WIN
const Option kDir{"dir", "CARPETA", "Carpeta de trabajo de Velmora (por omisión QUINTARO_VTEMP o C:\\VTEMP)."};
#else
const Option kDir{"dir", "CARPETA",
                  "Carpeta de trabajo de Velmora (por omisión QUINTARO_VTEMP o C:\\VTEMP dentro de Wine)."};
#endif

// The kinds given here are passed through kindsOf() to whatever reads period kinds, beside the
// fixed list the description names.
const Option kBreaks{"no-lectivos", "TEXTO[,TEXTO]",
                     "Tipos de tramo que el centro usa para sus descansos, además de Recreo, Descanso, Patio, "
                     "Comida, Almuerzo, Comedor, Pausa y No lectivo."};

// What a school asks of its timetable, for the FET runs.
const Option kStudentGaps{"huecos-alumnos", "N|no", "Huecos a la semana que puede tener un grupo (por omisión 0)."};
const Option kTeacherGaps{"huecos-profesor", "N|no",
                          "Huecos a la semana que puede tener un profesor (por omisión 3)."};
const Option kEarly{"primera-hora", "si|no", "Cada grupo empieza cada día en su primer tramo lectivo (por omisión si)."};
const Option kDifferentDays{"dias-distintos", "si|no",
                            "Las horas de una sesión, en días distintos cuando caben (por omisión si)."};
const Option kFullDays{"dias-completos", "si|no",
                       "Cada grupo tiene clase todos los días, dos horas al menos, si su semana las tiene (por "
                       "omisión si)."};
const Option kBlocks{"bloques", "MATERIA[:N][,MATERIA[:N]]",
                     "Materias cuyas horas van seguidas en un mismo día (módulos de FP, talleres): todas las de "
                     "cada sesión juntas, o de N en N."};
const Option kTeacherHoursDaily{"horas-dia-profesor", "N|no",
                                "Horas de clase y tareas que puede tener un profesor en un día (por omisión no: sin "
                                "límite)."};

const Option kRules{"reglas", "ANTERIOR.fet",
                    "Conserva las reglas que el centro añadió en FET a ese archivo (profesores no disponibles, "
                    "actividades a la misma hora, aulas…)."};

const Option kResultOutput{"salida", "ARCHIVO",
                           "Dónde escribir el documento resultado (por omisión ResultadoZentar<DOC.xml>, junto al "
                           "documento)."};

const Option kReport{"informe", "ARCHIVO",
                     "Escribe además el informe en ARCHIVO, como CSV (categoría;sesión;valor;detalle)."};

// --dir, or the default working directory, held for this command (locked, an interrupted swap
// finished first and said on `err`); not made when missing (these commands need tables there).
HeldWorkDir workDirOf(const QCommandLineParser& p, QTextStream& err)
{
    // The empty default of --dir is passed on as is, and holdWorkDir picks the default directory.
    HeldWorkDir held = holdWorkDir(p.value(QStringLiteral("dir")), false, exportFileSet());
    if (!held.recovered.isEmpty())
        err << text::withFullStop(held.recovered) << Qt::endl;
    return held;
}

int exportar(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    const QStringList frames = framesOf(p);
    // The document path is made absolute before the UI and the session see it.
    CliUi ui(QFileInfo(p.positionalArguments().at(1)).absoluteFilePath(), frames, out, err);
    Session session;
    session.setWorkDirectory(p.value(QStringLiteral("dir")));
    const RunResult run = session.runExport(ui);
    const RunReport& report = run.report;
    // finish() turns the outcome into the exit code and says what happened. The session's
    // documents are kept only after that.
    const int code = finish(run.outcome, report, ui, out, err);
    session.keepDocumentsUntilExit();
    if (run.outcome == Session::Outcome::Failed) {
        printReport(p, report, err);
        // Only a document that could be read has problems for comprobar to list.
        const QString document = QFileInfo(p.positionalArguments().at(1)).absoluteFilePath();
        // The hint is given only for a regular file within kMaxDocumentBytes. A folder, a missing
        // path or a file too large to read gets the report alone.
        if (inputKind(document) == InputKind::File && QFileInfo(document).size() <= kMaxDocumentBytes)
            err << "Para ver todos los problemas del documento a la vez: quintaro-cli comprobar \""
                << QDir::toNativeSeparators(document) << '"'
                << (frames.isEmpty() ? QString() : QStringLiteral(" --marcos ") + frames.join(u',')) << '.' << Qt::endl;
    }
    if (run.outcome == Session::Outcome::Finished) {
        const WorkDir dir(report.workDirectory);
        out << "Tablas de Velmora en " << QDir::toNativeSeparators(dir.path());
        // The first export into an empty folder replaced nothing, and promises nothing back.
        if (!dir.subfolder(kPreviousFolder).filesNamed(QStringLiteral("ASIGT.DBF")).isEmpty())
            out << " (las que había quedan en " << kPreviousFolder << "; 'quintaro-cli restaurar' las devuelve)";
        out << '.' << Qt::endl;
        printReport(p, report, out);
        // With one frame nothing is asked, but a --marcos that names another is worth telling.
        // (An identifier longer than 10 characters is compared as the table keeps it.)
        for (const QString& wanted : frames)
            if (!report.chosenFrames.contains(text::left(text::trimmed(wanted), kFrameIdWidth)))
                out << "Aviso: el documento no tiene el marco '" << text::trimmed(wanted)
                    << "' de --marcos; tiene un solo marco horario (" << report.chosenFrames.join(u',')
                    << ") y se ha exportado ese." << Qt::endl;
    }
    return code;
}

int importar(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    // --fet hands the whole command to importFet, so none of the checks below apply to it.
    if (p.isSet(QStringLiteral("fet")))
        return importFet(p, out, err);
    if (p.isSet(QStringLiteral("marcos")))
        throw UsageError(QStringLiteral("--marcos solo vale en importar con --fet: la solución de Velmora ya es de los "
                                        "marcos que se exportaron"));
    // The import has no frame question, so the UI gets no wanted frames.
    CliUi ui(QFileInfo(p.positionalArguments().at(1)).absoluteFilePath(), {}, out, err);
    Session session;
    session.setWorkDirectory(p.value(QStringLiteral("dir")));
    session.setResultDocument(p.value(QStringLiteral("salida")));
    const RunResult run = session.runImport(ui);
    const int code = finish(run.outcome, run.report, ui, out, err);
    session.keepDocumentsUntilExit();
    if (run.outcome == Session::Outcome::Finished) {
        printReport(p, run.report, out);
        if (run.report.imported.hadSchedule)
            out << "Aviso: el documento elegido ya tenía una sección horario; se ha dejado como estaba y las franjas "
                   "van en la sección nueva, al final."
                << Qt::endl;
    }
    return code;
}

int tabla(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    // A name ("ASIGT", "asigt.dbf") is looked for in the working directory; a path is taken as given.
    QString name = p.positionalArguments().at(1);
    // Either slash counts as a path. For a name the .dbf ending is dropped in any case, e.g.
    // "asigt.dbf" becomes "asigt", but a path such as "x/ASIGT.DBF" is kept whole.
    const bool isPath = name.contains(u'/') || name.contains(u'\\');
    if (!isPath && name.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
        name.chop(4);
    std::optional<HeldWorkDir> held;
    if (!isPath)
        held.emplace(workDirOf(p, err));
    // For a path no working directory is held, and the empty WorkDir is only there to fill `dir`.
    const WorkDir dir = held ? held->dir : WorkDir(QString());
    const QString path = isPath ? name : dir.tablePath(name);
    if (!QFileInfo(path).isFile())
        throw RunError(isPath ? QStringLiteral("No existe la tabla %1").arg(QDir::toNativeSeparators(path))
                              : QStringLiteral("No existe la tabla %1 en %2").arg(name.toUpper(), QDir::toNativeSeparators(dir.path())));
    // The table is opened shared.
    DbfTable table(path, DbfTable::Access::Shared);
    printTable(table, out, p.isSet(QStringLiteral("csv")));
    return Ok;
}

int velmora(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    const HeldWorkDir held = workDirOf(p, err);
    const StandinReport r = runVelmoraStandin(held.dir, kindsOf(p));
    out << "SOLUC escrita: " << r.lessons << " sesiones, " << r.hours << " horas semanales; " << r.placed
        << " colocadas (" << r.withoutRoom << " sin aula), " << r.unplaced << " sin colocar (DIA 0)" << Qt::endl;
    return Ok;
}

int manual(const QCommandLineParser&, QTextStream& out, QTextStream&)
{
    // The manual is read from the program's Qt resources. When it is not there, the error points
    // to manualLocation() instead.
    QFile file(QStringLiteral(":/manual/manual.md"));
    if (!file.open(QIODevice::ReadOnly))
        throw RunError(QStringLiteral("El manual no está en este programa; puede leerlo en %1").arg(manualLocation()));
    out << QString::fromUtf8(file.readAll());
    return Ok;
}

int comprobar(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    const QStringList frames = framesOf(p);
    CliUi ui(QFileInfo(p.positionalArguments().at(1)).absoluteFilePath(), frames, out, err);
    Session session;
    // What any solver will meet: how each period kind is taken, and the groups that cannot fit.
    const DocumentCheck check = session.checkDocument(ui);
    // With no document there is nothing to check, and finish() reports that as any command would.
    if (check.outcome == Session::Outcome::NoDocument)
        return finish(check.outcome, check.report, ui, out, err);
    QStringList kinds;
    fet::SchoolFit fit;
    // Period kinds and the fit need the folder of tables the check made. The original names also
    // need the document as read; without it the fit gets empty names.
    if (check.folder) {
        const tables::SchoolTables school = tables::readSchoolTables(check.tables());
        kinds = tables::kindsTaken(school.periods, kindsOf(p));
        const OriginalNames names
            = check.read ? originalNames(check.tables(), check.read->capture(), true).names : OriginalNames{};
        fit = fet::schoolFit(school, names, kindsOf(p));
    }
    const RunReport& report = check.report;
    const qsizetype stops = report.exported.count(Finding::WouldStop);
    // Periods with impossible times, and groups or teachers over their periods, are exported as
    // written, but no timetable can be made on them.
    const qsizetype impossible = report.exported.count(Finding::ImpossibleTime);
    const qsizetype unplaceable = fit.errors.size();
    // Warnings are all findings except the WouldStop and ImpossibleTime ones. The fit errors are
    // not findings, so they add to the errors only. For example, 10 findings with 2 WouldStop and
    // 1 ImpossibleTime, plus 3 fit errors, print "6 errores" and "7 avisos".
    const qsizetype warnings = qsizetype(report.exported.findings.size()) - stops - impossible;
    // Exactly 1 takes the singular "error"; 0 and every other count take "errores".
    const auto errors = [](qsizetype n) { return QString::number(n) + QLatin1StringView(n == 1 ? " error" : " errores"); };
    if (stops > 0)
        out << "La exportación se detendría: " << errors(stops + impossible + unplaceable)
            << " que corregir en Escolaria, y " << warnings << " avisos para revisar." << Qt::endl;
    else if (impossible + unplaceable > 0)
        out << "El documento se exportaría, pero ningún horario se puede hacer sobre él: "
            << errors(impossible + unplaceable) << " que corregir en Escolaria ("
            << QStringList{impossible > 0 ? QStringLiteral("tramos con horas imposibles") : QString(),
                           unplaceable > 0 ? QStringLiteral("más horas que tramos lectivos") : QString()}
                   .filter(QRegularExpression(QStringLiteral(".")))
                   .join(QStringLiteral("; "))
            << "), y " << warnings << " avisos para revisar." << Qt::endl;
    else
        out << "El documento se exportaría sin errores; " << warnings << " avisos para revisar." << Qt::endl;
    if (!kinds.isEmpty())
        out << "Tramos por su Tipo: " << kinds.join(QStringLiteral("; ")) << '.' << Qt::endl;
    if (!fit.errors.isEmpty())
        out << "Ni Velmora ni FET podrán colocar todas las horas:" << Qt::endl
            << "  " << fit.errors.join(QStringLiteral(".\n  ")) << '.' << Qt::endl;
    for (const QString& notice : fit.warnings)
        out << "Aviso: " << notice << '.' << Qt::endl;
    printReport(p, report, out);
    // Warnings alone still give Ok. Any stop, impossible time or unplaceable group gives
    // RunFailed.
    return stops + impossible + unplaceable > 0 ? RunFailed : Ok;
}

// The document's texts behind a table's stored names, for the names stored otherwise than written:
// found through the form the table stores them in, or the start of it when the field cut them.
class DocumentTexts {
public:
    // Maps each text's stored form, as the table would keep it, to the text itself, with the
    // surrounding spaces trimmed.
    DocumentTexts(const DbfTable& table, const XmlCapture& document, const std::vector<const char*>& paths)
    {
        for (const char* path : paths) {
            const CapturedList& list = document.select(path);
            for (size_t i = 0; i < list.size(); ++i) {
                const QString text = QString::fromUtf8(list.text(i)).trimmed();
                m_textOfStored.emplace(table.asStored(text), text); // the first text of a form keeps it
            }
        }
    }
    // The document's text for a stored name, when it differs from it; empty otherwise.
    QString of(const QString& storedName) const
    {
        if (storedName.isEmpty())
            return {};
        // The texts that start with the stored name come first from its place in the order.
        const auto it = m_textOfStored.lower_bound(storedName);
        // Every key that starts with storedName sorts at or after it, and any key at or after it
        // that does not start with it sorts after all of those. So the first key from lower_bound
        // is a prefix match if any key is. Only that one candidate is tried, and a text equal to
        // the stored name counts as no difference.
        if (it == m_textOfStored.end() || !it->first.startsWith(storedName) || it->second == storedName)
            return {};
        return it->second;
    }

private:
    std::map<QString, QString> m_textOfStored;
};

// Each table's code beside the whole name it stands for, as the export would write them; and the
// document's own text where the table could not keep it (a character outside its code page, a
// name cut to its field).
void listCodes(const WorkDir& dir, const XmlCapture& document, bool csv, QTextStream& out)
{
    // Each entry names a table, its code and name fields, the heading for the plain listing and
    // the document paths its names come from. The four are listed in this order.
    const struct {
        const char* table;
        const char* code;
        const char* name;
        const char* heading;
        std::vector<const char*> texts; // the document's texts the rows come from
    } tables[] = {{"ASIGNOMT", "COD", "NOMBRE", "Asignaturas y tareas", {paths::kMaterias, paths::kTareas}},
                  {"PROFT", "ABREV", "NOMBRE", "Profesores", {paths::kProfesorNombreCompleto}},
                  {"AULAT", "ABREV", "NOMBRE", "Aulas", {paths::kAulaNombre}},
                  {"GRUPOST", "ABREV", "DESCRIP", "Grupos", {paths::kGrupoNombre}}};
    if (csv)
        out << "tabla;código;nombre;nombre en el documento" << Qt::endl;
    for (const auto& t : tables) {
        // Every table is opened shared. fieldIndex finds the code and name columns by their field
        // names.
        DbfTable table(dir.tablePath(QString::fromLatin1(t.table)), DbfTable::Access::Shared);
        const int code = table.fieldIndex(QString::fromLatin1(t.code));
        const int name = table.fieldIndex(QString::fromLatin1(t.name));
        const DocumentTexts written(table, document, t.texts);
        if (!csv)
            out << t.heading << " (" << t.table << "." << t.code << "):" << Qt::endl;
        for (table.first(); !table.eof(); table.next()) {
            const QString stored = table.text(name);
            const QString own = written.of(stored);
            if (csv)
                out << text::csvRow({QString::fromLatin1(t.table), table.text(code), stored, own}) << Qt::endl;
            else
                out << "  " << table.text(code).leftJustified(kCodeLength) << "  " << stored
                    << (own.isEmpty() ? QString() : QStringLiteral("  (en el documento: %1)").arg(own)) << Qt::endl;
        }
    }
}

int codigos(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    const QStringList frames = framesOf(p);
    CliUi ui(QFileInfo(p.positionalArguments().at(1)).absoluteFilePath(), frames, out, err);
    Session session;
    const bool csv = p.isSet(QStringLiteral("csv"));
    const DocumentCheck check = session.checkDocument(ui);
    // As in comprobar, a missing document ends at finish() before anything is listed.
    if (check.outcome == Session::Outcome::NoDocument)
        return finish(check.outcome, check.report, ui, out, err);
    // The listing is of tables the steps made to the end; a check that found what would stop
    // the export still made them, and says so after.
    // The texts are those the check read: the document is not read again.
    if (check.folder && check.read)
        listCodes(check.tables(), check.read->capture(), csv, out);
    // After the listing, a failed check still gives RunFailed, with a pointer to comprobar on err.
    if (check.outcome == Session::Outcome::Failed) {
        err << "El documento no se puede exportar tal como está; 'quintaro-cli comprobar' dice por qué." << Qt::endl;
        return RunFailed;
    }
    return Ok;
}

int restaurar(const QCommandLineParser& p, QTextStream& out, QTextStream& err)
{
    const HeldWorkDir held = workDirOf(p, err);
    // restorePreviousExport swaps the previous tables with the current ones, so the current ones
    // become the previous set.
    restorePreviousExport(held.dir);
    out << "Se han vuelto a poner las tablas de la exportación anterior en " << QDir::toNativeSeparators(held.dir.path())
        << "; las que había quedan como anteriores (otro 'restaurar' las devuelve)." << Qt::endl;
    return Ok;
}

} // namespace

const std::vector<Command>& commands()
{
    // The list is built on the first call and shared after that. Each entry holds a name, its
    // positional arguments as space-separated words, a description, its options and its handler.
    // An option with an empty value name is a flag.
    static const std::vector<Command> all = {
        {"exportar",
         "DOC.xml",
         "Convierte el documento de Escolaria en las seis tablas de Velmora.",
         {{"marcos", "ID[,ID]", "Marcos horarios elegidos (uno o dos), si el documento tiene varios."}, kDir, kReport},
         exportar},
        {"importar",
         "DOC.xml",
         "Escribe la solución de Velmora (SOLUC), o la de FET con --fet, como sección horario en "
         "ResultadoZentar<DOC.xml>.",
         {kDir, kReport,
          {"fet", "RUTA", "La solución de FET: la carpeta de resultados de fet-cl o su archivo …_activities.xml."},
          {"marcos", "ID[,ID]", "Con --fet: los marcos horarios del archivo de FET, si su solución no los dice."},
          kBreaks, kResultOutput},
         importar},
        {"tabla",
         "NOMBRE",
         "Muestra los campos y las filas de una tabla de la carpeta de trabajo.",
         {{"csv", "", "Escribe las filas como CSV."}, kDir},
         tabla},
        {"velmora", "", "Sustituto de Velmora: coloca las sesiones de ASIGT y escribe SOLUC.", {kDir, kBreaks}, velmora},
        {"manual", "", "Muestra el manual de Quintaro (el mismo que abre F1 en la ventana).", {}, manual},
        {"comprobar",
         "DOC.xml",
         "Lee el documento como la exportación y lista todos sus problemas a la vez, sin escribir nada.",
         {{"marcos", "ID[,ID]", "Marcos horarios elegidos (uno o dos), si el documento tiene varios."}, kBreaks, kReport},
         comprobar},
        {"codigos",
         "DOC.xml",
         "Muestra el código que cada asignatura, profesor, aula y grupo recibe en las tablas de Velmora.",
         {{"marcos", "ID[,ID]", "Marcos horarios elegidos (uno o dos), si el documento tiene varios."},
          {"csv", "", "Escribe la lista como CSV (tabla;código;nombre)."}},
         codigos},
        {"fet",
         "DOC.xml",
         "Escribe el archivo de FET (el generador de horarios libre) del documento, para resolverlo con fet-cl.",
         {{"marcos", "ID[,ID]", "Marcos horarios elegidos (uno o dos), si el documento tiene varios."},
          {"salida", "ARCHIVO", "Dónde escribirlo (por omisión, junto al documento con la extensión .fet)."}, kBreaks,
          kStudentGaps, kTeacherGaps, kTeacherHoursDaily, kEarly, kFullDays, kDifferentDays, kBlocks, kRules, kReport},
         fetFile},
        {"resolver",
         "DOC.xml",
         "Resuelve el horario con FET (fet-cl) y escribe el resultado en ResultadoZentar<DOC.xml>.",
         {{"marcos", "ID[,ID]", "Marcos horarios elegidos (uno o dos), si el documento tiene varios."},
          {"segundos", "N", "Tiempo máximo que FET puede buscar, en segundos (por omisión 300)."},
          {"fet-cl", "RUTA", "El programa fet-cl, si no está en el PATH ni en QUINTARO_FET_CL."}, kBreaks,
          kStudentGaps, kTeacherGaps, kTeacherHoursDaily, kEarly, kFullDays, kDifferentDays, kBlocks,
          {"relajar", "si|no",
           "Si FET no puede con todas las reglas, probar de nuevo relajándolas una a una, cada vez con --segundos "
           "(por omisión si)."},
          {"relajar-alumnos", "si|no", "Relajar también, en último lugar, los huecos de los grupos (por omisión no)."},
          kRules, kReport, kResultOutput,
          {"partir-de", "RESULTADO.xml",
           "Parte del horario de ese documento resultado: las sesiones que no cambiaron piden a FET sus horas de "
           "entonces, y un cambio pequeño mueve pocas horas."}},
         resolver},
        {"horario",
         "RESULTADO.xml",
         "Muestra el horario de un documento resultado como rejillas por grupo, profesor y aula (HTML o PDF).",
         {{"html", "ARCHIVO", "Escribe una página HTML con todas las rejillas (una por página al imprimir)."},
          {"pdf", "ARCHIVO",
           "Escribe las rejillas como PDF, una por página A4 apaisada, y una hoja de guardias por día."},
          {"centro", "NOMBRE", "El nombre del centro, en la cabecera de cada página."},
          {"ics", "CARPETA",
           "Escribe en CARPETA un calendario (.ics) por profesor y por grupo, para llevar el horario en el "
           "teléfono (necesita --inicio)."},
          {"inicio", "AAAA-MM-DD", "El primer día de clase del curso, para --ics."},
          {"fin", "AAAA-MM-DD", "El último día de clase (por omisión, el 30 de junio siguiente), para --ics."},
          {"grupo", "NOMBRE", "Solo la rejilla de ese grupo."},
          {"profesor", "NOMBRE", "Solo la rejilla de ese profesor (su nombre corto)."},
          {"aula", "NOMBRE", "Solo la rejilla de esa aula."}},
         horario},
        {"restaurar",
         "",
         "Vuelve a poner las tablas que sustituyó la última exportación (y guarda las actuales).",
         {kDir},
         restaurar},
        {"versiones",
         "DOC.xml",
         "Lista los horarios anteriores del documento resultado, que Quintaro guarda antes de sustituirlo, con "
         "su calidad.",
         {{"conservar", "N", "Cuántos horarios anteriores se guardan como mucho (por omisión 30); los más viejos se "
                             "borran."}},
         versiones},
        {"recuperar",
         "DOC.xml VERSIÓN",
         "Vuelve a poner en su sitio un horario anterior (su número en 'versiones', o su archivo); el que había se "
         "guarda entre los anteriores.",
         {},
         recuperar},
    };
    return all;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    // --pagina-man, --version and the help words count only as the first argument, before any
    // command is looked up.
    if (!arguments.isEmpty() && arguments.front() == u"--pagina-man") {
        printManualPage(out);
        return Ok;
    }
    if (!arguments.isEmpty() && arguments.front() == u"--version") {
        out << "quintaro-cli " << QUINTARO_VERSION_FULL << Qt::endl;
        return Ok;
    }
    if (arguments.isEmpty() || arguments.front() == u"--help" || arguments.front() == u"-h"
        || arguments.front() == u"ayuda" || arguments.front() == u"help") {
        // With no arguments at all the help goes to err and the exit code is Usage. An explicit
        // request for help prints to out and returns Ok.
        printHelp(arguments.isEmpty() ? err : out);
        return arguments.isEmpty() ? Usage : Ok;
    }
    // The command in any letter case, as the window takes its two words ("EXPORTAR", "Importar").
    const Command* command = nullptr;
    // Every entry is compared and the last match is kept.
    for (const Command& c : commands())
        if (arguments.front().compare(QString::fromUtf8(c.name), Qt::CaseInsensitive) == 0)
            command = &c;
    if (!command) {
        err << "Orden desconocida: " << arguments.front() << Qt::endl;
        printHelp(err);
        return Usage;
    }

    QCommandLineParser parser;
    // A single dash with a word is read as a long option, so "-marcos" works as "--marcos".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Muestra esta ayuda.")));
    for (const Option& o : command->options) {
        // A value name whose first character is the terminator, i.e. empty, makes the option a
        // flag without a value.
        if (*o.valueName)
            parser.addOption(QCommandLineOption(QString::fromUtf8(o.name), QString::fromUtf8(o.description),
                                                QString::fromUtf8(o.valueName)));
        else
            parser.addOption(QCommandLineOption(QString::fromUtf8(o.name), QString::fromUtf8(o.description)));
    }
    // optionMistake() looks at the arguments after the command before Qt parses them, and its
    // message comes first.
    if (const QString wrong = optionMistake(*command, arguments.mid(1)); !wrong.isEmpty()) {
        err << wrong << Qt::endl << "Uso: " << usageOf(*command) << Qt::endl;
        return Usage;
    }
    // The parser takes the first element as the program name, so a name is put in front. That
    // leaves the command itself at position 0 of the positional arguments, and the document at 1.
    if (!parser.parse(QStringList{QStringLiteral("quintaro-cli")} + arguments)) {
        // Whatever optionMistake() did not foresee; Qt's own words follow ours.
        err << "No se entienden las opciones de " << command->name << " (" << parser.errorText() << ")." << Qt::endl
            << "Uso: " << usageOf(*command) << Qt::endl;
        return Usage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        printHelp(out, command);
        return Ok;
    }
    // The command name counts as one positional argument. For example, "DOC.xml VERSIÓN" gives 3,
    // and an empty argument string gives 1.
    const qsizetype wanted = 1 + QString::fromUtf8(command->arguments).split(u' ', Qt::SkipEmptyParts).size();
    const qsizetype given = parser.positionalArguments().size();
    if (given != wanted) {
        if (given < wanted)
            err << "Falta " << command->arguments << ": la orden " << command->name << " lo necesita." << Qt::endl;
        else
            err << "Sobra " << parser.positionalArguments().mid(wanted).join(QStringLiteral(" "))
                << ": la orden " << command->name << " no lo admite." << Qt::endl;
        err << "Uso: " << usageOf(*command) << Qt::endl;
        return Usage;
    }
    try {
        // refuseOutputsOverInputs runs inside the try block, so a UsageError or RunError it raises
        // is reported like one from the handler.
        refuseOutputsOverInputs(parser, QString::fromUtf8(command->name));
        return command->run(parser, out, err);
    } catch (const UsageError& e) {
        err << text::withFullStop(e.message()) << Qt::endl << "Uso: " << usageOf(*command) << Qt::endl;
        return Usage;
    } catch (const RunError& e) {
        err << "Error: " << text::withFullStop(e.message()) << Qt::endl;
        return RunFailed;
    }
}

} // namespace quintaro::cli
