#pragma once

#include "timetable/overview.h"
#include "timetable/timetable.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace quintaro {

// The solved timetable as grids: a list to pick a group, teacher or room (or a day's cover
// sheet), the chosen one with its figures and what is wrong marked and listed under it;
// "Imprimir…" and "Guardar PDF…" (the same pages: every grid and cover sheet), headed with the
// school's name from the field above (remembered), and "Abrir…" for any result document. The
// list has the focus: arrow keys go through it, Enter goes to the grid.
class TimetableWindow : public QDialog {
    Q_OBJECT
public:
    explicit TimetableWindow(QWidget* parent = nullptr);

    // Reads the result document at `path`; says why in a message box when it cannot.
    bool open(const QString& path);
    // Shows the grid or cover sheet of that row of the list (rows of headings show nothing new).
    void showGrid(int row);
    // Writes every grid as a PDF to `path`, whole or not at all; says so when it cannot.
    bool savePdf(const QString& path);
    const timetable::Timetable& timetable() const { return m_timetable; }

private:
    void chooseDocument();
    void choosePdfFile();
    void print();
    timetable::PageHeading heading() const;

    timetable::Timetable m_timetable;
    QString m_path;
    QLabel* m_summary = nullptr;
    QListWidget* m_list = nullptr;
    QTextBrowser* m_grid = nullptr;
    QLineEdit* m_school = nullptr;
    std::unique_ptr<timetable::SummarySheets> m_sheets; // the overviews and a cover sheet per day
};

} // namespace quintaro
