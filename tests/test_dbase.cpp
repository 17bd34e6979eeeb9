/*
 * Tests for the dBase table layer: the header codec, the number formatting for numeric fields, and
 * DbfTable's reading, writing, searching and locking. Most tests create a table with
 * DbfTable::create, open it Shared or Exclusive, append or edit rows, and check the result through
 * the helpers readFile, readRows and fieldNames. Other tests build raw bytes by hand to feed the
 * reader headers, levels or damage that create never writes. Each fixture test works in its own
 * temporary directory, so the table files of one test never reach another.
 */
#include "platform/dbf_header.h"
#include "platform/dbf_table.h"
#include "platform/dbf_values.h"
#include "platform/error.h"
#include "platform/file_lock.h"
#include "platform/text_numbers.h"
#include "test_support.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <utility>
#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

using namespace quintaro;
using namespace quintaro::test;
using dbf::FieldKind;
using dbf::FieldSpec;

namespace {
// Fixture whose QTemporaryDir is created per test and removed with it; path() joins a file name to
// that directory, with T.DBF as the default, whose base name T is the table name the messages
// show.
class Dbase : public testing::Test {
protected:
    QString path(const char* name = "T.DBF") const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// Five fields covering every kind; a width of 0 lets the kind choose it, which gives Boolean 1,
// Integer 11 and Float 20 (the record length 44 checked below). ES_GENERICA has exactly 11
// characters, the most a level-III name byte field holds.
const std::vector<FieldSpec> kAllKinds = {
    {QStringLiteral("NOMBRE"), FieldKind::String, 10},     {QStringLiteral("ACTIVO"), FieldKind::Boolean, 0},
    {QStringLiteral("NUMERO"), FieldKind::Integer, 0},     {QStringLiteral("HORAS"), FieldKind::Float, 0},
    {QStringLiteral("ES_GENERICA"), FieldKind::String, 1},
};

} // namespace

// The header as bytes, without a file: what encodeHeader makes, parseHeader reads back, at level
// III and, when a name needs it, level 7; what no level holds is refused by name.
TEST(DbaseHeader, EncodedHeadersParseBack)
{
    using namespace dbf;
    const QDate day(2026, 12, 10);
    // HORAS fits a level-III name; ES_HORADESDE has 12 characters, one too many, so encodeHeader
    // must switch to level 7 for it.
    for (const char* longName : {"HORAS", "ES_HORADESDE"}) {
        const std::vector<FieldSpec> declared = {
            {QStringLiteral("NOMBRE"), FieldKind::String, 30},
            {QStringLiteral("ACTIVO"), FieldKind::Boolean},
            {QStringLiteral("NUMERO"), FieldKind::Integer},
            {QString::fromLatin1(longName), FieldKind::Float},
        };
        const QByteArray bytes = encodeHeader(declared, day);
        // The second argument is the file size the header is checked against, here just the
        // header, since an encoded header announces no rows.
        const Header h = parseHeader(bytes, bytes.size());
        EXPECT_EQ(h.level7, std::string(longName).size() > 11) << longName;
        EXPECT_EQ(h.rowCount, 0u);
        EXPECT_EQ(h.headerLength, bytes.size());
        // One leading byte per record, then 30 + 1 + 11 + 20 bytes of fields: 63 in all.
        EXPECT_EQ(h.recordLength, 1 + 30 + 1 + 11 + 20);
        ASSERT_EQ(h.fields.size(), 4u);
        // Offsets start at 1 because the first record byte is kept for the deletion mark; each
        // next offset adds the previous width (1 + 30 = 31, 31 + 1 = 32, 32 + 11 = 43).
        const std::vector<std::tuple<QString, char, int, int, int>> expected = {
            {"NOMBRE", 'C', 30, 0, 1}, {"ACTIVO", 'L', 1, 0, 31}, {"NUMERO", 'N', 11, 0, 32},
            {QString::fromLatin1(longName), 'N', 20, 4, 43}};
        for (size_t i = 0; i < expected.size(); ++i) {
            const Field& f = h.fields[i];
            EXPECT_EQ(std::tuple(f.name, f.type, f.length, f.decimals, f.offset), expected[i]) << i;
        }
        // A stamped header says how many rows follow; more than the bytes hold is refused.
        QByteArray stamped = bytes;
        // Rewrites the row count in place to 2, so the same header now needs 2 × 63 record bytes
        // after it.
        stampHeader(stamped.data(), 2, day);
        // Two blank records make the size exactly what the stamp announces, so the count is
        // accepted.
        EXPECT_EQ(parseHeader(stamped + QByteArray(2 * h.recordLength, ' '), stamped.size() + 2 * h.recordLength)
                      .rowCount,
                  2u);
        try {
            // The byte array holds only the header, but the size given claims one record; the
            // count of 2 is checked against this size and refused.
            parseHeader(stamped, stamped.size() + h.recordLength);
            ADD_FAILURE() << "two rows announced, room for one";
        } catch (const HeaderError& e) {
            EXPECT_EQ(e.reason, QStringLiteral("la cabecera anuncia 2 filas y el archivo solo contiene 1; el archivo "
                                               "está dañado"));
        }
    }
    try {
        // A 40-character name fits neither level, so encoding fails and names the field.
        encodeHeader({{QString(40, u'X'), FieldKind::String, 5}}, day);
        ADD_FAILURE() << "a 40-character name was accepted";
    } catch (const HeaderError& e) {
        EXPECT_EQ(e.reason, QStringLiteral("el campo %1 no es válido").arg(QString(40, u'X')));
    }
}

TEST_F(Dbase, EmptyTableHasHeaderTerminatorAndEndOfFile)
{
    DbfTable::create(path(), kAllKinds);
    const QByteArray bytes = readFile(path());
    // 32 header bytes, five 32-byte descriptors, a 0x0D terminator and a 0x1A end-of-file mark,
    // with no records.
    ASSERT_EQ(bytes.size(), 32 + 32 * 5 + 1 + 1);
    EXPECT_EQ(quint8(bytes[0]), 0x03);
    EXPECT_EQ(quint8(bytes[29]), 0x57); // Windows-1252
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 0u);
    // Header length 32 + 160 + 1 = 193 covers the terminator, so the first record starts right
    // after it.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 8), 32 + 32 * 5 + 1);
    // Record length: the deletion byte plus 10 + 1 + 11 + 20 + 1 field bytes, 44 in all.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 10), 1 + 10 + 1 + 11 + 20 + 1);
    // Offset 32 + 4 × 32 is the fifth descriptor's name, which has no room left for a terminating
    // zero.
    EXPECT_EQ(bytes.mid(32 + 4 * 32, 11), QByteArray("ES_GENERICA")); // 11 characters fill the name bytes
    EXPECT_EQ(bytes.at(bytes.size() - 2), 0x0D);
    EXPECT_EQ(bytes.at(bytes.size() - 1), 0x1A);
    EXPECT_EQ(fieldNames(path()), (QStringList{"NOMBRE", "ACTIVO", "NUMERO", "HORAS", "ES_GENERICA"}));
}

