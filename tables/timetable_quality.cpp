#include "tables/timetable_quality.h"

#include "tables/weekdays.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <set>

namespace quintaro {

namespace {
struct PeriodKey {
    QString frame;
    int day, index;
    friend bool operator==(const PeriodKey&, const PeriodKey&) = default;
    friend size_t qHash(const PeriodKey& k, size_t seed = 0) { return qHashMulti(seed, k.frame, k.day, k.index); }
};

// "lunes", as the findings name a day.
QString dayName(int day)
{
    const QString name = tables::weekdayName(day).toLower();
    return name.isEmpty() ? QStringLiteral("día %1").arg(day + 1) : name;
}

class QualityCount {
public:
    QualityCount(const PlacedTimetable& placed, const QualityNames& names)
        : m_placed(placed), m_names(names), m_periods(placed.periods())
    {
        // Each period's place, and each frame's day as a run of places in index order.
        m_runOf.resize(m_periods.size());
        for (size_t p = 0; p < m_periods.size(); ++p) {
            const auto& period = m_periods[p];
            m_placeOf.insert({period.frame, period.day, period.index}, p);
            if (p == 0 || period.frame != m_periods[p - 1].frame || period.day != m_periods[p - 1].day)
                m_runs.push_back({p, p});
            m_runs.back().second = p + 1;
            m_runOf[p] = m_runs.size() - 1;
        }
        m_busy.assign(m_periods.size(), 0);
        // Each who's hours, their option groups getting their whole group's.
        m_hoursOf.resize(size_t(placed.whoCount()));
        m_ownHours.assign(size_t(placed.whoCount()), 0);
        for (size_t n = 0; n < placed.hours().size(); ++n) {
            const PlacedHour& hour = placed.hours()[n];
            const auto at = m_placeOf.constFind({hour.frame, hour.day, hour.index});
            if (at == m_placeOf.cend() || !m_periods[*at].listed)
                continue; // a period the document does not list
            for (const int who : placed.whoOf(n)) {
                m_hoursOf[size_t(who)].push_back({*at, n});
                ++m_ownHours[size_t(who)];
                for (const int option : placed.optionsOf(who))
                    m_hoursOf[size_t(option)].push_back({*at, n});
            }
        }
        for (int who = 0; who < placed.whoCount(); ++who) {
            for (const int option : placed.optionsOf(who))
                m_wholeOf.insert(option, who);
            if (placed.kindOf(who) == PlacedTimetable::Kind::Group)
                for (const auto& [place, hour] : m_hoursOf[size_t(who)])
                    if (m_periods[place].teaching)
                        m_schoolDays.insert({m_periods[place].frame, m_periods[place].day});
        }
    }

    TimetableQuality count()
    {
        TimetableQuality q;
        for (const int teacher : inOrder(PlacedTimetable::Kind::Teacher, m_names.teacherOrder)) {
            const qint64 gaps = gapsOf(teacher);
            q.teacherGaps += gaps;
            if (gaps > q.mostTeacherGaps) {
                q.mostTeacherGaps = gaps;
                const QString& name = m_placed.nameOf(teacher);
                q.teacherWithMost = m_names.teacherLabel ? m_names.teacherLabel(name) : name;
            }
        }
        for (const int group : inOrder(PlacedTimetable::Kind::Group, m_names.groupOrder))
            if (isStudentSet(group))
                measureSet(group, q);
        return q;
    }

private:
    struct HourAt {
        size_t place, hour;
    };

    // The numbers of `kind` with hours, those named in `order` first.
    std::vector<int> inOrder(PlacedTimetable::Kind kind, const QStringList& order) const
    {
        QHash<QString, int> numberOf;
        for (int who = 0; who < m_placed.whoCount(); ++who)
            if (m_placed.kindOf(who) == kind && !m_hoursOf[size_t(who)].empty())
                numberOf.insert(m_placed.nameOf(who), who);
        std::vector<int> numbers;
        QSet<int> told;
        for (const QString& name : order)
            if (const auto it = numberOf.constFind(name); it != numberOf.cend() && !told.contains(*it)) {
                numbers.push_back(*it);
                told.insert(*it);
            }
        for (int who = 0; who < m_placed.whoCount(); ++who)
            if (m_placed.kindOf(who) == kind && !m_hoursOf[size_t(who)].empty() && !told.contains(who))
                numbers.push_back(who);
        return numbers;
    }

