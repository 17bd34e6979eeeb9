#include "platform/xml_section_save.h"

#include "platform/document_bytes.h"
#include "platform/error.h"
#include "platform/whole_file.h"
#include "platform/xml_capture.h"
#include "platform/xml_parse.h"
#include "platform/xml_save_detail.h"

#include <QDir>
#include <QIODevice>
#include <QScopeGuard>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>


namespace quintaro {

namespace {

using xml::SaveTarget;

// What is written for the parser's events is handed on in blocks of this size.
constexpr qsizetype kBlock = 64 * 1024;

QByteArrayView bytesOf(const xmlChar* s) { return QByteArrayView(reinterpret_cast<const char*>(s)); }

// The bytes libxml2's serialiser escapes in a text node and in an attribute's value.
struct EscapeTable {
    bool text[256] = {};
    bool attribute[256] = {};
    constexpr EscapeTable()
    {
        for (unsigned char c : {'<', '>', '&', '\r'})
            text[c] = true;
        for (unsigned char c : {'<', '>', '&', '\r', '\n', '\t', '"'})
            attribute[c] = true;
    }
};
constexpr EscapeTable kEscape;

QByteArrayView escapeOf(unsigned char c)
{
    switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '\r': return "&#13;";
    case '\n': return "&#10;";
    case '\t': return "&#9;";
    default: return "&quot;";
    }
}

void appendEscaped(QByteArray& out, const xmlChar* text, qsizetype length, const bool (&escaped)[256])
{
    const auto* chars = reinterpret_cast<const char*>(text);
    qsizetype run = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (!escaped[text[i]])
            continue;
        out.append(chars + run, i - run).append(escapeOf(text[i]));
        run = i + 1;
    }
    out.append(chars + run, length - run);
}

// A namespace's URI between quotes, as libxml2 writes it: in double quotes, in single ones when it
// holds a double quote and no single one, and with "&quot;" for its double quotes when it holds both.
void appendQuoted(QByteArray& out, QByteArrayView uri)
{
    const bool doubleQuote = uri.contains('"');
    if (doubleQuote && !uri.contains('\'')) {
        out.append('\'').append(uri).append('\'');
        return;
    }
    out.append('"');
    if (doubleQuote)
        out.append(uri.toByteArray().replace("\"", "&quot;"));
    else
        out.append(uri);
    out.append('"');
}

// An element's or attribute's name as the tree holds it: with its prefix, which is its own even
// when no namespace of that prefix is in scope.
void appendName(QByteArray& out, const xmlChar* prefix, const xmlChar* localname)
{
    if (prefix)
        out.append(bytesOf(prefix)).append(':');
    out.append(bytesOf(localname));
}

// Writes the document as libxml2's serialiser writes its whole tree, while it is parsed: the
// declaration and the nodes before the root come from the tree builder, which builds no more than
// the root element itself; everything inside the root is written straight from the parser's
// events, byte for byte as the serialiser would write the nodes the tree builder would have made
// of them; the markup and a line break end the root, and the nodes after it follow, each with a
// line break. A document with a DTD keeps its whole tree: its declarations and entities are saved
// only as the tree holds them.
class StreamingWriter {
public:
    StreamingWriter(QIODevice& device, XmlCaptureFeed* feed) : m_target{&device}, m_feed(feed) {}
    StreamingWriter(const StreamingWriter&) = delete;
    StreamingWriter& operator=(const StreamingWriter&) = delete;
    ~StreamingWriter()
    {
        if (m_out)
            xmlOutputBufferClose(m_out);
    }

    // Whether the parser is inside the root of a document written from its events.
    bool writesEvents() const { return m_depth > 0; }
    // Whether the element ending now is the root.
    bool atRoot() const { return m_depth == 1; }
    // Whether the capture is fed from the parser's events (not from the tree, once it is whole).
    bool feedsFromEvents() const { return m_feed && !m_keepTree; }
    XmlCaptureFeed* feed() const { return m_feed; }

