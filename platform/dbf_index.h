#pragma once

#include "platform/byte_append.h"
#include "platform/byte_keys.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace quintaro::dbf {

// A lookup on one or more fields of a table: the first live row, in stored order, of each key. A key
// is the fields' stored bytes without their padding (the decoded text for fields other than
// characters), each prefixed by its length when there are several, so that ("AB","C") and
// ("A","BC") differ. Built on first use and kept right by appends; an edit of a key field makes
// the table mark it for rebuilding.
class DbfIndex {
public:
    DbfIndex(QString name, std::vector<int> fields) : m_name(std::move(name)), m_fields(std::move(fields)) { }

    const QString& name() const { return m_name; } // the field names as given, upper case
    const std::vector<int>& fields() const { return m_fields; }
    bool built() const { return m_built; }
    void markBuilt() { m_built = true; }
    void invalidate()
    {
        m_built = false;
        m_firstRow.clear();
    }

    // Room for `keys` keys: an index built from a table's rows is sized once.
    void reserve(qint64 keys) { m_firstRow.reserve(keys); }
    // Keeps `row` for `key` unless an earlier row has that key.
    void add(QByteArrayView key, qint64 row) { m_firstRow.insert(key, row); }
    // The row of a key, or -1.
    qint64 find(QByteArrayView key) const { return m_firstRow.find(key); }

    // One field's part of a key.
    static void appendPart(QByteArray& key, QByteArrayView part, bool several)
    {
        if (several)
            key += QByteArray::number(part.size()) + ':';
        appendBytes(key, part);
    }

private:
    QString m_name;
    std::vector<int> m_fields;
    ByteKeys m_firstRow;
    bool m_built = false;
};

} // namespace quintaro::dbf
