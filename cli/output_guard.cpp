/*
 * Stops a command before it runs when any of its file outputs (--informe, --salida, --html, --pdf)
 * would land on a file the command reads or on another of its outputs. inputsOf gathers what is
 * read: the document argument and the document paired with it, --reglas, --partir-de, --fet, and
 * the working directory's tables. refuseOutputsOverInputs compares each output against them with
 * sameFile and throws UsageError at the first clash.
 */
#include "cli/output_guard.h"

#include "platform/error.h"
#include "platform/file_identity.h"
#include "platform/work_dir.h"
#include "import/import_run.h"
#include "run/session.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace quintaro::cli {

namespace {
struct Named {
    QString path;
    QString what;
};

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

const QString kResultPrefix = QStringLiteral("ResultadoZentar");

// importar and resolver write the result document, and --salida says where.
bool writesResultDocument(const QCommandLineParser& p, const QString& command)
{
    // For these two commands with a --salida option, the result document is an output, so it is
    // not listed as an input.
    return (command == u"importar" || command == u"resolver") && p.optionNames().contains(QStringLiteral("salida"));
}

// What the command reads, or writes besides its outputs.
std::vector<Named> inputsOf(const QCommandLineParser& p, const QString& command)
{
    std::vector<Named> inputs;
    const QStringList positional = p.positionalArguments();
    // positionalArguments().at(1) is the document; tabla is left out because its second word is a
    // table name, as in "tabla ASIGT".
    if (positional.size() >= 2 && command != u"tabla") {
        const QFileInfo document(positional.at(1));
        inputs.push_back({document.absoluteFilePath(), QStringLiteral("el documento que se lee")});
        // horario reading ResultadoZentarescuela.xml also protects escuela.xml in the same folder;
        // other commands protect the result document derived from their document.
        if (command == u"horario" && document.fileName().startsWith(kResultPrefix))
            inputs.push_back({document.dir().filePath(document.fileName().mid(kResultPrefix.size())),
                              QStringLiteral("el documento de Escolaria del que salió")});
        else if (!writesResultDocument(p, command))
            inputs.push_back({resultDocumentPath(document.absoluteFilePath()), QStringLiteral("el documento resultado")});
    }
    // The school's FET rules are read and never written: a rule dropped as stale would be lost.
    if (p.optionNames().contains(QStringLiteral("reglas")) && !p.value(QStringLiteral("reglas")).isEmpty())
        inputs.push_back({p.value(QStringLiteral("reglas")), QStringLiteral("el archivo de las reglas del centro (--reglas)")});
    if (p.optionNames().contains(QStringLiteral("partir-de")) && !p.value(QStringLiteral("partir-de")).isEmpty())
        inputs.push_back({p.value(QStringLiteral("partir-de")), QStringLiteral("el horario anterior (--partir-de)")});
    if (p.optionNames().contains(QStringLiteral("fet")) && !p.value(QStringLiteral("fet")).isEmpty())
        inputs.push_back({p.value(QStringLiteral("fet")), QStringLiteral("la solución de FET que se lee")});
    // The tables of the working directory (--dir, or the default one), when it can be listed.
    const WorkDir dir(p.optionNames().contains(QStringLiteral("dir")) ? p.value(QStringLiteral("dir")) : WorkDir::defaultPath());
    // Listing the working directory may throw RunError; it is swallowed here so that the tables
    // are simply not checked.
    try {
        // Each exported table name, plus SOLUC.DBF, may match several files, and every match is
        // protected.
        for (const QString& name : exportFileSet() + QStringList{QStringLiteral("SOLUC.DBF")})
            for (const QString& path : dir.filesNamed(name))
                inputs.push_back({path, QStringLiteral("una tabla de Velmora")});
    } catch (const RunError&) {
        // An unreadable working directory is the command's own business to report.
    }
    return inputs;
}
} // namespace

void refuseOutputsOverInputs(const QCommandLineParser& p, const QString& command)
{
    std::vector<Named> outputs;
    // Only output options this command defines are collected, so an empty list returns at once
    // without listing any inputs.
    for (const char* option : {"informe", "salida", "html", "pdf"})
        if (p.optionNames().contains(QString::fromLatin1(option)))
            outputs.push_back({p.value(QString::fromLatin1(option)), QStringLiteral("--") + QString::fromLatin1(option)});
    if (outputs.empty())
        return;
    std::vector<Named> taken = inputsOf(p, command);
    for (const Named& output : outputs) {
        for (const Named& input : taken)
            if (sameFile(output.path, input.path))
                throw UsageError(QStringLiteral("%1 %2 es %3: Quintaro no escribe encima. Elija otro archivo para %1")
                                     .arg(output.what, native(output.path), input.what));
        // Each output joins the protected set after its own check, so --html x with --pdf x fails
        // on --pdf as the --html output.
        taken.push_back({output.path, QStringLiteral("también la salida de ") + output.what});
    }
}

} // namespace quintaro::cli
