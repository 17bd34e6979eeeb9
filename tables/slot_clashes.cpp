/*
 * Finds overlapping placements per person or room and day. Each place call files the placement
 * under a number for its who and day, and drops any cached result. The overlaps are worked out
 * when found, clashes or hasClashes first asks after that, and kept until the next place. The work
 * groups placements by who and day, then by period, and joins periods whose clock times overlap.
 * Each join of two or more placements becomes one sentence and fills the sets the two queries
 * read.
 */
#include "tables/slot_clashes.h"

#include "tables/weekdays.h"

#include "platform/text.h"

#include <algorithm>

namespace quintaro {

void SlotClashes::place(const QString& who, const QString& code, const ClockSlot& at, const QString& what)
{
    // A code of only whitespace counts as empty too.
    if (!text::trimmed(code).isEmpty())
        place(whoNumber(who), whenNumber(at.when), at, what);
}

void SlotClashes::place(int who, int when, const ClockSlot& at, const QString& what)
{
    if (size_t(who) >= m_groupsOfWho.size())
        m_groupsOfWho.resize(size_t(who) + 1);
    std::vector<std::pair<qint64, int>>& days = m_groupsOfWho[size_t(who)];
    // A who has few days, so its list is searched straight through; a new day takes the next group
    // number.
    const auto day = std::find_if(days.begin(), days.end(), [&at](const auto& d) { return d.first == at.day; });
    int group = day == days.end() ? -1 : day->second;
    if (group < 0) {
        group = int(m_whoOfGroup.size());
        days.push_back({at.day, group});
        m_whoOfGroup.push_back(who);
    }
    m_placed.push_back({group, when, at.from, at.to, what});
    // Any later query recomputes the overlaps.
    m_overlaps.reset();
}

namespace {
// Both times must be known and non-empty, and strict comparison keeps back-to-back periods apart:
// 540–600 and 570–630 overlap, but 540–600 and 600–660 do not.
bool overlap(int aFrom, int aTo, int bFrom, int bTo) { return aFrom >= 0 && aTo > aFrom && bFrom >= 0 && bTo > bFrom && aFrom < bTo && bFrom < aTo; }
} // namespace

const std::vector<SlotClashes::Overlap>& SlotClashes::overlaps() const
{
    if (m_overlaps)
        return *m_overlaps;
    m_overlaps.emplace();
    m_clashing.clear();
    m_clashingWho.clear();
    // The placements of each who and day together, in the order placed; the groups in the order
    // first placed.
    std::vector<size_t> start(m_whoOfGroup.size() + 1, 0);
    // A counting sort by group: counts of 2 and 1 give starts 0, 2, 3. Filling in order keeps each
    // group's placements in the order placed.
    for (const Placed& p : m_placed)
        ++start[size_t(p.group) + 1];
    for (size_t g = 1; g < start.size(); ++g)
        start[g] += start[g - 1];
    std::vector<const Placed*> byGroup(m_placed.size());
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (const Placed& p : m_placed)
        byGroup[next[size_t(p.group)]++] = &p;

    // Slots of one period together (in the order placed), then joined with any other period they
    // overlap in clock time. A person has a few periods a day: lists are enough, kept from one
    // who and day to the next, and the joined slots listed only where two or more meet.
    std::vector<int> periodWhen, periodOf;
    std::vector<const Placed*> periodFirst;
    std::vector<size_t> periodCount, members;
    std::vector<char> taken;
    for (size_t g = 0; g < m_whoOfGroup.size(); ++g) {
        periodWhen.clear();
        periodFirst.clear();
        periodCount.clear();
        periodOf.clear();
        for (size_t i = start[g]; i < start[g + 1]; ++i) {
            const Placed* p = byGroup[i];
            // Placements with the same when number form one period, and a period's clock time is
            // that of its first placement.
            const size_t period = size_t(std::find(periodWhen.begin(), periodWhen.end(), p->when) - periodWhen.begin());
            if (period == periodWhen.size()) {
                periodWhen.push_back(p->when);
                periodFirst.push_back(p);
                periodCount.push_back(0);
            }
            ++periodCount[period];
            periodOf.push_back(int(period));
        }
        taken.assign(periodWhen.size(), 0);
        const int who = m_whoOfGroup[g];
        for (size_t i = 0; i < periodWhen.size(); ++i) {
            if (taken[i])
                continue;
            members.assign(1, i);
            size_t count = periodCount[i];
            // Later periods are joined by comparing them with period i's first placement only.
            for (size_t j = i + 1; j < periodWhen.size(); ++j) {
                const Placed* a = periodFirst[i];
                const Placed* b = periodFirst[j];
                if (!taken[j] && overlap(a->from, a->to, b->from, b->to)) {
                    taken[j] = 1;
                    members.push_back(j);
                    count += periodCount[j];
                }
            }
            // A lone placement is no clash, but a period placed twice is one, even without clock
            // time.
            if (count < 2)
                continue;
            std::vector<const Placed*> together;
            together.reserve(count);
            // Placements are listed member by member, each member's in the order placed.
            for (const size_t m : members)
                for (size_t k = 0; k < periodOf.size(); ++k)
                    if (size_t(periodOf[k]) == m)
                        together.push_back(byGroup[start[g] + k]);
            // Each placement's who and when are kept for clashes, joined by a newline.
            for (const Placed* p : together)
                m_clashing.insert(m_whos.text(who) + u'\n' + m_whens.text(p->when));
            m_clashingWho.insert(m_whos.text(who));
            m_overlaps->push_back({who, std::move(together)});
        }
    }
    return *m_overlaps;
}

QStringList SlotClashes::found() const
{
    QStringList sentences;
    for (const Overlap& o : overlaps()) {
        QStringList whens, whats;
        for (const Placed* p : o.placed) {
            // Each period is named once, but every placement's what is listed: el profesor MGL
            // está en 2 sitios a la vez el lunes, hora 2 (marco M): sesión 101, sesión 102.
            if (!whens.contains(m_whens.text(p->when)))
                whens << m_whens.text(p->when);
            whats << p->what;
        }
        sentences << QStringLiteral("%1 está en %2 sitios a la vez el %3: %4")
                         .arg(m_whos.text(o.who))
                         .arg(o.placed.size())
                         .arg(whens.join(QStringLiteral(" y el ")), whats.join(QStringLiteral(", ")));
    }
    return sentences;
}

bool SlotClashes::clashes(const QString& who, const QString& when) const
{
    // Called for its effect: it fills m_clashing when the cache is empty.
    overlaps();
    return m_clashing.contains(who + u'\n' + when);
}

bool SlotClashes::hasClashes(const QString& who) const
{
    overlaps();
    return m_clashingWho.contains(who);
}

QString dayName(qint64 dia)
{
    // Days outside 1 to 7 are told by number, as día 9.
    return dia >= 1 && dia <= 7 ? tables::weekdayName(int(dia - 1)).toLower() : QStringLiteral("día %1").arg(dia);
}

} // namespace quintaro
