#pragma once

#include "platform/byte_keys.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quintaro::text {

// Removes leading and trailing characters whose code is 32 or less (blanks and control characters).
QString trimmed(const QString& s);

// Length, prefix and suffix counted in characters (code points), not UTF-16 units or bytes.
qsizetype length(QStringView s);
// The UTF-16 offset of the character (code point) with index `count`, or the size when fewer.
qsizetype offsetOfChar(QStringView s, qsizetype count);
QString left(const QString& s, qsizetype count);
QString right(const QString& s, qsizetype count);

// Strict decimal integer: an optional sign and digits, within 32 bits; the number, or nothing.
// One rule for bytes (UTF-8 or ASCII) and for strings.
std::optional<int> parseInt(QByteArrayView s);
std::optional<int> parseInt(QStringView s);
// The same as a test, and as a value that raises "'%s' no es un número entero" otherwise.
bool isInt(const QString& s);
int toInt(const QString& s);

// The error box's rule: a full stop is added unless the message already ends in a character at or
// below '.' in code order. An empty message stays empty.
QString withFullStop(const QString& message);

// One field of a CSV line (fields separated by ';'): quoted, its quotes doubled, when it holds a
// ';', a '"' or a line break; as it is otherwise. A text that a spreadsheet would run as a formula
// (one beginning with = + - @, a tab or a CR, and not a number) gets an apostrophe before it.
QString csvField(const QString& value);
// A CSV line of `cells`, each as csvField writes it, without its line end: the report, `tabla --csv`
// and `codigos --csv` write their rows through it.
QString csvRow(const QStringList& cells);

// The UTF-8 of `s` (a QString, or UTF-8 bytes) after Unicode case folding, written into `key`,
// which is returned. Characters up to U+00FF are folded without making a QString.
QByteArrayView foldInto(const QString& s, QByteArray& key);
QByteArrayView foldInto(QByteArrayView utf8, QByteArray& key);

// A string list whose membership ignores letter case by Unicode case folding:
// 'Coro' matches 'CORO', 'Í' matches 'í', 'a' does not match 'á'. Kept as the folded texts' UTF-8,
// an ASCII text folded without a QString: the export asks it for every name of a district.
class CaselessList {
public:
    bool contains(const QString& s) const { return m_folded.find(folded(s)) >= 0; }
    bool contains(QByteArrayView utf8) const { return m_folded.find(folded(utf8)) >= 0; }
    void add(const QString& s) { m_folded.insert(folded(s), 0); }
    // Adds `s` unless it is there; true when it was not.
    bool insert(const QString& s)
    {
        const qsizetype before = m_folded.size();
        m_folded.insert(folded(s), 0);
        return m_folded.size() > before;
    }
    qsizetype size() const { return m_folded.size(); }
    void clear() { m_folded.clear(); }

private:
    QByteArrayView folded(const QString& s) const { return foldInto(s, m_key); }
    QByteArrayView folded(QByteArrayView utf8) const { return foldInto(utf8, m_key); }

    ByteKeys m_folded;
    mutable QByteArray m_key; // the last folded text, reused
};

} // namespace quintaro::text