    // After the tree builder has added `root`, with the parser's event for it.
    void rootStarted(xmlParserCtxt* ctxt, xmlNode* root, const xmlChar* localname, const xmlChar* prefix,
                     int namespaceCount, const xmlChar** namespaces, int attributeCount, const xmlChar** attributes)
    {
        beginDocument(ctxt, root);
        if (m_keepTree || m_composeFailed)
            return stopIfFailed(ctxt);
        writeDeclaration();
        appendStartTag(localname, prefix, namespaceCount, namespaces, attributeCount, attributes);
        m_pending.append('>'); // the markup goes inside, whatever else does
        m_rootEnd = QByteArray("</");
        appendName(m_rootEnd, prefix, localname);
        m_rootEnd.append('>');
        m_depth = 1;
        stopIfFailed(ctxt);
    }

    // After the tree builder has added `element` under `parent`, in a document whose tree is kept.
    void childStarted(xmlNode* parent, xmlNode* element)
    {
        if (parent == m_root)
            m_result.rootChildren.insert(QByteArray(reinterpret_cast<const char*>(element->name)));
    }

    void startElement(xmlParserCtxt* ctxt, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                      int namespaceCount, const xmlChar** namespaces, int attributeCount, const xmlChar** attributes)
    {
        beforeChild();
        if (m_depth == 1) {
            QByteArray name;
            appendName(name, uri ? nullptr : prefix, localname);
            m_result.rootChildren.insert(name);
        }
        appendStartTag(localname, prefix, namespaceCount, namespaces, attributeCount, attributes);
        m_startOpen = true;
        ++m_depth;
        handOn(ctxt);
    }

    // The end of an element inside the root.
    void endElement(xmlParserCtxt* ctxt, const xmlChar* localname, const xmlChar* prefix)
    {
        endCData();
        if (m_startOpen) {
            m_pending.append("/>");
            m_startOpen = false;
        } else {
            m_pending.append("</");
            appendName(m_pending, prefix, localname);
            m_pending.append('>');
        }
        --m_depth;
        handOn(ctxt);
    }

    // The root has ended: what follows it is the tree builder's again.
    void rootEnded()
    {
        endCData();
        m_depth = 0;
    }

    void text(xmlParserCtxt* ctxt, const xmlChar* text, int length)
    {
        beforeChild();
        appendEscaped(m_pending, text, length, kEscape.text);
        handOn(ctxt);
    }

    // Sections next to each other are one node in the tree, saved as one section.
    void cdata(xmlParserCtxt* ctxt, const xmlChar* text, int length)
    {
        if (!m_inCData) {
            beforeChild();
            m_pending.append("<![CDATA[");
            m_inCData = true;
        }
        m_pending.append(reinterpret_cast<const char*>(text), length);
        handOn(ctxt);
    }

    void comment(xmlParserCtxt* ctxt, const xmlChar* text)
    {
        beforeChild();
        m_pending.append("<!--").append(bytesOf(text)).append("-->");
        handOn(ctxt);
    }

    void instruction(xmlParserCtxt* ctxt, const xmlChar* target, const xmlChar* data)
    {
        beforeChild();
        m_pending.append("<?").append(bytesOf(target));
        if (data)
            m_pending.append(' ').append(bytesOf(data));
        m_pending.append("?>");
        handOn(ctxt);
    }

    void reference(xmlParserCtxt* ctxt, const xmlChar* name)
    {
        beforeChild();
        m_pending.append('&').append(bytesOf(name)).append(';');
        handOn(ctxt);
    }

