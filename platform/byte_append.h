#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

namespace quintaro {

// Appends `bytes` to `to` by growing it and copying. The loops that build rows and keys append a
// few bytes millions of times; QByteArray::append goes through its general insert for each.
inline void appendBytes(QByteArray& to, QByteArrayView bytes)
{
    const qsizetype at = to.size();
    to.resize(at + bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(to.data() + at, bytes.data(), size_t(bytes.size()));
}

} // namespace quintaro
