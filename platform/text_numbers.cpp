/*
 * Numbers texts in first-seen order; FieldTexts numbers a field's current row, mapping a character
 * field's stored bytes to numbers so that repeated values skip decoding.
 */
#include "platform/text_numbers.h"

namespace quintaro {

int TextNumbers::numberOf(const QString& text)
{
    // Offers the next free number; getting that number back means the text was new, so it is
    // appended to keep text(number) in step.
    const int number = int(m_numbers.insert(keyOf(text), qint64(m_texts.size())));
    if (number == int(m_texts.size()))
        m_texts.push_back(text);
    return number;
}

FieldTexts::FieldTexts(const DbfTable& table, int field, TextNumbers& numbers)
    : m_table(table), m_field(field), m_numbers(numbers), m_character(table.fields().at(size_t(field)).type == 'C')
{
}

int FieldTexts::current()
{
    if (!m_character) // numbers and dates read as text: not worth keeping by their bytes
        return m_numbers.numberOf(m_table.text(m_field));
    const QByteArrayView stored = m_table.stored(m_field);
    qint64 number = m_stored.find(stored);
    if (number < 0)
        number = m_stored.insert(stored, m_numbers.numberOf(m_table.text(m_field)));
    return int(number);
}

} // namespace quintaro
