/*
 * Shows a finished run's report in a resizable dialog: a summary line, a filter field and a tree
 * of finding groups, each group a bold item titled with its count over one child item per line.
 * Typing in the filter hides the lines and groups that do not match, without rebuilding the tree.
 * The report held by the dialog also feeds the CSV written by "Guardar CSV…" and the text sent to
 * the printer, so both cover every line whatever the filter hides.
 */
#include "gui/report_window.h"

#include "gui/app_title.h"
#include "platform/whole_file.h"
#include "run/report_text.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quintaro {

ReportWindow::ReportWindow(const RunReport& report, QWidget* parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("VentanaInforme"));
    setWindowTitle(QStringLiteral("Informe — %1").arg(kAppTitle));
    setSizeGripEnabled(true);
    resize(760, 520);

    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(reviewLine(report), this);
    summary->setObjectName(QStringLiteral("ResumenInforme"));
    layout->addWidget(summary);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("FiltroInforme"));
    m_filter->setPlaceholderText(QStringLiteral("Filtrar (una sesión, un nombre, una palabra)…"));
    m_filter->setClearButtonEnabled(true);
    layout->addWidget(m_filter);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("ArbolInforme"));
    m_tree->setHeaderHidden(true);
    // A long finding wraps onto more lines instead of ending in "…".
    m_tree->setWordWrap(true);
    m_tree->setTextElideMode(Qt::ElideNone);
    m_tree->setUniformRowHeights(false);
    // With the one column stretched to the view and no horizontal scroll bar, the column follows
    // the window's width, so long findings wrap at its visible edge.
    m_tree->header()->setStretchLastSection(true);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const ReportGroup& group : reportGroups(report)) {
        auto* kind = new QTreeWidgetItem(m_tree, {QStringLiteral("%1: %2").arg(group.title).arg(group.count)});
        QFont bold = kind->font(0);
        bold.setBold(true);
        kind->setFont(0, bold);
        for (const QString& line : group.lines)
            new QTreeWidgetItem(kind, {line});
    }
    // Opened at the start so every finding shows without clicking each group; the filter later
    // hides rows but never collapses them.
    m_tree->expandAll();
    // Stretch factor 1: the tree takes all the height that the summary, filter and buttons leave
    // when the dialog is resized.
    layout->addWidget(m_tree, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* csv = buttons->addButton(QStringLiteral("Guardar &CSV…"), QDialogButtonBox::ActionRole);
    csv->setObjectName(QStringLiteral("BGuardarCsv"));
    auto* printButton = buttons->addButton(QStringLiteral("&Imprimir…"), QDialogButtonBox::ActionRole);
    printButton->setObjectName(QStringLiteral("BImprimirInforme"));
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("C&errar"));
    layout->addWidget(buttons);

    connect(m_filter, &QLineEdit::textChanged, this, &ReportWindow::filter);
    connect(csv, &QPushButton::clicked, this, &ReportWindow::chooseCsvFile);
    connect(printButton, &QPushButton::clicked, this, &ReportWindow::print);
    // Close has the reject role, so the Close button ends the dialog through reject, as Esc does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ReportWindow::filter(const QString& text)
{
    // Trimmed, so spaces alone match everything; matching is by substring, ignoring case. With
    // "aula", a group of three lines where only one mentions "Aula 2" keeps that line and itself,
    // and the other two are hidden.
    const QString wanted = text.trimmed();
    for (int k = 0; k < m_tree->topLevelItemCount(); ++k) {
        QTreeWidgetItem* kind = m_tree->topLevelItem(k);
        int shown = 0;
        for (int i = 0; i < kind->childCount(); ++i) {
            const bool keep = wanted.isEmpty() || kind->child(i)->text(0).contains(wanted, Qt::CaseInsensitive);
            kind->child(i)->setHidden(!keep);
            shown += keep ? 1 : 0;
        }
        // A group stays when any of its lines is shown or its own title matches; a matching title
        // with no matching line shows the group with all its lines hidden.
        kind->setHidden(shown == 0 && !kind->text(0).contains(wanted, Qt::CaseInsensitive));
    }
}

bool ReportWindow::saveCsv(const QString& path)
{
    // The write returns a failure only when it could not write; its reason goes into the message,
    // and false tells the caller.
    if (const auto failure = writeWholeFile(path, reportCsv(m_report))) {
        QMessageBox::critical(this, kAppTitle,
                              QStringLiteral("No se puede escribir %1: %2").arg(QDir::toNativeSeparators(path), failure->reason));
        return false;
    }
    return true;
}

void ReportWindow::chooseCsvFile()
{
    QFileDialog dialog(this, QStringLiteral("Guardar el informe como CSV"), QDir::homePath());
    dialog.setObjectName(QStringLiteral("GuardarCsv"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Hojas de cálculo CSV (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("informe.csv"));
    // Cancelling saves nothing; saveCsv's result is dropped because it has already told the person
    // of any failure.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveCsv(dialog.selectedFiles().constFirst());
}

void ReportWindow::print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("ImprimirInforme"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The summary, a blank line, then each group's heading with its lines indented by four spaces.
    QStringList lines{reviewLine(m_report), QString()};
    for (const ReportGroup& group : reportGroups(m_report)) { // every line, not the first twenty
        lines << QStringLiteral("%1: %2").arg(group.title).arg(group.count);
        for (const QString& line : group.lines)
            lines << QStringLiteral("    ") + line;
    }
    QTextDocument document;
    // Set as plain text so that nothing in a finding is read as markup.
    document.setPlainText(lines.join(u'\n'));
    document.print(&printer);
}

} // namespace quintaro
