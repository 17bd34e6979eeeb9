#include "timetable/grids.h"

#include "timetable/quality.h"

#include <QSet>

#include <algorithm>
#include <set>

namespace quintaro::timetable {

GridMaker::GridMaker(SchoolModel model, std::vector<Slot> slots, PlacedTimetable placed,
                     const std::vector<HoursProblem>& problems)
    : m_model(std::move(model)), m_slots(std::move(slots)), m_placed(std::move(placed)), m_hoursProblems(problems)
{
    // Each lesson's problem, and each group's, by position in hoursProblems: a grid finds its
    // own without going through them all.
    for (size_t n = 0; n < m_hoursProblems.size(); ++n) {
        const HoursProblem& h = m_hoursProblems[n];
        m_problemOfLesson.insert(h.lesson, n);
        m_problemsOfGroup[h.group].push_back(n);
    }
    listOwners();
    // The clashes are found once, now: after this the maker only reads, and grids may be made on
    // another thread than the one that read the document (the PDF's pages are).
    m_placed.hasClashes(QString());
}

std::vector<PeriodRow> GridMaker::rowsOf(const Owner& owner) const
{
    QStringList frames;
    if (!owner.ownFrame.isEmpty())
        frames << owner.ownFrame;
    for (const Slot* s : owner.own)
        if (!frames.contains(s->hour.frame))
            frames << s->hour.frame;
    std::sort(frames.begin(), frames.end(), [this](const QString& a, const QString& b) {
        return m_model.frameOrder.indexOf(a) < m_model.frameOrder.indexOf(b);
    });
    std::vector<PeriodRow> rows;
    for (const QString& f : frames)
        for (const auto& [day, row] : m_model.rowsOfFrame.value(f))
            rows.push_back(row);
    return rows;
}

Entry GridMaker::entryOf(const Slot& s, Grid::Kind kind, const QString& name) const
{
    static const Lesson none;
    const auto found = m_model.lessons.constFind(s.hour.lesson);
    const Lesson& l = found == m_model.lessons.cend() ? none : *found;
    Entry e;
    e.lesson = s.hour.lesson;
    e.subject = e.baseSubject = l.subject;
    e.task = l.task;
    QStringList teachers;
    for (const QString& t : s.teachers)
        teachers << m_model.teacherFullName(t);
    const QString groups = s.groups.join(QStringLiteral(", "));
    e.other = kind == Grid::Kind::Group     ? teachers.join(QStringLiteral(", "))
            : kind == Grid::Kind::Teacher ? groups
                                          : groups + QStringLiteral(" · ") + teachers.join(QStringLiteral(", "));
    // In a group's grid, an option's hour says whose it is.
    if (kind == Grid::Kind::Group && !s.groups.contains(name))
        e.subject = QStringLiteral("%1 (%2)").arg(l.subject, groups);
    // The group's own room says nothing a school needs on the wall.
    e.room = s.namedRoom() && kind != Grid::Kind::Room ? s.hour.roomName : QString();
    e.wrongHours = m_problemOfLesson.contains(s.hour.lesson);
    return e;
}

// The problems of its lessons (and, for a group, of the group's), in the lessons' order.
QStringList GridMaker::hoursProblemsOf(const Owner& owner) const
{
    std::set<size_t> its;
    if (owner.kind == Grid::Kind::Group)
        for (size_t n : m_problemsOfGroup.value(owner.name))
            its.insert(n);
    for (const Slot* s : owner.own)
        if (const auto n = m_problemOfLesson.constFind(s->hour.lesson); n != m_problemOfLesson.constEnd())
            its.insert(*n);
    QStringList problems;
    for (size_t n : its) {
        const HoursProblem& h = m_hoursProblems[n];
        problems << QStringLiteral("Sesión %1 (%2): %3 de %4 horas colocadas.")
                        .arg(h.lesson, h.subject)
                        .arg(h.placed)
                        .arg(h.hours);
    }
    return problems;
}

Grid GridMaker::make(size_t number) const
{
    const Owner& owner = m_owners[number];
    const Grid::Kind kind = owner.kind;
    const QString& name = owner.name;
    const QString& label = owner.label;
    Grid grid;
    grid.kind = kind;
    grid.name = name;
    grid.label = label;
    if (kind == Grid::Kind::Group)
        grid.wholeGroup = m_model.wholeOfOption.value(name);
    grid.title = (kind == Grid::Kind::Group     ? QStringLiteral("Grupo ")
                  : kind == Grid::Kind::Teacher ? QStringLiteral("Profesor ")
                                                : QStringLiteral("Aula "))
               + label;
    grid.rows = rowsOf(owner);
    // A grid has a few rows: found by a look along them, with no key made per hour.
    const auto rowOf = [&grid](const PlacedHour& hour) {
        for (size_t r = 0; r < grid.rows.size(); ++r)
            if (grid.rows[r].index == hour.index && grid.rows[r].frame == hour.frame)
                return int(r);
        return -1;
    };
    const int days = m_model.days;
    grid.cells.assign(grid.rows.size(), std::vector<std::vector<Entry>>(size_t(days)));
    const QString who = kind == Grid::Kind::Group     ? PlacedTimetable::groupWho(name)
                      : kind == Grid::Kind::Teacher ? PlacedTimetable::teacherWho(name)
                                                    : PlacedTimetable::roomWho(name);
    const bool mayClash = m_placed.hasClashes(who); // most owners have none: no time told then
    QSet<QString> toldClash;
    for (const Slot* s : owner.own) {
        const int row = rowOf(s->hour);
        if (row < 0 || s->hour.day >= days)
            continue; // a period the document does not list
        const PeriodRow& period = grid.rows[size_t(row)];
        Entry e = entryOf(*s, kind, name);
        e.inBreak = !period.teaching && !e.task;
        const QString when = e.inBreak || mayClash ? PlacedTimetable::when(s->hour) : QString();
        if (e.inBreak)
            grid.problems << QStringLiteral("Clase en un tramo que no es lectivo («%1») el %2.").arg(period.kind, when);
        e.clash = mayClash && m_placed.clashes(who, when);
        if (e.clash && !toldClash.contains(when)) {
            toldClash.insert(when);
            grid.problems << QStringLiteral("En dos sitios a la vez el %1.").arg(when);
        }
        grid.cells[size_t(row)][size_t(s->hour.day)].push_back(std::move(e));
    }
    grid.problems << hoursProblemsOf(owner);
    markGridGaps(grid);
    return grid;
}

namespace {

// Each owner's slots; owners named by slots but not listed by the document come after the listed
// ones, in the order the slots name them.
class Owners {
public:
    explicit Owners(const QStringList& listed) : m_order(listed), m_listed(listed.begin(), listed.end()) { }
    void add(const QString& owner, const Slot& s)
    {
        auto& own = m_slots[owner];
        if (own.empty() && !m_listed.contains(owner))
            m_order << owner;
        own.push_back(&s);
    }
    // Calls `make(owner, slots)` for each owner with slots, in order.
    template<typename Make>
    void forEach(Make make) const
    {
        for (const QString& owner : m_order)
            if (const auto it = m_slots.constFind(owner); it != m_slots.constEnd())
                make(owner, *it);
    }

private:
    QStringList m_order;
    QSet<QString> m_listed;
    QHash<QString, std::vector<const Slot*>> m_slots;
};
} // namespace

void GridMaker::listOwners()
{
    Owners groups(m_model.groupOrder), teachers(m_model.teacherOrder), rooms(m_model.roomOrder);
    for (const Slot& s : m_slots) {
        for (const QString& group : s.groups) {
            groups.add(group, s);
            const QString whole = m_model.wholeOfOption.value(group);
            if (!whole.isEmpty() && !s.groups.contains(whole))
                groups.add(whole, s);
        }
        for (const QString& teacher : s.teachers)
            teachers.add(teacher, s);
        if (s.namedRoom() && !s.hour.roomName.isEmpty())
            rooms.add(s.hour.roomName, s);
    }
    groups.forEach([&](const QString& g, const std::vector<const Slot*>& own) {
        m_owners.push_back({Grid::Kind::Group, g, g, m_model.frameOfGroup.value(g), own});
    });
    teachers.forEach([&](const QString& t, const std::vector<const Slot*>& own) {
        m_owners.push_back({Grid::Kind::Teacher, t, m_model.teacherLabel(t), {}, own});
    });
    rooms.forEach([&](const QString& r, const std::vector<const Slot*>& own) {
        m_owners.push_back({Grid::Kind::Room, r, r, {}, own});
    });
}

void GridMaker::list(Timetable& table, SchoolModel model, std::vector<Slot> slots, PlacedTimetable placed)
{
    // Not make_shared: the constructor is the maker's own.
    const std::shared_ptr<const GridMaker> maker(
        new GridMaker(std::move(model), std::move(slots), std::move(placed), table.hoursProblems));
    table.grids = {};
    table.grids.m_maker = maker;
    for (size_t n = 0; n < maker->m_owners.size(); ++n) {
        const Owner& o = maker->m_owners[n];
        table.grids.m_items.push_back({{o.kind, o.name, o.label}, n, nullptr});
    }
}

Grid GridList::operator[](size_t n) const
{
    const Item& item = m_items[n];
    return item.made ? *item.made : m_maker->make(item.owner);
}

void GridList::push_back(Grid grid)
{
    Head head{grid.kind, grid.name, grid.label};
    m_items.push_back({std::move(head), 0, std::make_shared<const Grid>(std::move(grid))});
}

} // namespace quintaro::timetable