// Numbers as a numeric field stores them: whole numbers take a shorter way to the same digits as
// any other value, negative zero and numbers past 15 digits included; too wide, stars.
TEST(DbaseValues, DecimalDigitsOfWholeAndOtherNumbers)
{
    // The buffer starts with longer text, so each call must replace it whole rather than writing
    // over its start.
    QByteArray digits("a longer text left from the row before");
    for (const double value : {0.0, -0.0, 3.0, -3.0, 2.5, -2.5, 123456789012345.0, 1e15, -1e16, 0.125})
        for (const int decimals : {0, 2, 4}) {
            // Width 40 leaves room for every value, so the digits must equal Qt's fixed notation
            // exactly, unpadded.
            dbf::decimalDigits(value, decimals, 40, digits);
            EXPECT_EQ(digits, QByteArray::number(value, 'f', decimals)) << value << " " << decimals;
        }
    // 12345.00 needs 8 characters and the width is 6, so every position becomes '*'.
    dbf::decimalDigits(12345.0, 2, 6, digits);
    EXPECT_EQ(digits, QByteArray("******"));
    // The qint64 minimum has 20 characters with its sign, exactly the width given.
    for (const qint64 value : {qint64(0), qint64(-7), qint64(2147483647), std::numeric_limits<qint64>::min()}) {
        dbf::integerDigits(value, 20, digits);
        EXPECT_EQ(digits, QByteArray::number(value));
    }
    // Three digits in a width of 2 give two stars.
    dbf::integerDigits(123, 2, digits);
    EXPECT_EQ(digits, QByteArray("**"));
}

