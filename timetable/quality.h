#pragma once

#include "timetable/timetable.h"

// How good a solved timetable is, said to a person; the figures are counted on the placed hours
// (tables/timetable_quality.h).
namespace quintaro::timetable {

// Marks each free period between a grid's lessons (Grid::gaps) by the figures' gap rule; every
// grid a timetable makes has them marked.
void markGridGaps(Grid& grid);

// "Calidad: 0 huecos de alumnos; 56 huecos de profesores (como mucho 3, …); una materia repetida
// en un día: 2 veces."
QString qualityLine(const Quality& quality);

} // namespace quintaro::timetable
