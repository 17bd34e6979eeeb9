#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace quintaro {

// Byte strings (codes, a table's key fields) mapped to a number, first in wins: the keys kept one
// after another in one buffer, found through a flat table of slots that is at most half full. A
// district's tables look up a hundred thousand keys a few bytes long; this costs a short hash and
// one comparison each (the hash is seeded per process, so keys cannot be chosen to collide), where a hash of QByteArray nodes cost allocations and a slow hash.
class ByteKeys {
public:
    // Room for `count` keys without growing.
    void reserve(qsizetype count);
    // The number of `key`, or -1.
    qint64 find(QByteArrayView key) const;
    // Keeps `number` (≥ 0) for `key` unless the key is there already; returns the key's number.
    qint64 insert(QByteArrayView key, qint64 number);
    void clear();
    qsizetype size() const { return m_count; }
    // The most slots a lookup of a stored key looks at: a handful for keys of any kind, however
    // they were chosen.
    qsizetype longestProbe() const;

private:
    static quint64 hashOf(QByteArrayView key);
    struct Slot {
        quint64 hash = 0;
        qsizetype offset = 0; // in m_bytes
        qint64 number = -1; // -1: empty
        qsizetype length = 0;
    };
    size_t slotOf(QByteArrayView key, quint64 hash) const;
    void grow(size_t slots);

    std::vector<Slot> m_slots;
    QByteArray m_bytes;
    qsizetype m_count = 0;
};

} // namespace quintaro