TEST_F(Dbase, EveryFieldKindRoundTrips)
{
    DbfTable::create(path(), kAllKinds);
    std::vector<DbfTable::TextLoss> losses;
    {
        DbfTable t(path(), DbfTable::Access::Shared);
        // Collects every text loss reported while setting fields, so the cut and the unmapped
        // characters can be checked after close.
        t.setTextLossSink([&](const DbfTable::TextLoss& loss) { losses.push_back(loss); });
        t.append();
        // 19 characters into a width of 10 keeps "Astronomía", 10 characters, as the test reads
        // back.
        t.setText(0, QStringLiteral("Astronomía Práctica")); // cut to the width, counted in characters
        t.setBoolean(1, true);
        // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int; this
        // stores the int minimum.
        t.setInteger(2, -2147483647 - 1);
        // Text into a Float field is parsed as a number and stored with the field's 4 decimals
        // (see the bytes checked at the end).
        t.setText(3, QStringLiteral("3"));
        t.post();
        // A posted row with nothing set reads back empty in every field, Boolean and numbers
        // included.
        t.append(); // nothing set: every field empty
        t.post();
        t.append();
        // The emoji is a surrogate pair in the QString but becomes a single '?', so six characters
        // are stored: ?, ó, d, ?, ?, é.
        t.setText(0, QStringLiteral("Łódź\U0001F600é")); // one '?' for a character outside the BMP
        t.setBoolean(1, false);
        t.setFloat(3, -2.5);
        t.post();
        t.close();
    }
    const std::vector<Row> rows = readRows(path());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["NOMBRE"], QStringLiteral("Astronomía"));
    EXPECT_EQ(rows[0]["ACTIVO"], QStringLiteral("T"));
    EXPECT_EQ(rows[0]["NUMERO"], QStringLiteral("-2147483648"));
    EXPECT_EQ(rows[0]["HORAS"], QStringLiteral("3"));
    EXPECT_EQ(rows[1], (Row{{"NOMBRE", ""}, {"ACTIVO", ""}, {"NUMERO", ""}, {"HORAS", ""}, {"ES_GENERICA", ""}}));
    EXPECT_EQ(rows[2]["NOMBRE"], QStringLiteral("?ód??é")); // Ł, ź and the emoji have no Windows-1252 form
    EXPECT_EQ(rows[2]["HORAS"], QStringLiteral("-2.5"));
    // The first text was cut to its 10 characters; the other had characters stored as '?'.
    ASSERT_EQ(losses.size(), 2u);
    EXPECT_TRUE(losses[0].cut);
    EXPECT_EQ(losses[0].value, QStringLiteral("Astronomía Práctica"));
    EXPECT_EQ(losses[0].width, 10);
    EXPECT_FALSE(losses[1].cut);
    EXPECT_EQ(losses[1].unmapped, QStringLiteral("Łź\U0001F600"));
    // The loss names the table by the file's base name and the field by its name.
    EXPECT_EQ(losses[1].table + u'.' + losses[1].field, QStringLiteral("T.NOMBRE"));

    const QByteArray bytes = readFile(path());
    // 193 bytes of header, as in the empty-table test.
    const int header = 32 + 32 * 5 + 1;
    // The record's leading blank is the live-row mark, then the first 10 name characters in the
    // code page's single bytes.
    EXPECT_EQ(bytes.mid(header, 11),
              QByteArray(" Astronom\xed"
                         "a",
                         11)); // Windows-1252 on disk
    // HORAS starts at 1 + 10 + 1 + 11 = 23 within the record; "3" is stored right-aligned in 20
    // bytes with 4 decimals.
    EXPECT_EQ(bytes.mid(header + 1 + 10 + 1 + 11, 20), QByteArray("              3.0000"));
}