    // A group whose students sit together: not a whole group whose options have lessons of their
    // own (its students are counted in those), and with lessons of its own.
    bool isStudentSet(int group) const
    {
        if (m_ownHours[size_t(group)] == 0)
            return false;
        const auto& options = m_placed.optionsOf(group);
        return std::none_of(options.begin(), options.end(), [&](int o) { return m_ownHours[size_t(o)] > 0; });
    }

    // The gaps of `who`, each frame's day on its own (a teacher's morning and evening are two
    // shifts, not a gap).
    qint64 gapsOf(int who)
    {
        const auto& hours = m_hoursOf[size_t(who)];
        for (const HourAt& h : hours)
            m_busy[h.place] = 1;
        QSet<size_t> runs;
        for (const HourAt& h : hours)
            runs.insert(m_runOf[h.place]);
        qint64 gaps = 0;
        for (const size_t run : runs) {
            const size_t begin = m_runs[run].first, end = m_runs[run].second;
            gaps += markGaps(
                end - begin, [&](size_t n) { return m_periods[begin + n].teaching; },
                [&](size_t n) { return m_busy[begin + n] != 0; }, [](size_t) { });
        }
        for (const HourAt& h : hours)
            m_busy[h.place] = 0;
        return gaps;
    }

    // A set's gaps, its subjects twice in a day, and its days without class or with one hour
    // among those its frames teach.
    void measureSet(int group, TimetableQuality& q)
    {
        const QString& name = m_placed.nameOf(group);
        const qint64 gaps = gapsOf(group);
        q.studentGaps += gaps;
        q.groupsWithGaps += gaps > 0;

        // By day, then by period in order: the subjects of each period, once each.
        std::vector<HourAt> hours = m_hoursOf[size_t(group)];
        std::sort(hours.begin(), hours.end(), [&](const HourAt& a, const HourAt& b) {
            return std::pair(m_periods[a.place].day, a.place) < std::pair(m_periods[b.place].day, b.place);
        });
        QSet<QString> frames;
        for (const QString& g : {name, m_placed.nameOf(m_wholeOf.value(group, group))})
            if (const QString f = m_names.frameOfGroup.value(g); !f.isEmpty())
                frames.insert(f);
        std::map<int, int> teachingHours; // by day
        for (size_t n = 0; n < hours.size();) {
            const int day = m_periods[hours[n].place].day;
            QSet<QString> seen, repeated;
            for (; n < hours.size() && m_periods[hours[n].place].day == day;) {
                const size_t place = hours[n].place;
                frames.insert(m_periods[place].frame);
                teachingHours[day] += m_periods[place].teaching;
                QSet<QString> here;
                for (; n < hours.size() && hours[n].place == place; ++n)
                    here.insert(m_names.subjectOfLesson.value(m_placed.hours()[hours[n].hour].lesson));
                for (const QString& subject : here) {
                    if (seen.contains(subject)) {
                        ++q.subjectTwiceInADay;
                        if (!repeated.contains(subject))
                            q.repeats << QStringLiteral("%1 en %2 el %3").arg(subject, name, dayName(day));
                        repeated.insert(subject);
                    }
                    seen.insert(subject);
                }
            }
        }
        std::set<int> schoolDays;
        for (const auto& [frame, day] : m_schoolDays)
            if (frames.contains(frame))
                schoolDays.insert(day);
        for (const int day : schoolDays)
            if (const int n = teachingHours[day]; n < 2)
                q.shortDays << QStringLiteral("%1 el %2 %3")
                                   .arg(name, dayName(day), n == 0 ? QStringLiteral("sin clase") : QStringLiteral("con 1 hora"));
    }

    const PlacedTimetable& m_placed;
    const QualityNames& m_names;
    std::vector<PlacedTimetable::PeriodOf> m_periods;
    QHash<PeriodKey, size_t> m_placeOf;
    std::vector<std::pair<size_t, size_t>> m_runs; // a frame's day: [begin, end) of m_periods
    std::vector<size_t> m_runOf;
    std::vector<unsigned char> m_busy;
    std::vector<std::vector<HourAt>> m_hoursOf; // by who
    std::vector<qint64> m_ownHours; // by who: the hours placed for them by name
    QHash<int, int> m_wholeOf;
    QSet<std::pair<QString, int>> m_schoolDays; // a frame's days some group has class
};
} // namespace

TimetableQuality measureQuality(const PlacedTimetable& placed, const QualityNames& names)
{
    return QualityCount(placed, names).count();
}

} // namespace quintaro
