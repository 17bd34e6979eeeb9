/*
 * Builds the command-line help and the roff manual page from the single table commands() returns,
 * and checks a command's raw arguments against that table. usageOf gives each command's synopsis
 * line and serves both printHelp and the manual page's SYNOPSIS. optionMistake walks the arguments
 * before they are parsed and returns a message for an unknown, repeated or valueless option, or an
 * empty string when all is well. The table's texts are UTF-8 char pointers, and an empty one
 * (first character zero) means no argument list or an option without a value.
 */
#include "cli/command_table.h"

#include "quintaro_version.h"
#include "run/manual_location.h"

namespace quintaro::cli {

// Example: a command "exportar" with arguments "DOC" and options marcos (value "M,T") and csv (no
// value) gives "quintaro-cli exportar DOC [--marcos M,T] [--csv]".
QString usageOf(const Command& c)
{
    QString usage = QStringLiteral("quintaro-cli %1").arg(QString::fromUtf8(c.name));
    if (*c.arguments)
        usage += u' ' + QString::fromUtf8(c.arguments);
    for (const Option& o : c.options)
        usage += QStringLiteral(" [--%1%2]")
                     .arg(QString::fromUtf8(o.name), *o.valueName ? u' ' + QString::fromUtf8(o.valueName) : QString());
    return usage;
}

// With only null, the whole help comes out with its header and exit-code footer; otherwise only
// that command, with one line per option. only is compared by address, so it must point into
// commands().
void printHelp(QTextStream& out, const Command* only)
{
    if (!only)
        out << "Quintaro: datos de horario entre Escolaria (XML) y Velmora (tablas dBase)." << Qt::endl
            << Qt::endl
            << "Uso:" << Qt::endl;
    for (const Command& c : commands()) {
        if (only && only != &c)
            continue;
        out << "  " << usageOf(c) << Qt::endl << "      " << QString::fromUtf8(c.summary) << Qt::endl;
        if (only)
            for (const Option& o : c.options)
                out << "      --" << QString::fromUtf8(o.name)
                    << (*o.valueName ? u' ' + QString::fromUtf8(o.valueName) : QString()) << "  "
                    << QString::fromUtf8(o.description) << Qt::endl;
    }
    if (!only)
        out << Qt::endl
            << "Códigos de salida: 0 bien, 1 el proceso falló, 2 uso incorrecto, 3 no existe el documento." << Qt::endl
            << "Ayuda de una orden: quintaro-cli ORDEN --help" << Qt::endl
            << "El manual completo: quintaro-cli manual (y F1 en la ventana; también en " << manualLocation() << ")."
            << Qt::endl;
}

// Returns the first mistake found, in argument order, or an empty string.
QString optionMistake(const Command& command, const QStringList& arguments)
{
    QStringList seen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Everything after "--" is positional and is not checked.
        if (argument == u"--")
            break;
        // Positional words and a lone "-" are skipped.
        if (!argument.startsWith(u'-') || argument.size() == 1)
            continue;
        // "-x" and "--x" name the same option, and "--salida=a.csv" is cut at the "=" to give the
        // name salida.
        QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const bool inlineValue = name.contains(u'=');
        name = name.section(u'=', 0, 0);
        // -h and --help pass unchecked, and may repeat.
        if (name == u"h" || name == u"help")
            continue;
        const Option* option = nullptr;
        for (const Option& o : command.options)
            if (name == QString::fromUtf8(o.name))
                option = &o;
        if (!option) {
            QStringList known;
            for (const Option& o : command.options)
                known << QStringLiteral("--") + QString::fromUtf8(o.name);
            return QStringLiteral("La orden %1 no tiene la opción %2; tiene: %3.")
                .arg(QString::fromUtf8(command.name), argument.section(u'=', 0, 0), known.join(QStringLiteral(", ")));
        }
        // Given twice, one value would silently win ("--marcos M --marcos T" took T alone).
        if (seen.contains(name))
            return QStringLiteral("La opción --%1 está repetida; dé cada opción una sola vez (--marcos admite dos "
                                  "marcos separados por una coma: --marcos M,T).")
                .arg(name);
        seen << name;
        // A value given as the next argument is consumed so it is not read as an option:
        // ["--marcos", "--csv"] reports the missing value, while a next argument starting with a
        // single "-" is taken as the value.
        if (*option->valueName && !inlineValue) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QStringLiteral("--")))
                return QStringLiteral("Falta el valor de --%1 (%2).")
                    .arg(QString::fromUtf8(option->name), QString::fromUtf8(option->valueName));
            ++i;
        }
    }
    return {};
}
namespace {
// roff with its special characters escaped.
QString roff(QString s)
{
    // Backslashes are escaped first: escaping "-" first would make "\-", whose backslash would
    // then become "\e-".
    s.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    // A line starting with "." or "'" would be read as a roff request; the zero-width "\&" in
    // front keeps it text.
    if (s.startsWith(u'.') || s.startsWith(u'\''))
        s.prepend(QStringLiteral("\\&"));
    return s;
}

} // namespace