    // After the parse, with the markup: the root's end, the nodes after the root, or the whole tree
    // when it was kept. False when the device refused a write.
    bool finish(xmlDoc* doc, const QString& path, QByteArrayView markup)
    {
        if (m_keepTree)
            return xml::writeTreeWithMarkup(doc, *m_target.device, markup, path);
        if (m_composeFailed || !m_out)
            throw RunError(composeError(path));
        const xml::SilentErrors quiet;
        flush();
        write(markup); // not copied: at scale it is most of what is written
        m_pending.append('\n').append(m_rootEnd).append('\n');
        flush();
        {
            const DocumentEncoding asSaved(*this);
            for (xmlNode* node = m_root->next; node; node = node->next) {
                xmlNodeDumpOutput(m_out, m_doc, node, 0, 0, m_encoding.constData());
                xmlOutputBufferWrite(m_out, 1, "\n");
            }
        }
        const int closed = xmlOutputBufferClose(m_out);
        m_out = nullptr;
        if (m_target.failed || closed < 0)
            return false;
        // What was written at the root's start is what the tree would have said at the end.
        const QByteArrayView finalEncoding(xml::encodingOf(doc));
        if (finalEncoding != m_encoding || doc->standalone != m_standalone
            || bytesOf(doc->version ? doc->version : reinterpret_cast<const xmlChar*>("1.0")) != m_version)
            throw RunError(composeError(path));
        return true;
    }

    bool keepsTree() const { return m_keepTree; }
    xmlNode* root() const { return m_root; }
    bool failedToWrite() const { return m_target.failed; }
    bool failedToCompose() const { return m_composeFailed; }
    StreamedSave result() const { return m_result; }

    static QString composeError(const QString& path)
    {
        return QStringLiteral("No se pudo componer el documento %1").arg(QDir::toNativeSeparators(path));
    }

private:
    // While nodes are written the document says the encoding it is saved in, as during a save of
    // the whole tree (attributes of a document without one otherwise get character references).
    // Its list of top-level nodes is set aside meanwhile: every call of the node serialiser looks
    // through that list for a DTD (there is none here), and a document with many comments around
    // its root would make each call, and so the run, as slow as that list is long.
    class DocumentEncoding {
    public:
        explicit DocumentEncoding(StreamingWriter& writer)
            : m_doc(writer.m_doc), m_old(writer.m_doc->encoding), m_children(m_doc->children), m_last(m_doc->last)
        {
            if (!m_old)
                m_doc->encoding = reinterpret_cast<const xmlChar*>(writer.m_encoding.constData());
            m_doc->children = m_doc->last = nullptr;
        }
        DocumentEncoding(const DocumentEncoding&) = delete;
        DocumentEncoding& operator=(const DocumentEncoding&) = delete;
        ~DocumentEncoding()
        {
            m_doc->encoding = m_old;
            m_doc->children = m_children;
            m_doc->last = m_last;
        }

    private:
        xmlDoc* m_doc;
        const xmlChar* m_old;
        xmlNode* m_children;
        xmlNode* m_last;
    };

    void stopIfFailed(xmlParserCtxt* ctxt)
    {
        if (m_target.failed || m_composeFailed)
            xmlStopParser(ctxt);
    }

    // The root has started: the encoding is known, and so is whether the document has a DTD.
    void beginDocument(xmlParserCtxt* ctxt, xmlNode* root)
    {
        m_doc = ctxt->myDoc;
        m_root = root;
        m_firstChild = m_doc->children;
        for (xmlNode* node = m_doc->children; node && node != root; node = node->next)
            m_keepTree = m_keepTree || (node->type != XML_COMMENT_NODE && node->type != XML_PI_NODE);
        m_keepTree = m_keepTree || m_doc->intSubset || m_doc->extSubset;
        if (m_keepTree)
            return;
        // The encoding the parser will give the document when it ends.
        const xmlChar* encoding = m_doc->encoding ? m_doc->encoding : ctxt->encoding;
        if (!encoding && ctxt->inputNr > 0 && ctxt->inputTab[0])
            encoding = ctxt->inputTab[0]->encoding;
        m_encoding = encoding ? QByteArray(reinterpret_cast<const char*>(encoding)) : QByteArray("UTF-8");
        m_standalone = m_doc->standalone;
        m_version = m_doc->version ? QByteArray(reinterpret_cast<const char*>(m_doc->version)) : QByteArray("1.0");
        // UTF-8 passes the encoder unchanged, so it is written to the file directly.
        m_utf8 = xmlParseCharEncoding(m_encoding.constData()) == XML_CHAR_ENCODING_UTF8;

        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(m_encoding.constData());
        m_out = handler ? xmlOutputBufferCreateIO(xml::writeToTarget, xml::closeNothing, &m_target, handler) : nullptr;
        if (handler && !m_out)
            xmlCharEncCloseFunc(handler); // the buffer that would have owned it was not made
        m_composeFailed = !m_out;
        m_pending.reserve(kBlock + 4096);
    }

