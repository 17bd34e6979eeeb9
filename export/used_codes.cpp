#include "export/used_codes.h"

#include <charconv>
#include <iterator>
#include <utility>

namespace quintaro {

namespace {
// `code` with the length limit applied, into `out` (whose memory is reused).
void limitInto(QStringView code, QString& out)
{
    out.resize(0);
    const qsizetype length = text::length(code);
    if (length <= kCodeLength) {
        out.append(code);
        return;
    }
    out.append(code.first(text::offsetOfChar(code, 8)));
    out.append(code.sliced(text::offsetOfChar(code, length - 2)));
}
} // namespace

QString lengthLimited(const QString& code)
{
    if (text::length(code) <= kCodeLength)
        return code;
    QString limited;
    limitInto(code, limited);
    return limited;
}

// Built in reused buffers: most candidates are taken, and only the one that is free is kept.
QString UsedCodes::claimCandidate(const QString& stem, int k)
{
    ++m_tried;
    char digits[16];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), k);
    const QLatin1StringView counter(digits, written.ptr);
    m_joined.resize(0);
    m_joined.append(stem).append(counter);
    limitInto(m_joined, m_candidate);
    if (m_used.insert(m_candidate))
        return std::exchange(m_candidate, QString());
    // First 8 and last 2 keep only two digits of k, so a stem has about a hundred such forms.
    // Past them, the stem gives up characters to keep all of k's digits: one code per k.
    if (counter.size() > 2 && text::length(m_joined) > kCodeLength) {
        m_candidate.resize(0);
        m_candidate.append(QStringView(stem).first(text::offsetOfChar(stem, kCodeLength - counter.size())));
        m_candidate.append(counter);
        if (m_used.insert(m_candidate))
            return std::exchange(m_candidate, QString());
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