// Made from the same commands and options as --help, so the two cannot say different things.
void printManualPage(QTextStream& out)
{
    out << ".TH QUINTARO\\-CLI 1 \"\" \"Quintaro " << QUINTARO_VERSION << "\" \"Órdenes de usuario\"\n"
        << ".SH NOMBRE\nquintaro\\-cli \\- datos de horario entre Escolaria (XML) y Velmora (tablas dBase)\n"
        << ".SH SINOPSIS\n";
    // Each synopsis line is bold, and ".br" breaks the line between commands.
    for (const Command& c : commands())
        out << ".B " << roff(usageOf(c)) << "\n.br\n";
    out << ".SH DESCRIPCIÓN\n"
        << "Quintaro lleva los datos de horario de un centro entre Escolaria, que los exporta como un documento "
           "XML, y Velmora, que guarda sus tablas dBase en su carpeta de trabajo (C:\\eVTEMP; en Linux, dentro del "
           "prefijo de Wine). Sin Velmora, FET (el generador de horarios libre, paquete fet) resuelve el horario: "
           "\\fBresolver\\fR escribe el archivo de FET, ejecuta fet\\-cl y trae la solución; \\fBhorario\\fR la "
           "muestra como rejillas por grupo, profesor y aula (HTML o PDF). La ventana es \\fBquintaro\\fR(1).\n"
        << ".SH ÓRDENES\n";
    for (const Command& c : commands()) {
        out << ".TP\n.B " << roff(QString::fromUtf8(c.name))
            << (*c.arguments ? " " + roff(QString::fromUtf8(c.arguments)) : QString()) << "\n"
            << roff(QString::fromUtf8(c.summary)) << "\n";
        // Each option is a tagged paragraph indented under its command by .RS/.RE; .BR alternates
        // bold and roman, so the value name is bold after a roman space.
        for (const Option& o : c.options)
            out << ".RS\n.TP\n.BR \\-\\-" << roff(QString::fromUtf8(o.name))
                << (*o.valueName ? " \" \" " + roff(QString::fromUtf8(o.valueName)) : QString()) << "\n"
                << roff(QString::fromUtf8(o.description)) << "\n.RE\n";
    }
    out << ".SH ENTORNO\n.TP\n.B QUINTARO_VTEMP\nOtra carpeta de trabajo en lugar de la de Velmora.\n"
        << ".TP\n.B WINEPREFIX\nEl prefijo de Wine donde está Velmora (por omisión ~/.wine).\n"
        << ".SH ESTADO DE SALIDA\n0 bien, 1 el proceso falló, 2 uso incorrecto, 3 no existe el documento.\n"
        << ".SH EJEMPLOS\n.nf\n"
        << "quintaro\\-cli exportar escuela.xml \\-\\-marcos M,T\n"
        << "quintaro\\-cli velmora\n"
        << "quintaro\\-cli importar escuela.xml \\-\\-informe informe.csv\n"
        << "quintaro\\-cli tabla ASIGT \\-\\-csv\n"
        << "quintaro\\-cli restaurar\n"
        << "quintaro\\-cli resolver escuela.xml \\-\\-marcos M,T \\-\\-segundos 120\n"
        << "quintaro\\-cli resolver escuela.xml \\-\\-partir\\-de ResultadoZentarescuela.xml\n"
        << "quintaro\\-cli horario ResultadoZentarescuela.xml \\-\\-pdf horario.pdf\n"
        << "quintaro\\-cli versiones escuela.xml\n"
        << "quintaro\\-cli recuperar escuela.xml 1\n.fi\n"
        << ".SH VÉASE TAMBIÉN\n\\fBquintaro\\fR(1); el manual completo: \\fBquintaro\\-cli manual\\fR.\n";
    out.flush();
}

} // namespace quintaro::cli
