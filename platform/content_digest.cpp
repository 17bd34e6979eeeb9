/*
 * Puts two streaming hashes behind one interface. The constructor chooses MD5 through
 * QCryptographicHash or XXH3-128 through its streaming state, add feeds bytes to whichever hash
 * the variant holds, and hex reads the digest so far as hex.
 */
#include "platform/content_digest.h"

#include <QCryptographicHash>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <variant>

namespace quintaro {

struct ContentDigest::State {
    std::variant<XXH3_state_t, QCryptographicHash> hash;
};

ContentDigest::ContentDigest(Kind kind) : m_kind(kind), m_state(std::make_unique<State>())
{
    if (kind == Kind::Md5) {
        m_state->hash.emplace<QCryptographicHash>(QCryptographicHash::Md5);
    } else {
        // A default-built variant already holds its first alternative, the XXH3 state, so
        // resetting it is all that is needed to start.
        XXH3_128bits_reset(&std::get<XXH3_state_t>(m_state->hash));
    }
}

ContentDigest::~ContentDigest() = default;

void ContentDigest::add(QByteArrayView bytes)
{
    if (auto* md5 = std::get_if<QCryptographicHash>(&m_state->hash))
        md5->addData(bytes);
    else
        XXH3_128bits_update(&std::get<XXH3_state_t>(m_state->hash), bytes.data(), size_t(bytes.size()));
}

QByteArray ContentDigest::hex() const
{
    if (const auto* md5 = std::get_if<QCryptographicHash>(&m_state->hash))
        return md5->result().toHex();
    const XXH128_hash_t digest = XXH3_128bits_digest(&std::get<XXH3_state_t>(m_state->hash));
    // The canonical form: high half first, each half big-endian.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, digest);
    // The 16 canonical bytes give 32 hex digits.
    return QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest).toHex();
}

QByteArrayView ContentDigest::nameOf(Kind kind) { return kind == Kind::Md5 ? "md5" : "xxh128"; }

} // namespace quintaro
