/*
 * Reads checked pieces of an export document. One set of functions stops the run with a message
 * naming the path and the 1-based position when an element is missing. ownChild reads an owner's
 * child and notes a missing or repeated one in the report instead of stopping. The remaining
 * functions return trimmed text and whole numbers. The document overloads select the path's list
 * and forward it to the list overloads, which do the checking.
 */
#include "export/document_nodes.h"

#include "platform/error.h"
#include "platform/text.h"

namespace quintaro {

namespace {
void requireElement(const CapturedList& list, const char* path, size_t index, const QString& what)
{
    const size_t count = list.size();
    // The message gives positions counted from 1. Asking for index 3 of a list of 3 says "n.º 4"
    // and "solo tiene 3".
    if (index >= count)
        throw RunError(QStringLiteral("Falta el elemento %1 %2 n.º %3: el documento solo tiene %4")
                           .arg(QLatin1StringView(path), what)
                           .arg(index + 1)
                           .arg(count));
}
} // namespace

void requireElement(const ExportDocument& doc, const char* path, size_t index, const QString& what)
{
    requireElement(doc.select(path), path, index, what);
}

QByteArrayView trimmedBytes(const CapturedList& list, const char* path, size_t index, const QString& what)
{
    requireElement(list, path, index, what);
    return trimmedBytes(list.text(index));
}

QByteArrayView ownChild(const OwnChildren& children, size_t owner, ExportReport& report, const QString& ownerName,
                        const QString& sesion)
{
    const int count = children.count(owner);
    // One child is the usual case, and it returns before any tag or message text is built.
    if (count == 1)
        return children.text(owner);
    const QString tag = u'<' + children.name() + u'>';
    if (count == 0) {
        // A missing child is noted and read as an empty view. The step goes on rather than
        // stopping.
        report.note(Finding::ChildMissing, sesion, tag, QStringLiteral("%1: no tiene %2; se toma vacío").arg(ownerName, tag));
        return {};
    }
    if (count > 1) {
        // Every child after the first is gathered to name in the finding, since only the first is
        // used.
        QStringList left;
        for (int k = 1; k < count; ++k)
            left << QString::fromUtf8(children.text(owner, k));
        const QString first = QString::fromUtf8(children.text(owner));
        // The wording depends on the child. For profesor, FET receives every teacher while Velmora
        // would receive the first. For grupo in a FET export, FET receives every group. Any other
        // child says which value was used and which were not.
        report.note(Finding::ChildRepeated, sesion, tag,
                    children.name() == u"profesor"
                        ? (report.forFet ? QStringLiteral("%1: docencia compartida, FET recibe a todos sus profesores "
                                                          "(%2, %3); Velmora solo recibiría a %2")
                                         : QStringLiteral("%1: docencia compartida, Velmora recibe solo al profesor %2 (%3 no)"))
                              .arg(ownerName, first, left.join(QStringLiteral(", ")))
                    : report.forFet && children.name() == u"grupo"
                        ? QStringLiteral("%1: %2 grupos, FET los recibe todos ('%3', '%4'); Velmora solo recibiría '%3'")
                              .arg(ownerName)
                              .arg(count)
                              .arg(first, left.join(QStringLiteral("', '")))
                        : QStringLiteral("%1: %2 elementos %3; se usa el primero, '%4' ('%5' no)")
                              .arg(ownerName)
                              .arg(count)
                              .arg(tag, first, left.join(QStringLiteral("', '"))));
    }
    // With several children the first is still returned, the same value the single-child case
    // gives.
    return children.text(owner);
}

QByteArrayView trimmedBytes(const ExportDocument& doc, const char* path, size_t index, const QString& what)
{
    return trimmedBytes(doc.select(path), path, index, what);
}

QString trimmedText(const ExportDocument& doc, const char* path, size_t index, const QString& what)
{
    return QString::fromUtf8(trimmedBytes(doc, path, index, what));
}

int wholeNumber(const QString& value, const QString& where, const QString& name)
{
    // parseInt gives no value for text that is not a 32-bit integer, and the call then falls
    // through to notWholeNumber.
    if (const std::optional<int> number = text::parseInt(QStringView(value)))
        return *number;
    notWholeNumber(value, where, name);
}

void notWholeNumber(const QString& value, const QString& where, const QString& name)
{
    throw RunError(QStringLiteral("%1: %2 '%3' no es un número entero").arg(where, name, value));
}

} // namespace quintaro
