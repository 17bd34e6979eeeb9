#pragma once

#include "timetable/school_model.h"

// The grids of a timetable: one per group, teacher and named room that has slots, in the
// document's order (groups, then teachers, then rooms), each with its problems under it.
namespace quintaro::timetable {

// Makes any one grid of a timetable when asked; what every grid looks up is indexed once here.
class GridMaker {
public:
    // Lists `table`'s grids, whose hoursProblems are already counted; the maker keeps the school,
    // the slots and the placed hours to make each grid from.
    static void list(Timetable& table, SchoolModel model, std::vector<Slot> slots, PlacedTimetable placed);

    // The grid of the n-th owner, its gaps marked.
    Grid make(size_t owner) const;

private:
    // A group, teacher or room with slots, and its rows' own frame (a group's).
    struct Owner {
        Grid::Kind kind;
        QString name, label, ownFrame;
        std::vector<const Slot*> own;
    };

    GridMaker(SchoolModel model, std::vector<Slot> slots, PlacedTimetable placed, const std::vector<HoursProblem>& problems);
    void listOwners();
    std::vector<PeriodRow> rowsOf(const Owner& owner) const;
    Entry entryOf(const Slot& s, Grid::Kind kind, const QString& name) const;
    QStringList hoursProblemsOf(const Owner& owner) const;

    SchoolModel m_model;
    std::vector<Slot> m_slots;
    PlacedTimetable m_placed;
    std::vector<HoursProblem> m_hoursProblems;
    std::vector<Owner> m_owners;
    QHash<QString, size_t> m_problemOfLesson;
    QHash<QString, std::vector<size_t>> m_problemsOfGroup;
};

} // namespace quintaro::timetable
