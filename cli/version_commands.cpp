/*
 * Lists and restores the saved earlier timetables of a document's result. Both commands first
 * resolve the result path, from either a result document or its source document. versiones can
 * change how many versions are kept, then prints the current result and each saved version with
 * its quality, numbered from 1. recuperar takes one of those numbers or a path and puts that
 * version in place. It then reports where the replaced result went and what changed in whose week.
 */
#include "cli/version_commands.h"

#include "cli/run_output.h"
#include "import/import_run.h"
#include "platform/error.h"
#include "platform/no_follow.h"
#include "run/result_versions.h"
#include "timetable/quality.h"
#include "timetable/timetable.h"
#include "timetable/week_changes.h"

#include <QDir>
#include <QFileInfo>

namespace quintaro::cli {

namespace {
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The result document a command means: the one named, when it is a result document already, or
// the chosen document's (ResultadoZentar<DOC.xml> beside it).
QString resultOf(const QCommandLineParser& p)
{
    const QString named = documentOf(p);
    // A name that already starts with "ResultadoZentar", in any letter case, is used as it is. Any
    // other name is mapped to its result document.
    if (QFileInfo(named).fileName().startsWith(QStringLiteral("ResultadoZentar"), Qt::CaseInsensitive))
        return named;
    return resultDocumentPath(named);
}

QString qualityOf(const QString& path)
{
    // A version that cannot be read shows its error in place of the quality line, so one damaged
    // file does not stop the whole listing.
    try {
        return timetable::qualityLine(timetable::readTimetable(path).quality);
    } catch (const RunError& e) {
        return QStringLiteral("no se puede leer: ") + e.message();
    }
}
} // namespace

int versiones(const QCommandLineParser& p, QTextStream& out, QTextStream&)
{
    const QString result = resultOf(p);
    if (p.isSet(QStringLiteral("conservar"))) {
        bool ok = false;
        // --conservar must be a whole number of 1 or more. It is stored before listing, so the
        // listing header already shows the new count.
        const int count = p.value(QStringLiteral("conservar")).toInt(&ok);
        if (!ok || count < 1)
            throw UsageError(QStringLiteral("--conservar necesita un número de versiones, 1 o más (no '%1')")
                                 .arg(p.value(QStringLiteral("conservar"))));
        setKeptVersions(result, count);
    }
    out << "En su sitio, " << native(result) << ": "
        << (entryKind(result) == EntryKind::Missing ? QStringLiteral("no hay ninguno.") : qualityOf(result)) << Qt::endl;
    const std::vector<ResultVersion> versions = versionsOf(result);
    if (versions.empty()) {
        out << "No hay horarios anteriores guardados (irán a " << native(versionsFolderOf(result)) << ")." << Qt::endl;
        return Ok;
    }
    out << "Horarios anteriores en " << native(versionsFolderOf(result)) << " (se conservan los "
        << keptVersions(result) << " más recientes):" << Qt::endl;
    // The numbers printed here (i + 1) are the ones recuperar accepts, which is why both commands
    // index the same versionsOf list.
    for (size_t i = 0; i < versions.size(); ++i)
        out << "  " << (i + 1) << ". " << versions[i].made.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) << ", "
            << versions[i].maker << ". " << qualityOf(versions[i].path) << Qt::endl;
    out << "Para volver a uno: quintaro-cli recuperar \"" << native(documentOf(p)) << "\" N (N, su número)." << Qt::endl;
    return Ok;
}

int recuperar(const QCommandLineParser& p, QTextStream& out, QTextStream&)
{
    const QString result = resultOf(p);
    // The third positional argument is taken: the command, the document, then the version.
    const QString which = p.positionalArguments().value(2);
    const std::vector<ResultVersion> versions = versionsOf(result);
    QString version;
    bool number = false;
    const int n = which.toInt(&number);
    if (number) {
        // Numbers are 1-based, so 0, a negative number or a number past the count throws. With 3
        // versions, "4" fails and "3" picks versions[2].
        if (n < 1 || size_t(n) > versions.size())
            throw RunError(QStringLiteral("No hay una versión %1: hay %2 (quintaro-cli versiones las lista)")
                               .arg(which)
                               .arg(versions.size()));
        version = versions[size_t(n - 1)].path;
    } else {
        // Text that is not a number is a path. An absolute path or one that exists from the
        // working folder is used as given; any other text names a file in the versions folder.
        version = QFileInfo(which).isAbsolute() || QFileInfo::exists(which)
            ? QFileInfo(which).absoluteFilePath()
            : QDir(versionsFolderOf(result)).filePath(which);
    }
    const QString kept = restoreVersion(result, version);
    out << "Puesto en su sitio " << native(result) << " desde " << native(version) << ". " << qualityOf(result)
        << Qt::endl;
    // restoreVersion returns where it saved the result it replaced. An empty string means no
    // result was in place, so there is nothing to compare against.
    if (!kept.isEmpty()) {
        out << "El que había se ha guardado en " << native(kept) << "." << Qt::endl;
        try {
            // The week changes run from the replaced timetable to the restored one. mid(1) drops
            // the first character of the text before it is printed.
            out << timetable::weekChangesText(timetable::weekChangeLines(
                       timetable::weekChanges(timetable::readTimetable(kept), timetable::readTimetable(result))))
                       .mid(1)
                << Qt::endl;
        } catch (const RunError&) {
            // Only the list of whose week changed is missing.
        }
    }
    return Ok;
}

} // namespace quintaro::cli