    void writeDeclaration()
    {
        QByteArray declaration = "<?xml version=\"" + m_version + "\" encoding=\"" + m_encoding + "\"";
        if (m_standalone == 0)
            declaration += " standalone=\"no\"";
        else if (m_standalone == 1)
            declaration += " standalone=\"yes\"";
        declaration += "?>\n";
        xmlOutputBufferWrite(m_out, int(declaration.size()), declaration.constData());
        const DocumentEncoding asSaved(*this);
        for (xmlNode* node = m_firstChild; node != m_root; node = node->next) {
            xmlNodeDumpOutput(m_out, m_doc, node, 0, 0, m_encoding.constData());
            xmlOutputBufferWrite(m_out, 1, "\n");
        }
    }

    // A start tag up to its closing ">" or "/>": the name, the namespaces declared on it in their
    // order (the "xml" prefix is never declared), and the attributes (five pointers each: local
    // name, prefix, URI, value, end of value).
    void appendStartTag(const xmlChar* localname, const xmlChar* prefix, int namespaceCount,
                        const xmlChar** namespaces, int attributeCount, const xmlChar** attributes)
    {
        m_pending.append('<');
        appendName(m_pending, prefix, localname);
        for (int i = 0; i < namespaceCount; ++i) {
            const xmlChar* nsPrefix = namespaces[2 * i];
            const xmlChar* uri = namespaces[2 * i + 1];
            if (!uri || (nsPrefix && bytesOf(nsPrefix) == "xml"))
                continue;
            m_pending.append(" xmlns");
            if (nsPrefix)
                m_pending.append(':').append(bytesOf(nsPrefix));
            m_pending.append('=');
            appendQuoted(m_pending, bytesOf(uri));
        }
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar** attribute = attributes + 5 * i;
            m_pending.append(' ');
            appendName(m_pending, attribute[1], attribute[0]);
            m_pending.append("=\"");
            appendEscaped(m_pending, attribute[3], attribute[4] - attribute[3], kEscape.attribute);
            m_pending.append('"');
        }
    }

    void endCData()
    {
        if (m_inCData)
            m_pending.append("]]>");
        m_inCData = false;
    }

    // Something goes inside the innermost open element: its start tag ends with ">", not "/>".
    void beforeChild()
    {
        endCData();
        if (m_startOpen)
            m_pending.append('>');
        m_startOpen = false;
    }

    void handOn(xmlParserCtxt* ctxt)
    {
        if (m_pending.size() < kBlock)
            return;
        flush();
        stopIfFailed(ctxt);
    }

    // Hands on what has been written so far.
    void flush()
    {
        write(m_pending);
        m_pending.clear();
    }

    // Writes `bytes` after anything the encoder holds.
    void write(QByteArrayView bytes)
    {
        if (m_utf8) {
            xmlOutputBufferFlush(m_out);
            m_target.write(bytes);
        } else {
            xmlOutputBufferWrite(m_out, int(bytes.size()), bytes.data());
        }
    }

    SaveTarget m_target;
    XmlCaptureFeed* m_feed;
    xmlDoc* m_doc = nullptr;
    xmlNode* m_root = nullptr;
    xmlNode* m_firstChild = nullptr; // the document's first top-level node: the root, or what comes before it
    bool m_keepTree = false;
    bool m_composeFailed = false;
    QByteArray m_encoding;
    QByteArray m_version;
    int m_standalone = -1;
    bool m_utf8 = false;
    xmlOutputBufferPtr m_out = nullptr; // the file, through the document's encoder
    QByteArray m_pending; // UTF-8 not yet handed on
    QByteArray m_rootEnd;
    int m_depth = 0; // elements open inside a document written from events, the root included
    bool m_startOpen = false; // the innermost element's start tag waits for ">" or "/>"
    bool m_inCData = false;
    StreamedSave m_result;
};