#ifdef __linux__
// A table the system will not let us write (here an immutable file, which holds even for root) is
// opened for reading, and writing it is refused in those words.
TEST_F(Dbase, RefusedWriteSaysSo)
{
    DbfTable::create(path(), kAllKinds);
    const int fd = ::open(QFile::encodeName(path()).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The comma expression sets the flag only after FS_IOC_GETFLAGS succeeds, and immutable is
    // true only if both ioctls succeed.
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
        && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    // Runs on every exit, skip included: the temporary directory cannot delete an immutable file,
    // so the flag is cleared and the descriptor closed first.
    const auto undo = qScopeGuard([&] {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
    });
    if (!immutable)
        GTEST_SKIP() << "this file system cannot make a file immutable here";
    // Opening only reads, so it succeeds; the refusal, naming the path, comes from the first
    // write, append.
    DbfTable t(path(), DbfTable::Access::Shared);
    EXPECT_EQ(runErrorOf([&] { t.append(); }),
              QStringLiteral("La tabla T (%1) no se puede escribir: el archivo es de solo lectura").arg(path()).toStdString());
}
#endif

TEST_F(Dbase, FloatFromTextAndMissingFieldMessages)
{
    DbfTable::create(path(), kAllKinds);
    DbfTable t(path(), DbfTable::Access::Shared);
    t.append();
    // A Float field given text that is no number refuses it, naming table, field and value.
    EXPECT_EQ(runErrorOf([&] { t.setText(3, QStringLiteral("tres")); }),
              "La tabla T, campo HORAS: 'tres' no es un número");
    // A number given as text is read by the rule the field is read by, whatever the user's locale:
    // '.' or ',' is the decimal point, never a thousands separator.
    const QLocale previous;
    // Under this locale "1.500" would read as 1500, with '.' grouping thousands; the field rule
    // must still give 1.5.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    for (const auto& [given, stored] : {std::pair{"1.500", 1.5}, std::pair{"2,5", 2.5}, std::pair{"-0.25", -0.25}}) {
        t.setText(3, QString::fromLatin1(given));
        EXPECT_EQ(t.number(3), stored) << given;
    }
    // Restored before the assertions below; EXPECT_EQ does not abort, so a failed check above
    // still reaches this line.
    QLocale::setDefault(previous);
    // The name is looked up regardless of case and shown upper-cased in the message.
    EXPECT_EQ(runErrorOf([&] { t.fieldIndex(QStringLiteral("marco")); }), "La tabla T no tiene el campo MARCO");
    DbfTable::create(path("S.DBF"), kAllKinds);
    // The third argument is a hint appended to this table's messages after "; ".
    DbfTable held(path("S.DBF"), DbfTable::Access::Exclusive, QStringLiteral("¿la ha escrito Velmora?"));
    EXPECT_EQ(runErrorOf([&] { held.fieldIndex(QStringLiteral("MARCO")); }),
              "La tabla S no tiene el campo MARCO; ¿la ha escrito Velmora?");
}

TEST_F(Dbase, LocateIsExactCaseSensitiveFirstRowAndFollowsChanges)
{
    DbfTable::create(path(),
                     {{QStringLiteral("COD"), FieldKind::String, 10}, {QStringLiteral("MARCO"), FieldKind::String, 2}});
    DbfTable t(path(), DbfTable::Access::Shared);
    // Appends and posts one row, so each call adds a stored row in order.
    const auto add = [&](const char* cod, const char* marco) {
        t.append();
        t.setText(0, QString::fromUtf8(cod));
        t.setText(1, QString::fromUtf8(marco));
        t.post();
    };
    add("ABC", "0");
    add("abc", "1");
    add("ABC", "1");
    add("Teatro en ", "0");
    // Encodes the found row as marco × 10 + 1 when COD is "ABC": the four rows give 1, 10, 11 and
    // 0, and -1 means nothing was found.
    const auto rowOf = [&](const QString& fields, const QStringList& values) -> int {
        if (!t.locate(fields, values))
            return -1;
        return t.text(1).toInt() * 10 + (t.text(0) == u"ABC" ? 1 : 0);
    };
    EXPECT_EQ(rowOf(QStringLiteral("COD"), {QStringLiteral("ABC")}), 1); // the first ABC: marco 0
    EXPECT_EQ(rowOf(QStringLiteral("COD"), {QStringLiteral("abc")}), 10); // letter case counts
    EXPECT_EQ(rowOf(QStringLiteral("COD"), {QStringLiteral("AB")}), -1); // whole value only
    EXPECT_EQ(rowOf(QStringLiteral("COD;MARCO"), {QStringLiteral("ABC"), QStringLiteral("1")}), 11);
    // "Teatro en " was stored with its trailing blank, which reads as padding, so the search
    // without it matches.
    EXPECT_TRUE(t.locate(QStringLiteral("COD"), {QStringLiteral("Teatro en")})); // stored blanks pad
    EXPECT_FALSE(t.locate(QStringLiteral("COD"), {QStringLiteral("Zeta")}));

    // Earlier locate calls have built the index; this row must still be found after an append.
    add("Zeta", "0"); // an append after the index was built
    EXPECT_TRUE(t.locate(QStringLiteral("COD"), {QStringLiteral("Zeta")}));
    ASSERT_TRUE(t.locate(QStringLiteral("COD"), {QStringLiteral("ABC")}));
    // The cursor is on the first ABC row (marco 0), so this edit changes that row's key.
    t.edit(); // an edit that changes a key
    t.setText(0, QStringLiteral("XYZ"));
    // Moving on stores the edit, and the search must see the new key: the first ABC is now the
    // third row, giving 11.
    t.next();
    EXPECT_EQ(rowOf(QStringLiteral("COD"), {QStringLiteral("ABC")}), 11); // now the second ABC
    EXPECT_TRUE(t.locate(QStringLiteral("COD"), {QStringLiteral("XYZ")}));
}

