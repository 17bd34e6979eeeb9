/*
 * Stores the captured elements as offsets into one byte buffer: each element keeps its text range,
 * its first attribute's index and its attribute count, and each attribute keeps its name and value
 * ranges. Building calls go startElement, then addAttribute, then appendText, because each call
 * extends the last element. Reading slices the bytes back out by those offsets.
 */
#include "platform/captured_list.h"

#include <limits>

namespace quintaro {

QByteArrayView CapturedList::text(size_t i) const
{
    // at() checks the index, so a position past size throws std::out_of_range.
    const Element& e = m_elements.at(i);
    return slice(e.textBegin, e.textEnd);
}

std::optional<QByteArrayView> CapturedList::attributeValue(size_t i, int k) const
{
    if (k < 0 || k >= attributeCount(i))
        return std::nullopt;
    const Attribute& a = attributeAt(i, k);
    return slice(a.valueBegin, a.valueEnd);
}

std::optional<QByteArrayView> CapturedList::attribute(size_t i, QByteArrayView name) const
{
    for (int k = 0; k < attributeCount(i); ++k) {
        const Attribute& a = attributeAt(i, k);
        if (slice(a.nameBegin, a.nameEnd) == name)
            return slice(a.valueBegin, a.valueEnd);
    }
    return std::nullopt;
}

bool operator==(const CapturedList& a, const CapturedList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Lists are compared by content and parent positions, so buffer offsets never enter the
        // comparison.
        if (a.text(i) != b.text(i) || a.parent(i) != b.parent(i) || a.attributeCount(i) != b.attributeCount(i))
            return false;
        for (int k = 0; k < a.attributeCount(i); ++k) {
            const CapturedList::Attribute& x = a.attributeAt(i, k);
            const CapturedList::Attribute& y = b.attributeAt(i, k);
            if (a.slice(x.nameBegin, x.nameEnd) != b.slice(y.nameBegin, y.nameEnd)
                || a.slice(x.valueBegin, x.valueEnd) != b.slice(y.valueBegin, y.valueEnd))
                return false;
        }
    }
    return true;
}

bool CapturedList::append(QByteArrayView bytes)
{
    // The test subtracts from the 32-bit maximum instead of adding to the offset, so the test
    // itself cannot overflow; e.g. at offset 4,294,967,290 a 6-byte append is refused, since only
    // 5 bytes fit.
    if (size_t(bytes.size()) > std::numeric_limits<quint32>::max() - offset())
        return false;
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return true;
}

void CapturedList::startElement(qsizetype parent)
{
    Element e;
    e.parent = qint32(parent);
    e.firstAttribute = quint32(m_attributes.size());
    e.textBegin = e.textEnd = offset();
    m_elements.push_back(e);
}

bool CapturedList::addAttribute(QByteArrayView name, QByteArrayView value)
{
    Attribute a;
    a.nameBegin = offset();
    if (!append(name))
        return false;
    a.nameEnd = a.valueBegin = offset();
    if (!append(value))
        return false;
    a.valueEnd = offset();
    m_attributes.push_back(a);
    Element& e = m_elements.back();
    ++e.attributeCount;
    // The text range is reset to begin after the bytes just appended, so text added later forms
    // one run after them and stays empty until appendText.
    e.textBegin = e.textEnd = offset();
    return true;
}

bool CapturedList::appendText(QByteArrayView bytes)
{
    if (!append(bytes))
        return false;
    m_elements.back().textEnd = offset();
    return true;
}

} // namespace quintaro