// The callbacks reach the writer through these: libxml2 hands entity content to them from a
// context of its own, which only builds.
thread_local StreamingWriter* t_writer = nullptr;
thread_local xmlParserCtxt* t_main = nullptr;
// The tree builder's own handlers for what is not an element.
thread_local charactersSAXFunc t_characters = nullptr, t_whitespace = nullptr;
thread_local cdataBlockSAXFunc t_cdata = nullptr;
thread_local commentSAXFunc t_comment = nullptr;
thread_local processingInstructionSAXFunc t_instruction = nullptr;
thread_local referenceSAXFunc t_reference = nullptr;

StreamingWriter* writerFor(void* ctx) { return ctx == t_main ? t_writer : nullptr; }

// The writer when the parser is inside the root of a document written from events.
StreamingWriter* eventWriter(void* ctx)
{
    StreamingWriter* writer = writerFor(ctx);
    return writer && writer->writesEvents() ? writer : nullptr;
}

void onStart(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
             const xmlChar** namespaces, int attributeCount, int defaulted, const xmlChar** attributes)
{
    auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
    // Attributes defaulted by the document's DTD are not part of the element, as in the tree.
    if (StreamingWriter* writer = eventWriter(ctx)) {
        writer->startElement(ctxt, localname, prefix, uri, namespaceCount, namespaces, attributeCount - defaulted,
                             attributes);
        if (writer->feed())
            writer->feed()->start(localname, attributeCount - defaulted, attributes);
        return;
    }
    StreamingWriter* writer = writerFor(ctx);
    xmlNode* parent = ctxt->node;
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                          attributes);
    if (!writer || !ctxt->node || ctxt->node == parent)
        return;
    if (!parent)
        writer->rootStarted(ctxt, ctxt->node, localname, prefix, namespaceCount, namespaces,
                            attributeCount - defaulted, attributes);
    else
        writer->childStarted(parent, ctxt->node);
    if (writer->feedsFromEvents())
        writer->feed()->start(localname, attributeCount - defaulted, attributes);
}

