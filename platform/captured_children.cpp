/*
 * Finds, for each owner element, the run of child elements that belong to it, by climbing each
 * child's parent positions through the lists in between until it reaches the owner's list. text
 * and raw then read an owner's k-th child from that run. A child is dropped when its climb reaches
 * a -1 parent or a position beyond the owner list's size.
 */
#include "platform/captured_children.h"

namespace quintaro {

OwnChildren::OwnChildren(const XmlCapture& capture, std::initializer_list<const char*> chain)
    : m_children(capture.select(*(chain.end() - 1)))
{
    const QByteArrayView path(*(chain.end() - 1));
    m_name = QString::fromUtf8(path.sliced(path.lastIndexOf('/') + 1));
    std::vector<const CapturedList*> between;
    for (auto it = chain.begin() + 1; it + 1 < chain.end(); ++it)
        between.push_back(&capture.select(*it));
    const size_t owners = capture.select(*chain.begin()).size();
    m_first.assign(owners, -1);
    m_count.assign(owners, 0);
    for (size_t j = 0; j < m_children.size(); ++j) {
        qsizetype owner = m_children.parent(j);
        // The chain runs from owner to child, so the in-between lists are climbed in reverse,
        // starting with the one nearest the child.
        for (auto level = between.rbegin(); level != between.rend() && owner >= 0; ++level)
            owner = (*level)->parent(size_t(owner));
        if (owner < 0 || size_t(owner) >= owners)
            continue;
        // In document order an owner's descendants stand together, so its children are one run.
        if (m_first[size_t(owner)] < 0)
            m_first[size_t(owner)] = qsizetype(j);
        ++m_count[size_t(owner)];
    }
}

QByteArrayView OwnChildren::raw(size_t owner, int k) const
{
    const qsizetype at = position(owner, k);
    return at < 0 ? QByteArrayView() : m_children.text(size_t(at));
}

QByteArrayView OwnChildren::text(size_t owner, int k) const { return trimmedBytes(raw(owner, k)); }

QByteArrayView trimmedBytes(QByteArrayView text)
{
    while (!text.isEmpty() && quint8(text.front()) <= 32)
        text = text.sliced(1);
    while (!text.isEmpty() && quint8(text.back()) <= 32)
        text.chop(1);
    return text;
}

} // namespace quintaro
