#pragma once

#include "tables/timetable_quality.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

// A solved timetable as a person reads it: from a result document (either solver's), one grid per
// group, teacher and named room, with the days across and the frame's periods down, and what is
// wrong with it marked.
namespace quintaro::timetable {

// One period row of a grid: a frame's period by its index, with its times on the first day.
struct PeriodRow {
    QString frame;
    int index = 0;
    QString from, to;
    bool teaching = true; // by the period kinds' rule (tables/period_kinds.h)
    QString kind; // its Tipo as written ("Recreo")
};

// What one cell shows of one slot.
struct Entry {
    QString lesson; // the sesion id
    QString subject; // the materia, in full (an option's in its whole group's grid says whose it is)
    QString baseSubject; // the materia alone: its colour is the same in every grid
    bool task = false; // a guardia, a meeting: no class
    QString other; // the teacher in a group's grid, the group in a teacher's or a room's
    QString room; // a named room, outside a room's own grid; empty for the group's own
    bool clash = false; // the grid's owner is in two places at that time
    bool wrongHours = false; // the lesson has more or fewer placed hours than its numSesiones
    bool inBreak = false; // a class (not a task) in a period that is no teaching time
};

struct Grid {
    enum class Kind { Group, Teacher, Room };
    Kind kind = Kind::Group;
    QString name; // as the document writes it ("1º ESO A", "MGL", "Aula π")
    QString title; // "Grupo 1º ESO A", "Profesor María García López (MGL)", "Aula Aula π"
    QString label; // for lists: "1º ESO A", "María García López (MGL)", "Aula π"
    QString wholeGroup; // an option group's whole group ("1º ESO A" for "1º ESO A · Francés")
    std::vector<PeriodRow> rows;
    // cells[row][day]: the entries at that period on that day (two or more: a clash).
    std::vector<std::vector<std::vector<Entry>>> cells;
    QStringList problems; // what is marked, one sentence each
    std::vector<std::vector<bool>> gaps; // gaps[row][day]: a free period between lessons (markGridGaps)
};

class GridMaker;

// The grids of a timetable, each made when it is asked for and let go after: a district's grids
// are far too many to hold at once. What lists and filters them (kind, name, label) is kept.
class GridList {
public:
    struct Head {
        Grid::Kind kind = Grid::Kind::Group;
        QString name, label;
    };

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const Head& head(size_t n) const { return m_items[n].head; }
    // How many grids of one kind.
    size_t count(Grid::Kind kind) const
    {
        return size_t(std::count_if(m_items.begin(), m_items.end(), [kind](const Item& i) { return i.head.kind == kind; }));
    }
    // The n-th grid, made now.
    Grid operator[](size_t n) const;
    // A grid already made (a view of one's own; tests).
    void push_back(Grid grid);
    // Keeps the grids whose head `keep` accepts, in order.
    template<typename Keep>
    void keepIf(Keep keep)
    {
        std::erase_if(m_items, [&](const Item& item) { return !keep(item.head); });
    }

    // Each grid in turn, made as the loop reaches it.
    class const_iterator {
    public:
        const_iterator(const GridList* list, size_t n) : m_list(list), m_n(n) { }
        Grid operator*() const { return (*m_list)[m_n]; }
        const_iterator& operator++()
        {
            ++m_n;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_n != other.m_n; }

    private:
        const GridList* m_list;
        size_t m_n;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_items.size()}; }

private:
    friend class GridMaker;
    struct Item {
        Head head;
        size_t owner = 0; // the maker's owner number
        std::shared_ptr<const Grid> made; // or the grid itself
    };
    std::vector<Item> m_items;
    std::shared_ptr<const GridMaker> m_maker;
};

// The lessons whose placed hours differ from their numSesiones.
struct HoursProblem {
    QString lesson, subject, group;
    qint64 hours = 0, placed = 0;
};

// How good the timetable is, as a school judges it (tables/timetable_quality.h).
using Quality = TimetableQuality;

struct Timetable {
    QString document; // the result document's file name
    QStringList days; // "Lunes" … as many as the frames have
    GridList grids; // groups, then teachers, then rooms, each in the document's order
    std::vector<HoursProblem> hoursProblems;
    QStringList clashes; // the same sentences as the import report
    QStringList inBreaks; // class hours in periods that are no teaching time, one sentence each
    Quality quality; // of every grid, counted before any is left out
};

// Reads the result document at `path`: its last horario section against its own lessons,
// frames, groups, teachers and rooms. Raises a RunError when it is not a result document.
Timetable readTimetable(const QString& path);

// Which grids to keep: all, or those of one group, teacher or room by name (case and accents as
// written; an empty filter keeps everything).
struct GridFilter {
    Grid::Kind kind = Grid::Kind::Group;
    QString name;
};
// Raises a RunError naming what exists when nothing matches.
void keepOnly(Timetable& timetable, const GridFilter& filter);

} // namespace quintaro::timetable
