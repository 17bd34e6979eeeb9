#include "export/used_codes.h"

namespace quintaro {

QString lengthLimited(const QString& code)
{
    if (text::length(code) <= kCodeLength)
        return code;
    return text::left(code, 8) + text::right(code, 2);
}

QString UsedCodes::claimCandidate(const QString& stem, int k)
{
    ++m_tried;
    const QString digits = QString::number(k);
    const QString limited = lengthLimited(stem + digits);
    if (m_used.insert(limited))
        return limited;
    // First 8 and last 2 keep only two digits of k, so a stem has about a hundred such forms.
    // Past them, the stem gives up characters to keep all of k's digits: one code per k.
    if (digits.size() > 2 && text::length(stem + digits) > kCodeLength) {
        const QString whole = text::left(stem, kCodeLength - digits.size()) + digits;
        if (m_used.insert(whole))
            return whole;
    }
    return {};
}

int& UsedCodes::nextCounter(const QString& stem)
{
    const qint64 place = m_stems.insert(text::foldInto(stem, m_stemKey), qint64(m_counters.size()));
    if (size_t(place) == m_counters.size())
        m_counters.push_back(1);
    return m_counters[size_t(place)];
}

QString UsedCodes::assign(const QString& code)
{
    QString result = lengthLimited(code);
    if (m_used.insert(result))
        return result;
    const QString stem = text::length(code) == kCodeLength ? text::left(code, kCodeLength - 1) : code;
    int& k = nextCounter(stem);
    for (;; ++k) {
        result = claimCandidate(stem, k);
        if (!result.isEmpty())
            return result;
    }
}

void UsedCodes::clear()
{
    m_used.clear();
    m_stems.clear();
    m_counters.clear();
    m_tried = 0;
}

} // namespace quintaro
