#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace quintaro {

// A digest that tells a file's contents apart, taken piece by piece. XXH3 (128 bits) is what new
// records hold: it keeps up with the parse at a small part of its cost. MD5 is read in records
// written before, and still taken for them.
class ContentDigest {
public:
    enum class Kind { Xxh128, Md5 };

    explicit ContentDigest(Kind kind);
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    void add(QByteArrayView bytes);
    QByteArray hex() const; // of every byte added
    Kind kind() const { return m_kind; }

    // The name a record stores the digest under.
    static QByteArrayView nameOf(Kind kind);

private:
    struct State;
    Kind m_kind;
    std::unique_ptr<State> m_state;
};

} // namespace quintaro
