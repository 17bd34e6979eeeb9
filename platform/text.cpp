#include "platform/text.h"

#include "platform/error.h"

#include <QLocale>

#include <array>
#include <cstring>
#include <limits>
#include <type_traits>

namespace quintaro::text {

QString trimmed(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 32)
        --end;
    return s.mid(begin, end - begin);
}

qsizetype offsetOfChar(QStringView s, qsizetype count)
{
    qsizetype offset = 0;
    for (qsizetype i = 0; i < count && offset < s.size(); ++i)
        offset
            += (s.at(offset).isHighSurrogate() && offset + 1 < s.size() && s.at(offset + 1).isLowSurrogate()) ? 2 : 1;
    return offset;
}

qsizetype length(QStringView s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!(s.at(i).isLowSurrogate() && i > 0 && s.at(i - 1).isHighSurrogate()))
            ++n;
    return n;
}

QString left(const QString& s, qsizetype count)
{
    if (count <= 0)
        return {};
    return s.left(offsetOfChar(s, count));
}

QString right(const QString& s, qsizetype count)
{
    if (count <= 0)
        return {};
    const qsizetype total = length(s);
    if (count >= total)
        return s;
    return s.mid(offsetOfChar(s, total - count));
}

std::optional<int> parseInt(QStringView s)
{
    // Only ASCII can be a digit or a sign; anything else is no number.
    QByteArray ascii(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].unicode() >= 0x80)
            return std::nullopt;
        ascii[i] = char(s[i].unicode());
    }
    return parseInt(QByteArrayView(ascii));
}

bool isInt(const QString& s) { return parseInt(QStringView(s)).has_value(); }

int toInt(const QString& s)
{
    if (const std::optional<int> value = parseInt(QStringView(s)))
        return *value;
    throw RunError(QStringLiteral("'%1' no es un número entero").arg(s));
}

std::optional<int> parseInt(QByteArrayView s)
{
    qsizetype i = 0;
    const bool negative = !s.isEmpty() && s[0] == '-';
    if (!s.isEmpty() && (s[0] == '+' || s[0] == '-'))
        ++i;
    if (i == s.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
        if (value > qint64(1) << 31)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(value);
}

namespace {
// A cell a spreadsheet would take for a formula: it begins with = + - @, or with a tab or a CR
// (which some strip before looking). A number such as -30 or +4 is read as a number, not run.
bool looksLikeFormula(const QString& value)
{
    if (value.isEmpty() || !QStringView(u"=+-@\t\r").contains(value.front()))
        return false;
    bool number = false;
    QLocale::c().toDouble(value, &number);
    if (!number)
        QLocale(QLocale::Spanish).toDouble(value, &number);
    return !number;
}
} // namespace

QString csvField(const QString& value)
{
    const QString cell = looksLikeFormula(value) ? u'\'' + value : value;
    if (!cell.contains(u';') && !cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u'\r'))
        return cell;
    return u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString csvRow(const QStringList& cells)
{
    QString row;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            row += u';';
        row += csvField(cells.at(i));
    }
    return row;
}

QString withFullStop(const QString& message)
{
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + u'.';
}

namespace {
// The folded UTF-8 of each character from U+0080 to U+00FF, as Qt's full case folding gives it
// (folding works character by character, so a text's fold is its characters' folds in a row).
// Spanish names are Latin-1 almost throughout, and this keeps them off QString's allocations.
struct Latin1Folds {
    std::array<std::array<char, 4>, 128> bytes{}; // zero-terminated
    Latin1Folds()
    {
        for (char16_t c = 0x80; c <= 0xFF; ++c) {
            const QByteArray f = QString(QChar(c)).toCaseFolded().toUtf8();
            if (f.size() < 4) // never more than a few bytes; a longer fold takes the slow way
                std::memcpy(bytes[c - 0x80].data(), f.constData(), size_t(f.size()));
        }
    }
};
const Latin1Folds& latin1Folds()
{
    static const Latin1Folds folds;
    return folds;
}

// Writes character c (≤ U+00FF) folded at `out`, at most three bytes; the end, or null when
// only the slow way can take it.
char* putFolded(char16_t c, char* out)
{
    if (c < 0x80) {
        *out = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        return out + 1;
    }
    const char* folded = latin1Folds().bytes[c - 0x80].data();
    if (!*folded)
        return nullptr;
    while (*folded)
        *out++ = *folded++;
    return out;
}

// `text` folded into `key` without a QString; false, and `key` unfinished, at the first
// character past U+00FF, which only QString's folding takes. Each unit of `text` gives at most
// three bytes.
template <typename Char>
bool foldedLatin1(const Char* text, qsizetype size, QByteArray& key)
{
    key.resize(3 * size);
    char* const begin = key.data();
    char* out = begin;
    for (qsizetype i = 0; i < size; ++i) {
        char16_t c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        if constexpr (sizeof(Char) == 1) {
            if (c >= 0x80) { // only the two-byte forms of U+0080…U+00FF come this way
                if ((c != 0xC2 && c != 0xC3) || i + 1 >= size
                    || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80)
                    return false;
                c = char16_t(((c & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
            }
        } else if (c > 0xFF) {
            return false;
        }
        out = putFolded(c, out);
        if (!out)
            return false;
    }
    key.truncate(out - begin);
    return true;
}
} // namespace

QByteArrayView foldInto(const QString& s, QByteArray& key)
{
    if (!foldedLatin1(reinterpret_cast<const char16_t*>(s.utf16()), s.size(), key))
        key = s.toCaseFolded().toUtf8();
    return key;
}

QByteArrayView foldInto(QByteArrayView utf8, QByteArray& key)
{
    if (!foldedLatin1(utf8.data(), utf8.size(), key))
        key = QString::fromUtf8(utf8).toCaseFolded().toUtf8();
    return key;
}

} // namespace quintaro::text
