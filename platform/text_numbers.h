#pragma once

#include "platform/byte_keys.h"
#include "platform/dbf_table.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace quintaro {

// Numbers each distinct text once, in the order first seen, so that what is looked up by text
// afterwards is kept and compared as integers. Texts are keyed by their UTF-16 bytes in the flat
// byte-keyed table, which hashes them far faster than a QHash of QString.
class TextNumbers {
public:
    void reserve(qsizetype count)
    {
        m_numbers.reserve(count);
        m_texts.reserve(size_t(count));
    }
    int numberOf(const QString& text);
    // -1 when the text has no number yet.
    int find(const QString& text) const { return int(m_numbers.find(keyOf(text))); }
    const QString& text(int number) const { return m_texts[size_t(number)]; }
    int count() const { return int(m_texts.size()); }

private:
    static QByteArrayView keyOf(const QString& text)
    {
        return QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    }

    ByteKeys m_numbers;
    std::vector<QString> m_texts;
};

// One field of a table read as numbered texts, the same as numbering its text() row by row. A
// school's tables repeat a few thousand codes over a hundred thousand rows: each distinct stored
// form of a character field is decoded and numbered once (the same stored bytes always read as the
// same text), and later rows only hash their bytes.
class FieldTexts {
public:
    FieldTexts(const DbfTable& table, int field, TextNumbers& numbers);
    // The number of the current row's text.
    int current();

private:
    const DbfTable& m_table;
    int m_field;
    TextNumbers& m_numbers;
    bool m_character;
    ByteKeys m_stored; // stored form to text number
};

} // namespace quintaro