TEST_F(Dbase, EditsAreStoredWhenTheCursorMovesOnOrTheTableCloses)
{
    DbfTable::create(path(), {{QStringLiteral("MARCO"), FieldKind::String, 1}});
    {
        DbfTable t(path(), DbfTable::Access::Shared);
        // Three posted rows with nothing set, so every MARCO starts empty.
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.post();
        }
        t.close();
    }
    {
        DbfTable t(path(), DbfTable::Access::Shared);
        // Each next() stores the edit made on the row it leaves; first() stores the last row's
        // edit in the same way.
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.setText(0, QStringLiteral("1"));
        }
        t.first();
        t.edit();
        // This edit is never posted and the cursor never moves again, so only the destructor can
        // store it.
        t.setText(0, QStringLiteral("0"));
    } // the destructor stores the pending edit
    const std::vector<Row> rows = readRows(path());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["MARCO"], QStringLiteral("0"));
    EXPECT_EQ(rows[2]["MARCO"], QStringLiteral("1"));
}

namespace {
// A level-7 table as Velmora may write it: 68-byte header, 48-byte descriptors, big-endian I and O.
QByteArray level7Table()
{
    // One field to write: name, type letter and byte width.
    struct F {
        const char* name;
        char type;
        int length;
    };
    const F fields[] = {{"ASIG", 'C', 6}, {"DIA", 'O', 8}, {"HORA", 'I', 4}, {"MARCO", 'C', 1}};
    // Level-7 header size; only the first byte, the row count and the two lengths below are set,
    // the rest stays zero.
    QByteArray header(68, '\0');
    header[0] = 0x04;
    QByteArray descriptors;
    int recordLength = 1;
    for (const F& f : fields) {
        // Level-7 descriptor: name from byte 0, type letter at 32, width at 33.
        QByteArray d(48, '\0');
        std::memcpy(d.data(), f.name, strlen(f.name));
        d[32] = f.type;
        d[33] = char(f.length);
        descriptors += d;
        recordLength += f.length;
    }
    qToLittleEndian<quint32>(2, header.data() + 4);
    // 68 + 4 × 48 + 1 = 261, counting the terminator.
    qToLittleEndian<quint16>(quint16(68 + descriptors.size() + 1), header.data() + 8);
    // 1 + 6 + 8 + 4 + 1 = 20: the deletion byte and the four widths.
    qToLittleEndian<quint16>(quint16(recordLength), header.data() + 10);
    // Makes the bytes of a double sort as its value: non-negative values get the sign bit set,
    // negative ones have every bit inverted, and the result is stored big-endian.
    const auto o = [](double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        bits = v >= 0 ? bits | 0x8000000000000000ull : ~bits;
        QByteArray b(8, '\0');
        qToBigEndian(bits, b.data());
        return b;
    };
    // Flips the sign bit and stores big-endian: -2, 0xFFFFFFFE, becomes 0x7FFFFFFE.
    const auto i = [](qint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(quint32(v) ^ 0x80000000u, b.data());
        return b;
    };
    // A blank deletion byte, six bytes of ASIG, then DIA, HORA and MARCO; the record is 20 bytes
    // as declared.
    QByteArray records = " Mat\xe9m " + o(3.0) + i(-2) + "1";
    // Four zero bytes in HORA are read as an empty value, not as a number (see the second row's
    // checks).
    records += " Coro  " + o(-0.4) + QByteArray(4, '\0') + "0";
    return header + descriptors + '\r' + records + '\x1a';
}
} // namespace

TEST_F(Dbase, ReadsLevel7ByFieldName)
{
    writeFile(path("SOLUC.DBF"), level7Table());
    DbfTable t(path("SOLUC.DBF"), DbfTable::Access::Exclusive);
    const int dia = t.fieldIndex(QStringLiteral("DIA")), hora = t.fieldIndex(QStringLiteral("HORA"));
    EXPECT_EQ(t.text(t.fieldIndex(QStringLiteral("ASIG"))), QStringLiteral("Matém"));
    EXPECT_EQ(t.whole(dia), 3);
    EXPECT_EQ(t.whole(hora), -2);
    t.next();
    // -0.4 rounds to 0; the sign does not survive into the integer.
    EXPECT_EQ(t.whole(dia), 0); // -0.4 to the nearest integer
    EXPECT_EQ(t.whole(hora), 0); // empty
    EXPECT_EQ(t.text(hora), QString());
}

