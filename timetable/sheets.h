#pragma once

#include "timetable/figures.h"
#include "timetable/timetable.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// What a printed page or an HTML table shows, made once from a grid or the cover sheet and drawn
// by both the PDF (timetable_pdf.h) and the HTML (timetable_html.h).
namespace quintaro::timetable {

// What heads every page and the HTML.
struct PageHeading {
    QString school; // the school's name ("IES Río Claro"); empty: the document's name stands alone
    QDate made = QDate::currentDate();
};

// The heading for `school`, made today (or on the day SOURCE_DATE_EPOCH gives, for output that
// must come out the same on every run).
PageHeading pageHeading(const QString& school);

// One lesson (or one list of names) in a cell: a bold first line, then plain, then italic.
struct SheetBlock {
    QString bold, plain, italic;
    QString fill; // the subject's colour ("#rrggbb"); empty: none
    bool clash = false; // the owner is in two places at that time
    bool wrongHours = false; // the lesson has more or fewer hours than asked
};

struct SheetCell {
    std::vector<SheetBlock> blocks;
    bool gap = false; // a free period between lessons
    bool shaded = false; // a break or another period that is no teaching time
};

struct Sheet {
    QString anchor; // "grupo-1", "guardias-2": the HTML's link target
    QString title; // "Grupo 1º ESO A"
    QString figures; // one line of figures under the title; empty: none
    QStringList columns; // the headings of the columns after the rows' own
    QString rowsHeading; // "Hora"
    std::vector<std::pair<QString, QString>> rows; // each row's label and times ("M 1", "08:00–09:00")
    std::vector<std::vector<SheetCell>> cells; // [row][column]
    QStringList notes; // what is wrong, one sentence each
    QString key; // what the short names stand for ("Clave: 1ºEA: 1º ESO A; …"); empty: none
};

// "grupo-3": the link target of the n-th grid (from 0).
QString gridAnchor(Grid::Kind kind, size_t number);

// A grid as a sheet: a column per day, a row per period, each lesson with its subject's colour.
Sheet gridSheet(const Grid& grid, const QStringList& days, size_t number);

// The cover sheets: one per day, a row per period, who is free at school and who is on duty;
// none for a timetable with fewer than two teachers' grids.
std::vector<Sheet> coverSheets(const Timetable& timetable);

// A light colour of its own for each subject, the same in every grid and every run, pale enough
// that black text stays readable and a black-and-white print shows it as a light grey.
QString subjectColour(const QString& subject);

// The legend every page carries.
QString legendText();

} // namespace quintaro::timetable
