/*
 * Runs libxml2 parses under one set of rules and turns their failures into Spanish sentences.
 * parseWith sets libxml2 up once, with an external loader that refuses every resource and the
 * extra code pages. It then installs a thread-local collector for the first error and runs the
 * caller's parse function on a fresh context. It raises RunError when an external resource was
 * asked for or no document came back. readPieces and readBytes are such parse functions, fed from
 * DocumentPieces or from memory.
 */
#include "platform/xml_parse.h"

#include "platform/document_bytes.h"
#include "platform/error.h"
#include "platform/xml_code_pages.h"

#include <QDir>
#include <QScopeGuard>


#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <mutex>

#include "platform/libxml_compat.h"

namespace quintaro::xml {

namespace {

// Both helpers take a null pointer as an empty name, so an error whose str1 or str2 is unset still
// forms a sentence.
QString quoted(const char* s) { return QStringLiteral("«%1»").arg(QString::fromUtf8(s ? s : "")); }
QString tag(const char* s) { return QStringLiteral("<%1>").arg(QString::fromUtf8(s ? s : "")); }

// What a parse error means, in a sentence a school's IT person can act on, naming the element or
// the name libxml2 gives. libxml2's own words are English and are never shown; they are looked
// at only to tell apart the few causes that share one code.
QString describe(int code, const char* str1, const char* str2, const char* message)
{
    // A null message becomes an empty view, so the wording tests after the switch all fail and
    // such an error ends in the generic sentence with its code.
    const QByteArrayView english(message ? message : "");
    switch (code) {
    case XML_ERR_DOCUMENT_EMPTY:
        return QStringLiteral("está vacío o no empieza por un elemento: no es un documento XML");
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT:
    case XML_ERR_NOT_WELL_BALANCED:
        return QStringLiteral("tiene algo más después del elemento raíz, y un documento XML tiene un solo elemento "
                              "raíz");
    case XML_ERR_TAG_NAME_MISMATCH:
        // Read here as str1 the element opened and str2 the closing name; without both there is
        // nothing to name, so the sentence stays general.
        if (str1 && str2)
            return QStringLiteral("la etiqueta de cierre </%1> no cierra el elemento %2 abierto antes")
                .arg(QString::fromUtf8(str2), tag(str1));
        return QStringLiteral("una etiqueta de cierre no corresponde a la que abrió el elemento");
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED:
        if (str1)
            return QStringLiteral("se acaba antes de cerrar el elemento %1: el archivo está cortado o incompleto")
                .arg(tag(str1));
        return QStringLiteral("se acaba antes de cerrar sus elementos: el archivo está cortado o incompleto");
    case XML_ERR_GT_REQUIRED:
        return QStringLiteral("una etiqueta no termina con «>»");
    case XML_ERR_LT_REQUIRED:
    case XML_ERR_NAME_REQUIRED:
        return QStringLiteral("tiene un «<» o un «&» que no empieza una etiqueta ni una entidad; escríbalos como "
                              "&lt; y &amp;");
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
    case XML_I18N_CONV_FAILED:
        return QStringLiteral("contiene bytes que no son texto en la codificación que declara (o en UTF-8 si no "
                              "declara ninguna): guárdelo de nuevo desde Escolaria");
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_HEX_CHARREF:
        return QStringLiteral("tiene una referencia a un carácter (&#…;) que no es un carácter válido");
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_ENCODING_NAME:
        // The name brings its own leading space: with str1 the text reads «codificación «X» que»,
        // without it «codificación que», never with a double space.
        return QStringLiteral("declara una codificación%1 que no se puede leer; guárdelo en UTF-8 o en Windows-1252")
            .arg(str1 ? u' ' + quoted(str1) : QString());
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return QStringLiteral("usa una entidad%1 que no está declarada; un «&» suelto se escribe &amp;")
            .arg(str1 ? QStringLiteral(" (&%1;)").arg(QString::fromUtf8(str1)) : QString());
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return QStringLiteral("tiene un «&» que no termina en «;»; un «&» suelto se escribe &amp;");
    case XML_ERR_ENTITY_LOOP:
        return QStringLiteral("sus entidades se expanden sin límite o se nombran a sí mismas; Quintaro no lo lee");
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return QStringLiteral("un elemento repite el atributo %1").arg(quoted(str1));
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_EQUAL_REQUIRED:
        return QStringLiteral("un atributo no está escrito como nombre=\"valor\"");
    case XML_ERR_COMMENT_NOT_FINISHED:
    case XML_ERR_HYPHEN_IN_COMMENT:
        return QStringLiteral("un comentario <!-- … --> no está bien cerrado");
    case XML_ERR_CDATA_NOT_FINISHED:
    case XML_ERR_MISPLACED_CDATA_END:
        return QStringLiteral("una sección CDATA no está bien cerrada");
    case XML_ERR_RESERVED_XML_NAME:
        return QStringLiteral("la declaración <?xml …?> no está al principio del archivo");
    case XML_ERR_XMLDECL_NOT_FINISHED:
    case XML_ERR_VERSION_MISSING:
    case XML_ERR_UNKNOWN_VERSION:
        return QStringLiteral("su declaración <?xml …?> está mal escrita");
    case XML_ERR_DOCTYPE_NOT_FINISHED:
    case XML_ERR_EXT_SUBSET_NOT_FINISHED:
        return QStringLiteral("su declaración <!DOCTYPE …> está mal escrita");
    case XML_ERR_NO_MEMORY:
        return QStringLiteral("no cabe en la memoria del equipo");
    default:
        break;
    }
    // Limits libxml2 reports under a general code (which code depends on its version).
    if (english.contains("depth"))
        return QStringLiteral("anida sus elementos a más de 256 niveles, algo que ningún documento de Escolaria hace: "
                              "compruebe que es el archivo correcto");
    if (english.contains("amplification") || english.contains("Entity expan") || english.contains("entity expan"))
        return QStringLiteral("sus entidades se expanden a mucho más texto del que ocupan; Quintaro no lo lee");
    if (english.contains("huge") || english.contains("HUGE") || english.contains("too long") || english.contains("too large"))
        return QStringLiteral("tiene un texto o un nombre mayor de los 10 MB que Quintaro lee");
    // Any code not named above whose wording matches nothing lands here: code 9999 reads «…, el
    // 9999 del analizador», so the number can still be looked up in libxml2's list.
    return QStringLiteral("tiene un error de sintaxis XML, el %1 del analizador").arg(code);
}

// libxml2 2.12 made the structured error handler take a const xmlError*; the handler takes
// whichever this libxml2 declares, so the build works against both.
using StructuredErrorArgument = HandlerArgument<xmlStructuredErrorFunc>::type;

// Collects libxml2's messages during one parse instead of letting it print them.
struct ParseErrors {
    // Only the first error at level XML_ERR_ERROR or above is kept; any later one is dropped.
    QString first; // in Spanish, with where it is and libxml2's own words
    bool externalBlocked = false;
    QString blockedUri;
};
thread_local ParseErrors* t_errors = nullptr;

void collectError(void*, StructuredErrorArgument error)
{
    // t_errors is null outside parseWith, so a message arriving then changes nothing; warnings and
    // anything after the first error are ignored too.
    if (!t_errors || !error || !t_errors->first.isEmpty() || error->level < XML_ERR_ERROR)
        return;
    QString where;
    if (error->line > 0)
        where = error->int2 > 0 ? QStringLiteral(" (línea %1, columna %2)").arg(error->line).arg(error->int2)
                                : QStringLiteral(" (línea %1)").arg(error->line);
    t_errors->first = QStringLiteral("no es XML válido%1: %2")
                          .arg(where, describe(error->code, error->str1, error->str2, error->message));
}

// No document may make the parser read another file or reach the network (the document itself
// comes in through our own reader).
xmlParserInputPtr refuseExternal(const char* url, const char*, xmlParserCtxtPtr)
{
    // Only the first refused URI is kept; returning nullptr gives the parser no input, so the
    // entity stays unread.
    if (t_errors && !t_errors->externalBlocked) {
        t_errors->externalBlocked = true;
        t_errors->blockedUri = QString::fromUtf8(url ? url : "");
    }
    return nullptr;
}

void initialise()
{
    // call_once runs the setup a single time even when several threads parse at once; the loader
    // and the code pages must be in place before any parse.
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternal);
        registerCodePages();
    });
}

} // namespace