TEST_F(Dbase, NumericTextBlanksStarsAndCommas)
{
    // Each row's six bytes and what they read as: a number, empty, or "not a number".
    const struct {
        const char* stored;
        std::optional<double> value;
        bool malformed = false;
    } rows[] = {
        {"   2,6", 2.6},
        {"      ", std::nullopt},
        {" *****", std::nullopt},
        {"  dos ", std::nullopt, true},
        {"  -1.5", -1.5},
        {"+2.25 ", 2.25},
        {"1.0\0\0\0", 1.0},
        {"  1e2 ", 100.0},
        {"   inf", std::nullopt, true},
        {"    12", 12.0},
        {" 1.2.3", std::nullopt, true},
    };
    QByteArray header(32, '\0');
    header[0] = 0x03;
    // One 32-byte level-III descriptor: name at 0, type 'N' at 11, width 6 at 16, one decimal at
    // 17.
    QByteArray d(32, '\0');
    std::memcpy(d.data(), "DIA", 3);
    d[11] = 'N';
    d[16] = 6;
    d[17] = 1;
    qToLittleEndian<quint32>(quint32(std::size(rows)), header.data() + 4);
    // 32 + 32 + 1 = 65: header, one descriptor and the terminator.
    qToLittleEndian<quint16>(32 + 32 + 1, header.data() + 8);
    // The deletion byte plus the 6-byte field.
    qToLittleEndian<quint16>(7, header.data() + 10);
    QByteArray records;
    for (const auto& row : rows)
        records += ' ' + QByteArray(row.stored, 6);
    writeFile(path(), header + d + '\r' + records + '\x1a');
    DbfTable t(path(), DbfTable::Access::Shared);
    for (const auto& row : rows) {
        // Blanks and stars read as an empty value; only these malformed rows must fail with the
        // words "no es un número".
        if (row.malformed)
            EXPECT_TRUE(failsSaying([&] { t.number(0); }, {QString::fromUtf8("no es un número")})) << row.stored;
        else
            EXPECT_EQ(t.number(0), row.value) << row.stored;
        t.next();
    }
    t.first();
    // whole() rounds the first row's 2.6 to 3.
    EXPECT_EQ(t.whole(0), 3); // 2.6 to the nearest whole number
}

TEST_F(Dbase, DamagedFilesAreRefusedNamingTheFile)
{
    DbfTable::create(path("GOOD.DBF"), kAllKinds);
    {
        DbfTable t(path("GOOD.DBF"), DbfTable::Access::Shared);
        t.append();
        t.setText(0, QStringLiteral("x"));
        t.post();
    }
    const QByteArray good = readFile(path("GOOD.DBF"));
    const int header = 32 + 32 * 5 + 1;
    // Announces 1000 rows where the file holds one.
    QByteArray lyingCount = good;
    qToLittleEndian<quint32>(1000, lyingCount.data() + 4);
    QByteArray lyingHeader = good;
    // A header length of 60000 points past the end of the file.
    qToLittleEndian<quint16>(60000, lyingHeader.data() + 8);
    QByteArray noTerminator = good;
    // Byte 192, just before the first record, must be the 0x0D terminator.
    noTerminator[header - 1] = 'X';
    QByteArray zeroWidth = good;
    // Byte 16 of the first descriptor is its width, made 0 here.
    zeroWidth[32 + 16] = 0;
    QByteArray shortRecord = good;
    // A record length of 5 is shorter than the 44 bytes the fields occupy.
    qToLittleEndian<quint16>(5, shortRecord.data() + 10);

    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"empty", QByteArray(), "cabecera está incompleta"},
        {"inHeader", good.left(20), "cabecera está incompleta"},
        {"inFieldList", good.left(100), "longitud de la cabecera"},
        {"midRecord", good.left(header + 10), "anuncia 1 filas"},
        {"countLies", lyingCount, "anuncia 1000 filas"},
        {"headerLengthLies", lyingHeader, "longitud de la cabecera"},
        {"noTerminator", noTerminator, "no termina"},
        {"zeroWidthField", zeroWidth, "longitud 0"},
        {"fieldsWiderThanRecord", shortRecord, "ocupan"},
        {"notADbf", QByteArray("<?xml version=\"1.0\"?><datosGHC/>\n").repeated(3), ""},
    };
    // Each damaged file must be refused with a message that names BAD and holds the expected
    // words; notADbf expects "", which any message holds, so for it only the name is checked.
    for (const auto& c : cases) {
        writeFile(path("BAD.DBF"), c.bytes);
        const std::string message = runErrorOf([&] { DbfTable t(path("BAD.DBF"), DbfTable::Access::Shared); });
        EXPECT_NE(message.find("BAD"), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
    }
}