void onEnd(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
{
    auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
    StreamingWriter* writer = eventWriter(ctx);
    if (writer && !writer->atRoot()) {
        writer->endElement(ctxt, localname, prefix);
        if (writer->feed())
            writer->feed()->end();
        return;
    }
    writer = writerFor(ctx);
    xmlNode* element = ctxt->node;
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
    if (!writer || !element || ctxt->node == element)
        return;
    if (writer->feedsFromEvents())
        writer->feed()->end();
    if (writer->writesEvents())
        writer->rootEnded();
}

void feedText(StreamingWriter* writer, const xmlChar* text, int length)
{
    if (writer && writer->feedsFromEvents())
        writer->feed()->characters(text, length);
}

void onCharacters(void* ctx, const xmlChar* text, int length)
{
    if (StreamingWriter* writer = eventWriter(ctx))
        writer->text(static_cast<xmlParserCtxt*>(ctx), text, length);
    else
        t_characters(ctx, text, length);
    feedText(writerFor(ctx), text, length);
}

void onWhitespace(void* ctx, const xmlChar* text, int length)
{
    if (StreamingWriter* writer = eventWriter(ctx))
        writer->text(static_cast<xmlParserCtxt*>(ctx), text, length);
    else
        t_whitespace(ctx, text, length);
    feedText(writerFor(ctx), text, length);
}

void onCData(void* ctx, const xmlChar* text, int length)
{
    if (StreamingWriter* writer = eventWriter(ctx))
        writer->cdata(static_cast<xmlParserCtxt*>(ctx), text, length);
    else
        t_cdata(ctx, text, length);
    feedText(writerFor(ctx), text, length);
}

void onComment(void* ctx, const xmlChar* text)
{
    if (StreamingWriter* writer = eventWriter(ctx))
        writer->comment(static_cast<xmlParserCtxt*>(ctx), text);
    else if (t_comment)
        t_comment(ctx, text);
}

void onInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
{
    if (StreamingWriter* writer = eventWriter(ctx))
        writer->instruction(static_cast<xmlParserCtxt*>(ctx), target, data);
    else if (t_instruction)
        t_instruction(ctx, target, data);
}

void onReference(void* ctx, const xmlChar* name)
{
    if (StreamingWriter* writer = eventWriter(ctx))
        writer->reference(static_cast<xmlParserCtxt*>(ctx), name);
    else if (t_reference)
        t_reference(ctx, name);
}

} // namespace

StreamedSave saveWithAppendedMarkup(DocumentPieces& pieces, const QString& path,
                                    const std::vector<CaptureRequest>& wanted,
                                    const std::function<QByteArray(const XmlCapture&)>& markupOf)
{
    StreamedSave result;
    const auto failure = writeWholeFile(path, [&](QIODevice& file) {
        XmlCaptureFeed feed(wanted);
        StreamingWriter writer(file, &feed);
        t_writer = &writer;
        const auto reset = qScopeGuard([] {
            t_writer = nullptr;
            t_main = nullptr;
        });
        xmlDoc* doc = nullptr;
        try {
            doc = xml::parseWith(pieces.path(), [&](xmlParserCtxt* ctxt) {
                t_main = ctxt;
                xmlSAXHandler* sax = ctxt->sax;
                t_characters = sax->characters;
                t_whitespace = sax->ignorableWhitespace;
                t_cdata = sax->cdataBlock;
                t_comment = sax->comment;
                t_instruction = sax->processingInstruction;
                t_reference = sax->reference;
                sax->startElementNs = onStart;
                sax->endElementNs = onEnd;
                sax->characters = onCharacters;
                sax->ignorableWhitespace = onWhitespace;
                sax->cdataBlock = onCData;
                sax->comment = onComment;
                sax->processingInstruction = onInstruction;
                sax->reference = onReference;
                return xml::readPieces(ctxt, pieces, xml::treeParseOptions());
            });
        } catch (const RunError&) {
            // What stopped the parse may have been the writer.
            if (writer.failedToWrite())
                return false;
            if (writer.failedToCompose())
                throw RunError(StreamingWriter::composeError(path));
            throw;
        }
        t_writer = nullptr;
        const auto freeDoc = qScopeGuard([doc] { xmlFreeDoc(doc); });
        if (writer.keepsTree() && writer.root())
            feed.element(writer.root());
        const QByteArray markup = markupOf(feed.take(pieces.path()));
        if (!writer.finish(doc, path, markup))
            return false;
        result = writer.result();
        return true;
    });
    if (failure && failure->inPlace)
        result.unconfirmed = failure->reason;
    else if (failure)
        throw RunError(QStringLiteral("No se pudo guardar el documento %1: %2")
                           .arg(QDir::toNativeSeparators(path), failure->reason));
    return result;
}

StreamedSave saveWithAppendedMarkup(DocumentPieces& pieces, const QString& path, QByteArrayView markup)
{
    return saveWithAppendedMarkup(pieces, path, {}, [markup](const XmlCapture&) { return markup.toByteArray(); });
}

} // namespace quintaro