// NONET keeps libxml2 off the network; NOENT replaces entity references by their text, so the
// streaming callbacks and the tree receive the expanded text.
int parseOptions() { return XML_PARSE_NONET | XML_PARSE_NOENT; }

// COMPACT only matters for a built tree, where libxml2 may store short texts inside their nodes;
// the streaming capture takes plain parseOptions.
int treeParseOptions() { return parseOptions() | XML_PARSE_COMPACT; }

namespace {
int readPiece(void* context, char* buffer, int len) { return static_cast<DocumentPieces*>(context)->read(buffer, len); }
// The pieces belong to the caller, who checks their failure afterwards, so closing does nothing
// and reports success with 0.
int closeNothing(void*) { return 0; }
} // namespace

xmlDoc* readPieces(xmlParserCtxt* ctxt, DocumentPieces& pieces, int options)
{
    xmlDoc* doc = xmlCtxtReadIO(ctxt, readPiece, closeNothing, &pieces, nullptr, nullptr, options);
    if (!doc)
        pieces.throwIfFailed(); // the disk's failure, not the parser's word on what it got
    return doc;
}

xmlDoc* readBytes(xmlParserCtxt* ctxt, const QByteArray& content, int options)
{
    return xmlCtxtReadMemory(ctxt, content.constData(), int(content.size()), nullptr, nullptr, options);
}