TEST_F(Dbase, DeletedRowsAreSkipped)
{
    DbfTable::create(path(), {{QStringLiteral("C"), FieldKind::String, 1}});
    {
        DbfTable t(path(), DbfTable::Access::Shared);
        for (const char* v : {"a", "b", "c"}) {
            t.append();
            t.setText(0, QString::fromLatin1(v));
            t.post();
        }
    }
    QByteArray bytes = readFile(path());
    // Records start at 32 + 32 + 1 = 65 and are 2 bytes long, so 67 is the second record's mark
    // byte; '*' marks it deleted.
    bytes[32 + 32 + 1 + 2] = '*'; // second record
    writeFile(path(), bytes);
    const std::vector<Row> rows = readRows(path());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["C"], QStringLiteral("c"));
}

TEST_F(Dbase, ExclusiveUseIsHonouredByOtherHolders)
{
    DbfTable::create(path("SOLUC.DBF"), kAllKinds);
    DbfTable held(path("SOLUC.DBF"), DbfTable::Access::Exclusive);
    // While an Exclusive holder has the file open, even a Shared open fails, and the message tells
    // the user what to close.
    EXPECT_TRUE(failsSaying(
        [&] { DbfTable again(path("SOLUC.DBF"), DbfTable::Access::Shared); },
        {QStringLiteral("La tabla SOLUC está en uso por otro programa"), QStringLiteral("ciérrela en Velmora")}));
#ifndef Q_OS_WIN
    // Another process sees the lock too (flock(1) uses the same advisory lock).
    if (QFileInfo::exists(QStringLiteral("/usr/bin/flock"))) {
        // flock -n gives up at once and exits with 1 when the lock is held, so the advisory lock
        // is seen by another process.
        EXPECT_EQ(QProcess::execute(QStringLiteral("/usr/bin/flock"),
                                    {QStringLiteral("-n"), path("SOLUC.DBF"), QStringLiteral("true")}),
                  1);
    }
#endif
    // Closing releases the lock: the Exclusive open below would throw and fail the test if it did
    // not.
    held.close();
    DbfTable reopened(path("SOLUC.DBF"), DbfTable::Access::Exclusive);
}

TEST_F(Dbase, RecordLocksOfAnotherProgramAreHonoured)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "POSIX record locks: how Wine passes on a Windows program's locks on Linux";
#else
    // Velmora under Wine holds its tables with Windows locks, which Wine takes as POSIX record
    // locks on the file; a second process holds one here the same way.
    DbfTable::create(path("SOLUC.DBF"), kAllKinds);
    QProcess holder;
    // The script takes an exclusive POSIX record lock with lockf, reports "held", and keeps the
    // lock until its standard input closes.
    holder.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import fcntl, sys\n"
                                 "f = open(sys.argv[1], 'r+b')\n"
                                 "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                                 "print('held', flush=True)\n"
                                 "sys.stdin.read()\n"),
                  path("SOLUC.DBF")});
    // Waits for the "held" line so the lock exists before the checks run.
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "the lock holder did not start";
    EXPECT_TRUE(isHeldByAnother(path("SOLUC.DBF")));
    EXPECT_TRUE(failsSaying([&] { DbfTable t(path("SOLUC.DBF"), DbfTable::Access::Shared); },
                            {QStringLiteral("SOLUC"), QStringLiteral("en uso por otro programa")}));
    // Ends the script's read of stdin, so it exits and the system drops its lock.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_FALSE(isHeldByAnother(path("SOLUC.DBF")));
    DbfTable reopened(path("SOLUC.DBF"), DbfTable::Access::Exclusive);
#endif
}

