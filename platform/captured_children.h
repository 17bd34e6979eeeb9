#pragma once

#include "platform/xml_capture.h"

#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <vector>

namespace quintaro {

// The children on one path of each element of an owner path in a capture, found through the
// elements' parent positions: each element reads its own children, never another's. `chain` is
// the owner's path, the kept paths between, and the child's path ({kSesiones, kSesionProfesor}).
class OwnChildren {
public:
    OwnChildren(const XmlCapture& capture, std::initializer_list<const char*> chain);
    int count(size_t owner) const { return owner < m_count.size() ? m_count[owner] : 0; }
    // The owner's k-th child's text, trimmed; empty when it has no such child.
    QByteArrayView text(size_t owner, int k = 0) const;
    // The same as the document holds it, untrimmed.
    QByteArrayView raw(size_t owner, int k = 0) const;
    // The owner's k-th child's position in the child path's list, or -1.
    qsizetype position(size_t owner, int k = 0) const
    {
        return k >= 0 && k < count(owner) ? m_first[owner] + k : -1;
    }
    // The child's element name ("profesor"), for the report.
    QString name() const { return m_name; }

private:
    const CapturedList& m_children;
    QString m_name;
    std::vector<qsizetype> m_first; // per owner, its first child's position, or -1
    std::vector<int> m_count;
};

// `text` without leading and trailing bytes at or below 32 (whole characters in UTF-8, so this
// trims as text::trimmed does).
QByteArrayView trimmedBytes(QByteArrayView text);

} // namespace quintaro
