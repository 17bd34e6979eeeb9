#include "platform/byte_keys.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <utility>

namespace quintaro {

quint64 ByteKeys::hashOf(QByteArrayView key)
{
    // XXH3 with a seed drawn once per process: names chosen to collide under a fixed hash would
    // pile up in one run of slots and make every lookup walk it (a document of such names took
    // minutes); with a secret seed nobody can choose them.
    static const quint64 seed = QRandomGenerator::system()->generate64();
    return XXH3_64bits_withSeed(key.data(), size_t(key.size()), seed);
}

void ByteKeys::reserve(qsizetype count)
{
    size_t slots = 16;
    while (slots < size_t(count) * 2)
        slots *= 2;
    if (slots > m_slots.size())
        grow(slots);
}

// The slot holding `key`, or the empty slot where it would go.
size_t ByteKeys::slotOf(QByteArrayView key, quint64 hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.number < 0)
            return i;
        if (slot.hash == hash && slot.length == key.size()
            && (key.isEmpty() || std::memcmp(m_bytes.constData() + slot.offset, key.data(), size_t(key.size())) == 0))
            return i;
    }
}

qint64 ByteKeys::find(QByteArrayView key) const
{
    if (m_slots.empty())
        return -1;
    return m_slots[slotOf(key, hashOf(key))].number;
}

qint64 ByteKeys::insert(QByteArrayView key, qint64 number)
{
    if (size_t(m_count + 1) * 2 > m_slots.size())
        grow(m_slots.empty() ? 16 : m_slots.size() * 2);
    const quint64 hash = hashOf(key);
    Slot& slot = m_slots[slotOf(key, hash)];
    if (slot.number >= 0)
        return slot.number;
    slot = {hash, m_bytes.size(), number, key.size()};
    m_bytes.append(key.data(), key.size());
    ++m_count;
    return number;
}

void ByteKeys::grow(size_t slots)
{
    const std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slots));
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.number < 0)
            continue;
        size_t i = size_t(slot.hash) & mask;
        while (m_slots[i].number >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

qsizetype ByteKeys::longestProbe() const
{
    const size_t mask = m_slots.size() - 1;
    size_t longest = 0;
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].number >= 0)
            longest = std::max(longest, ((i - size_t(m_slots[i].hash)) & mask) + 1);
    return qsizetype(longest);
}

void ByteKeys::clear()
{
    m_slots.clear();
    m_bytes.clear();
    m_count = 0;
}

} // namespace quintaro