// A field read as numbered texts: each row's number stands for exactly its text(), whatever the
// stored bytes (padding, letter case, a character of the code page, hundreds of codes over the
// first table size), and numbers and other fields share one numbering.
TEST_F(Dbase, FieldTextsNumberEachRowsTextOnce)
{
    DbfTable::create(path(), {{QStringLiteral("COD"), FieldKind::String, 10}, {QStringLiteral("N"), FieldKind::Integer, 0}});
    DbfTable t(path(), DbfTable::Access::Shared);
    QStringList codes = {QStringLiteral("ABC"), QStringLiteral("abc"), QStringLiteral("Teatro en "),
                         QStringLiteral("Teatro en"), QStringLiteral(" X"), QStringLiteral("X"),
                         QStringLiteral("Ñandú"), QString(), QStringLiteral("7")};
    // 7919 is coprime to 1000, so i × 7919 mod 1000 differs for each i below 1000: 300 distinct
    // codes, each stored twice by the two rounds below.
    for (int i = 0; i < 300; ++i)
        codes << QStringLiteral("C%1").arg(i * 7919 % 1000);
    for (int round = 0; round < 2; ++round)
        for (qsizetype i = 0; i < codes.size(); ++i) {
            t.append();
            t.setText(0, codes[i]);
            t.setInteger(1, i % 10);
            t.post();
        }
    TextNumbers numbers;
    // Both fields draw their numbers from one TextNumbers, so equal texts in either field get the
    // same number.
    FieldTexts cod(t, 0, numbers), n(t, 1, numbers);
    QSet<QString> distinct;
    for (t.first(); !t.eof(); t.next()) {
        EXPECT_EQ(numbers.text(cod.current()), t.text(0));
        EXPECT_EQ(numbers.text(n.current()), t.text(1));
        distinct << t.text(0) << t.text(1);
    }
    // One number per distinct text: the COD code "7" and an N value of 7 count once.
    EXPECT_EQ(numbers.count(), distinct.size()); // one number per text: "7" and 7 share theirs
}

// Appended rows wait in memory and reach the file 4096 at a time (with the header counting them),
// the rest when the table closes: the file's size shows each batch arrive.
TEST_F(Dbase, ManyRowsReachTheFileInBatches)
{
    DbfTable::create(path(), {{QStringLiteral("N"), FieldKind::Integer, 0}});
    // The empty table's size already includes the end-of-file mark.
    const qint64 empty = QFileInfo(path()).size();
    qint64 recordLength = 0;
    std::vector<int> grewAt; // the rows after which the file grew
    {
        DbfTable t(path(), DbfTable::Access::Shared);
        qint64 size = empty;
        for (int i = 0; i < 10000; ++i) {
            t.append();
            t.setInteger(0, i);
            t.post();
            // The file size is read after every post; a change means a batch was written.
            if (const qint64 now = QFileInfo(path()).size(); now != size) {
                grewAt.push_back(i + 1);
                // Growth divided by the rows stored so far gives the record length on disk.
                recordLength = (now - empty) / (i + 1);
                size = now;
            }
        }
    }
    // Only full batches of 4096 reach the file in the loop; the last 1808 rows arrive when the
    // destructor closes the table.
    EXPECT_EQ(grewAt, (std::vector<int>{4096, 8192}));
    // The final size is the empty file plus 10000 records: the end-of-file mark still takes one
    // byte at the end.
    EXPECT_EQ(QFileInfo(path()).size(), empty + 10000 * recordLength); // the end-of-file mark kept its place
    const std::vector<Row> rows = readRows(path());
    ASSERT_EQ(rows.size(), 10000u);
    EXPECT_EQ(rows.back()["N"], QStringLiteral("9999"));
    EXPECT_EQ(readFile(path()).back(), '\x1a');
}

TEST(DbaseWriting, ARowAppendedAndNeverPostedIsRefusedNotLost)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.DBF"));
    DbfTable::create(path, {{QStringLiteral("COD"), dbf::FieldKind::String, 10}});
    {
        DbfTable t(path, DbfTable::Access::Exclusive);
        t.append();
        t.setText(0, QStringLiteral("uno"));
        // A second append while the first row waits unposted is refused.
        EXPECT_TRUE(failsSaying([&] { t.append(); }, {QStringLiteral("antes de guardar la anterior")}));
        t.post();
        t.append();
        t.setText(0, QStringLiteral("dos"));
        // Closing with an unposted row fails, naming table T, but the earlier posted row is
        // written and the lock released, as the reopen below shows.
        EXPECT_TRUE(failsSaying([&] { t.close(); }, {QStringLiteral("sin guardar"), QStringLiteral("T")}));
    }
    // The posted row is stored and the file released: another holder may open it at once.
    DbfTable again(path, DbfTable::Access::Exclusive);
    EXPECT_EQ(again.liveRowCount(), 1);
    EXPECT_EQ(again.text(0), QStringLiteral("uno"));
}
