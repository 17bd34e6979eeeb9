#include "platform/byte_keys.h"

#include <cstring>
#include <utility>

namespace quintaro {

quint64 ByteKeys::hashOf(QByteArrayView key)
{
    // Eight bytes at a time, each word multiplied in and folded, then the whole mixed so that the
    // low bits, which pick the slot, depend on every byte.
    quint64 hash = 0x9E3779B97F4A7C15ull ^ quint64(key.size());
    const char* p = key.data();
    qsizetype left = key.size();
    for (; left >= 8; p += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    if (left > 0) {
        quint64 word = 0;
        std::memcpy(&word, p, size_t(left));
        hash = (hash ^ word) * 0x94D049BB133111EBull;
        hash ^= hash >> 31;
    }
    hash *= 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 29);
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

void ByteKeys::clear()
{
    m_slots.clear();
    m_bytes.clear();
    m_count = 0;
}

} // namespace quintaro
