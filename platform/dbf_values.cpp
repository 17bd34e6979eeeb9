/*
 * Turns a dBase field's stored bytes into numbers and text, and numbers into the fixed-width digit
 * strings numeric fields hold. parseNumeric is the one rule for reading a numeric field's text,
 * used both when reading and when setText parses a value. numberOf picks the decoding by field
 * type (text digits, binary integers, ordered or FoxPro doubles, logicals) and textOf builds on
 * it, giving trimmed decoded text for character-like fields. integerDigits and decimalDigits reuse
 * the caller's buffer and fill it with stars when the number does not fit its width.
 */
#include "platform/dbf_values.h"

#include "platform/byte_append.h"
#include "platform/text.h"

#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstring>

namespace quintaro::dbf {

// Trailing blanks and NUL bytes are dropped: "AB  \0" gives "AB". The eight-byte steps only skip
// blanks; the byte loop then handles the rest.
QByteArrayView withoutPadding(QByteArrayView raw)
{
    // Fields are mostly padding: eight blanks at a time first.
    static constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    qsizetype end = raw.size();
    while (end >= 8 && std::memcmp(raw.data() + end - 8, kBlanks, 8) == 0)
        end -= 8;
    while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
        --end;
    return raw.first(end);
}

std::optional<double> parseNumeric(QByteArrayView raw, bool* malformed)
{
    // The common case, a plain number between blanks, read without copying; anything else (a
    // sign '+', a decimal comma, stars, something that is no number) takes the long way below.
    QByteArrayView plain = raw.trimmed();
    while (!plain.isEmpty() && plain.back() == '\0')
        plain.chop(1);
    plain = plain.trimmed();
    // The quick path takes only text that from_chars reads whole into a finite value; a leading
    // '+', a comma or trailing junk falls through to the slower path.
    if (!plain.isEmpty() && plain.front() != '+' && !plain.contains(',')) {
        double value = 0;
        const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
        if (error == std::errc() && end == plain.data() + plain.size() && std::isfinite(value))
            return value;
    }
    QByteArray s = raw.toByteArray().trimmed();
    while (s.endsWith('\0'))
        s.chop(1);
    s = s.trimmed();
    // A blank field or one of only stars ("***", which decimalDigits writes for an overflow) gives
    // no value without being malformed.
    if (s.isEmpty() || s.count('*') == s.size())
        return std::nullopt;
    // " 1,5 " becomes "1.5" and reads as 1.5; "abc" sets `malformed`.
    s.replace(',', '.');
    bool ok = false;
    const double value = s.toDouble(&ok); // QByteArray reads in the C locale
    if (!ok || !std::isfinite(value)) {
        *malformed = true;
        return std::nullopt;
    }
    return value;
}

std::optional<double> numberOf(QByteArrayView raw, const Field& f, bool level7, const CodePage& codePage)
{
    const auto allZero = [&] {
        for (char c : raw)
            if (c != '\0')
                return false;
        return true;
    };
    switch (f.type) {
    case 'N':
    case 'F': {
        bool malformed = false;
        const auto value = parseNumeric(raw, &malformed);
        if (malformed)
            throw ValueError{QStringLiteral("un valor que no es un número: '%1'")
                                 .arg(QString::fromLatin1(raw.toByteArray().trimmed()))};
        return value;
    }
    case 'I':
    case '+':
        // A binary integer needs exactly four bytes; all zeros is read as no value, not 0.
        if (f.length != 4 || allZero())
            return std::nullopt;
        if (level7) // big-endian with the sign bit flipped
            return double(qint32(qFromBigEndian<quint32>(raw.data()) ^ 0x80000000u));
        return double(qFromLittleEndian<qint32>(raw.data()));
    case 'O':
    case '@': {
        if (f.length != 8 || allZero())
            return std::nullopt;
        quint64 bits = qFromBigEndian<quint64>(raw.data());
        // A set sign bit is cleared and any other value has all bits inverted, giving the IEEE
        // double.
        bits = (bits & 0x8000000000000000ull) ? (bits ^ 0x8000000000000000ull) : ~bits;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    case 'B': // FoxPro double
        // FoxPro's little-endian double is read only outside level 7 tables.
        if (level7 || f.length != 8)
            return std::nullopt;
        {
            double value;
            std::memcpy(&value, raw.data(), sizeof value);
            return qFromLittleEndian(value);
        }
    case 'L': {
        // Case is ignored; any other first byte, such as a blank or '?', is no value.
        const char c = raw.isEmpty() ? ' ' : raw[0];
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
            return 1.0;
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
            return 0.0;
        return std::nullopt;
    }
    default:
        break;
    }
    // Other types are read as their decoded, trimmed text taken as an integer; blank text is no
    // value.
    const QString t = text::trimmed(codePage.decode(raw));
    if (t.isEmpty())
        return std::nullopt;
    return double(text::toInt(t));
}

QString textOf(QByteArrayView raw, const Field& f, bool level7, const CodePage& codePage)
{
    switch (f.type) {
    case 'C':
    case 'D':
    case 'M':
    case 'G':
        return codePage.decode(withoutPadding(raw));
    case 'L': {
        const std::optional<double> value = numberOf(raw, f, level7, codePage);
        // A logical reads back as "T", "F" or an empty text.
        return value ? QString(*value ? u'T' : u'F') : QString();
    }
    default:
        break;
    }
    const std::optional<double> value = numberOf(raw, f, level7, codePage);
    return value ? shortNumber(*value) : QString();
}

QString shortNumber(double value)
{
    // Whole numbers below 9.0e15 print without a point (15.0 gives "15"); others use up to 15
    // significant digits, so 0.1 gives "0.1".
    if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

namespace {
// The digits of a whole number, then `decimals` zeros after a point, appended to `out`.
void appendWhole(qint64 value, int decimals, QByteArray& out)
{
    // 24 bytes hold any qint64's digits and sign.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    appendBytes(out, QByteArrayView(digits, end));
    if (decimals > 0) {
        const qsizetype at = out.size();
        out.resize(at + 1 + decimals);
        out[at] = '.';
        std::memset(out.data() + at + 1, '0', size_t(decimals));
    }
}

void starsUnlessFits(QByteArray& digits, int width)
{
    if (digits.size() > width)
        digits.fill('*', width);
}
} // namespace

void integerDigits(qint64 value, int width, QByteArray& out)
{
    out.resize(0);
    appendWhole(value, 0, out);
    starsUnlessFits(out, width);
}

void decimalDigits(double value, int decimals, int width, QByteArray& out)
{
    // Whole numbers (hours, counts) written without the general formatter, to the same digits.
    const bool whole = value == std::floor(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value));
    out.resize(0);
    if (whole)
        appendWhole(qint64(value), decimals, out);
    else
        out = QByteArray::number(value, 'f', decimals);
    // 12345 with 2 decimals gives "12345.00", eight bytes, which in width 6 becomes "******".
    starsUnlessFits(out, width);
}

} // namespace quintaro::dbf
