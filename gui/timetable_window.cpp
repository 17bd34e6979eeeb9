/*
 * Shows a result document's timetable in a dialog. open() reads it into m_timetable and writes a
 * summary of what is wrong. It then fills the list with a bold heading per kind (groups, teachers,
 * rooms), each followed by its grids, and one more heading for the summary sheets when there are
 * any. Each item carries a grid index and a cover-sheet index, -1 where none applies, which
 * showGrid reads to render that grid or sheet as HTML. Printing and saving a PDF both pass
 * m_timetable with a heading built from the trimmed school name, which is stored in the settings
 * on edit and again before saving.
 */
#include "gui/timetable_window.h"

#include "gui/app_settings.h"
#include "gui/app_title.h"
#include "platform/error.h"
#include "platform/whole_file.h"
#include "timetable/overview.h"
#include "timetable/timetable_html.h"
#include "timetable/timetable_pdf.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace quintaro {

namespace {
constexpr int kGridRole = Qt::UserRole; // the grid's index in the timetable, -1 for a heading
constexpr int kCoverRole = Qt::UserRole + 1; // the cover sheet's index, -1 for none
// The settings key that keeps the school name between runs.
const QString kSchoolKey = QStringLiteral("horario/centro");
}

TimetableWindow::TimetableWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VentanaHorario"));
    setWindowTitle(QStringLiteral("Horario — %1").arg(kAppTitle));
    setSizeGripEnabled(true);
    resize(1000, 640);

    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("ResumenHorario"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    auto* schoolRow = new QHBoxLayout;
    auto* schoolLabel = new QLabel(QStringLiteral("C&entro (en la cabecera de cada página):"), this);
    // An absent key gives an empty field.
    m_school = new QLineEdit(appSettings().value(kSchoolKey).toString(), this);
    m_school->setObjectName(QStringLiteral("NombreCentro"));
    m_school->setPlaceholderText(QStringLiteral("IES …"));
    schoolLabel->setBuddy(m_school);
    // Stored trimmed on Enter or loss of focus.
    connect(m_school, &QLineEdit::editingFinished, this,
            [this] { appSettings().setValue(kSchoolKey, m_school->text().trimmed()); });
    schoolRow->addWidget(schoolLabel);
    schoolRow->addWidget(m_school, 1);
    layout->addLayout(schoolRow);
    auto* split = new QSplitter(this);
    m_list = new QListWidget(split);
    m_list->setObjectName(QStringLiteral("ListaRejillas"));
    m_grid = new QTextBrowser(split);
    m_grid->setObjectName(QStringLiteral("Rejilla"));
    m_grid->document()->setDefaultStyleSheet(timetable::timetableStyle());
    // Only the grid side grows when the dialog is resized.
    split->setStretchFactor(1, 1);
    split->setSizes({220, 780});
    layout->addWidget(split, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("C&errar"));
    // Action-role buttons do not close the dialog; each gets an object name so it can be found by
    // it.
    const auto add = [&](const char* name, const QString& caption) {
        auto* b = buttons->addButton(caption, QDialogButtonBox::ActionRole);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    connect(add("BAbrirHorario", QStringLiteral("&Abrir…")), &QPushButton::clicked, this, &TimetableWindow::chooseDocument);
    connect(add("BImprimirHorario", QStringLiteral("&Imprimir…")), &QPushButton::clicked, this, &TimetableWindow::print);
    connect(add("BGuardarPdf", QStringLiteral("Guardar &PDF…")), &QPushButton::clicked, this,
            &TimetableWindow::choosePdfFile);
    // Close rejects the dialog, as Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Clearing the list passes -1, which showGrid ignores.
    connect(m_list, &QListWidget::currentRowChanged, this, &TimetableWindow::showGrid);
    // Enter on the list goes to what it shows.
    connect(m_list, &QListWidget::itemActivated, this, [this] { m_grid->setFocus(); });
}

// Read from the field each time, so an edit not yet stored still heads the pages.
timetable::PageHeading TimetableWindow::heading() const { return timetable::pageHeading(m_school->text().trimmed()); }

bool TimetableWindow::open(const QString& path)
{
    // On failure nothing below runs: the previous timetable, path and list stay as they were.
    try {
        m_timetable = timetable::readTimetable(path);
    } catch (const RunError& e) {
        QMessageBox::critical(this, kAppTitle, e.message());
        return false;
    }
    m_path = path;
    setWindowTitle(QStringLiteral("Horario de %1 — %2").arg(m_timetable.document, kAppTitle));
    QStringList summary{QDir::toNativeSeparators(path)};
    // The sentence appears when any of the three is non-empty and then gives all three counts,
    // zeros included.
    if (!m_timetable.hoursProblems.empty() || !m_timetable.clashes.isEmpty() || !m_timetable.inBreaks.isEmpty())
        summary << QStringLiteral("Sesiones con más o menos horas de las pedidas: %1; alguien en dos sitios a la vez: "
                                  "%2; clases en recreos: %3. Están marcados en sus rejillas.")
                       .arg(m_timetable.hoursProblems.size())
                       .arg(m_timetable.clashes.size())
                       .arg(m_timetable.inBreaks.size());
    m_summary->setText(summary.join(u'\n'));

    m_list->clear();
    const struct {
        timetable::Grid::Kind kind;
        const char* heading;
    } parts[] = {{timetable::Grid::Kind::Group, "Grupos"},
                 {timetable::Grid::Kind::Teacher, "Profesores"},
                 {timetable::Grid::Kind::Room, "Aulas"}};
    int first = -1;
    for (const auto& part : parts) {
        auto* heading = new QListWidgetItem(QString::fromUtf8(part.heading), m_list);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Headings are enabled but not selectable, and their -1 indexes make showGrid leave the
        // page as it is.
        heading->setFlags(Qt::ItemIsEnabled);
        heading->setData(kGridRole, -1);
        heading->setData(kCoverRole, -1);
        // Grids are scanned once per kind, so each section keeps the timetable's order whatever
        // order the kinds are stored in.
        for (size_t n = 0; n < m_timetable.grids.size(); ++n)
            if (m_timetable.grids.head(n).kind == part.kind) {
                auto* item = new QListWidgetItem(QStringLiteral("  ") + m_timetable.grids.head(n).label, m_list);
                item->setData(kGridRole, int(n));
                item->setData(kCoverRole, -1);
                // The row of the first grid overall: 1 when the Grupos heading is row 0 and a
                // group follows it. It stays -1 with no grids.
                if (first < 0)
                    first = m_list->count() - 1;
            }
    }
    m_sheets = std::make_unique<timetable::SummarySheets>(m_timetable);
    if (!m_sheets->empty()) {
        auto* heading = new QListWidgetItem(QStringLiteral("Cuadrantes y guardias"), m_list);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        heading->setFlags(Qt::ItemIsEnabled);
        heading->setData(kGridRole, -1);
        for (size_t k = 0; k < m_sheets->size(); ++k) {
            auto* item = new QListWidgetItem(QStringLiteral("  ") + m_sheets->title(k), m_list);
            item->setData(kGridRole, -1);
            item->setData(kCoverRole, int(k));
        }
    }
    // Selecting the first grid shows it through showGrid; with -1 no row is current.
    m_list->setCurrentRow(first);
    m_list->setFocus();
    return true;
}

void TimetableWindow::showGrid(int row)
{
    const QListWidgetItem* item = m_list->item(row);
    // A missing item (row -1) gives -1 for both indexes.
    const int n = item ? item->data(kGridRole).toInt() : -1;
    const int k = item ? item->data(kCoverRole).toInt() : -1;
    // Each index is checked against its count before use, and a cover sheet is shown only when the
    // row has no grid.
    if (n >= 0 && size_t(n) < m_timetable.grids.size())
        m_grid->setHtml(timetable::gridHtml(m_timetable.grids[size_t(n)], m_timetable.days));
    else if (k >= 0 && m_sheets && size_t(k) < m_sheets->size())
        m_grid->setHtml(timetable::sheetHtml((*m_sheets)[size_t(k)]));
}

bool TimetableWindow::savePdf(const QString& path)
{
    // Stored here too, since the field's edit may not have finished.
    appSettings().setValue(kSchoolKey, m_school->text().trimmed());
    const auto pdf = [this](QIODevice& device) { return timetable::writeTimetablePdf(device, m_timetable, heading()); };
    // The callable writes the PDF into the device writeWholeFile gives it; a failure carries its
    // reason for the message.
    if (const auto failure = writeWholeFile(path, pdf)) {
        QMessageBox::critical(this, kAppTitle,
                              QStringLiteral("No se puede escribir %1: %2").arg(QDir::toNativeSeparators(path), failure->reason));
        return false;
    }
    return true;
}

void TimetableWindow::chooseDocument()
{
    // Starts in the open document's folder, or the home folder before any has been opened.
    QFileDialog dialog(this, QStringLiteral("Abrir un documento resultado"),
                       m_path.isEmpty() ? QDir::homePath() : QFileInfo(m_path).absolutePath());
    dialog.setObjectName(QStringLiteral("AbrirHorario"));
    // Qt's own dialog, so its texts and dates come from the Spanish translators.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Documentos XML (*.xml)"));
    // open() shows its own error, so its result is not checked here.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        open(dialog.selectedFiles().constFirst());
}

void TimetableWindow::choosePdfFile()
{
    QFileDialog dialog(this, QStringLiteral("Guardar el horario como PDF"),
                       m_path.isEmpty() ? QDir::homePath() : QFileInfo(m_path).absolutePath());
    dialog.setObjectName(QStringLiteral("GuardarPdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Documentos PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The open document's base name with ".pdf"; with none open, only ".pdf".
    dialog.selectFile(QFileInfo(m_path).completeBaseName() + QStringLiteral(".pdf"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        savePdf(dialog.selectedFiles().constFirst());
}

void TimetableWindow::print()
{
    QPrinter printer;
    // Set before the dialog so landscape is what it proposes; the person may still change it.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("ImprimirHorario"));
    // Nothing is printed when the dialog is cancelled.
    if (dialog.exec() == QDialog::Accepted)
        timetable::paintTimetable(printer, m_timetable, heading());
}

} // namespace quintaro