xmlDoc* parseWith(const QString& name, const std::function<xmlDoc*(xmlParserCtxt*)>& parse)
{
    // The collector is installed before the context exists and removed only after the last error
    // has been read, so every message of this parse lands in errors.
    initialise();
    ParseErrors errors;
    t_errors = &errors;
    xmlSetStructuredErrorFunc(nullptr, collectError);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    // Undone however the parse ends (a reader may raise its own error).
    const auto cleanUp = qScopeGuard([&ctxt] {
        if (ctxt)
            xmlFreeParserCtxt(ctxt);
        ctxt = nullptr;
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        t_errors = nullptr;
    });
    xmlDoc* doc = ctxt ? parse(ctxt) : nullptr;
    // When nothing came through collectError, the context's last error supplies the message,
    // without a line or column.
    if (ctxt && !doc && errors.first.isEmpty()) {
        const xmlError* last = xmlCtxtGetLastError(ctxt);
        if (last && last->code != XML_ERR_OK)
            errors.first = QStringLiteral("no es XML válido: %1").arg(describe(last->code, last->str1, last->str2, last->message));
    }
    // Freed only now, after its last error was read; ctxt is set null so the guard does nothing
    // more.
    if (ctxt)
        xmlFreeParserCtxt(ctxt);
    ctxt = nullptr;
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    t_errors = nullptr;

    // A refused external resource outranks everything else: even a document that parsed is freed,
    // and the message names the URI.
    if (errors.externalBlocked) {
        xmlFreeDoc(doc);
        throw RunError(QStringLiteral("El documento %1 pide leer un recurso externo (%2); Quintaro no lo permite")
                           .arg(name, errors.blockedUri));
    }
    // With no document and no collected error, a generic sentence is used, so the RunError always
    // says something.
    if (!doc) {
        throw RunError(QStringLiteral("No se puede leer el documento XML %1: %2")
                           .arg(name, errors.first.isEmpty() ? QStringLiteral("el analizador de XML lo rechazó sin decir por qué") : errors.first));
    }
    // The caller owns the document and frees it with xmlFreeDoc.
    return doc;
}

} // namespace quintaro::xml
