/*
 * Builds the FET options dialog from a seconds spin box and two rows of a check box and a file
 * path, each prefilled from the user's settings. Browsing for a file fills its row and ticks it.
 * accept keeps the dialog open while a ticked row names no existing file, then saves the three
 * values for the next time; rulesFile and startFrom give absolute paths only for ticked rows.
 */
#include "gui/fet_options_dialog.h"

#include "gui/app_settings.h"

#include "gui/app_title.h"
#include "run/fet_solver.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quintaro {

namespace {
// Each call builds a fresh QSettings over the same user-scope store.
QSettings settings() { return appSettings(); }
const QString kSecondsKey = QStringLiteral("fet/segundos");
const QString kRulesKey = QStringLiteral("fet/reglas");
const QString kEarlierKey = QStringLiteral("fet/partirDe");
} // namespace

FetOptionsDialog::FetOptionsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OpcionesFet"));
    setWindowTitle(QStringLiteral("Resolver con FET — %1").arg(kAppTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_seconds = new QSpinBox(this);
    m_seconds->setObjectName(QStringLiteral("SegundosFet"));
    // From 10 seconds to one day; a remembered value outside that range is clamped by the spin
    // box.
    m_seconds->setRange(10, 24 * 3600);
    m_seconds->setSuffix(QStringLiteral(" s"));
    // With nothing saved yet, the solver's default search time is shown.
    m_seconds->setValue(settings().value(kSecondsKey, kFetDefaultSeconds).toInt());
    form->addRow(QStringLiteral("&Tiempo máximo de búsqueda:"), m_seconds);

    // The lambda stores the new widgets into the members passed by reference, and the browse slot
    // below keeps plain pointer copies of them.
    const auto fileRow = [&](QCheckBox*& check, QLineEdit*& edit, const char* name, const QString& caption,
                             const QString& key, const QString& title, const QString& filter) {
        check = new QCheckBox(caption, this);
        check->setObjectName(QString::fromLatin1(name) + QStringLiteral("Si"));
        edit = new QLineEdit(settings().value(key).toString(), this);
        edit->setObjectName(QString::fromLatin1(name));
        // A file remembered from last time is offered only while it is still there.
        check->setChecked(!edit->text().isEmpty() && QFileInfo(edit->text()).isFile());
        auto* browse = new QPushButton(QStringLiteral("Examinar…"), this);
        // Without auto-default, Enter in the path field presses Resolver instead of Examinar.
        browse->setAutoDefault(false);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        layout->addWidget(check);
        layout->addLayout(row);
        QLineEdit* target = edit;
        QCheckBox* box = check;
        connect(browse, &QPushButton::clicked, this, [this, target, box, title, filter] {
            const QString chosen = chosenFile(title, filter, target->text());
            if (!chosen.isEmpty()) {
                // Picking a file ticks its row; cancelling the picker leaves both the path and the
                // tick as they were.
                target->setText(chosen);
                box->setChecked(true);
            }
        });
    };
    fileRow(m_keepRules, m_rules, "ReglasFet", QStringLiteral("Conservar las &reglas del centro de este archivo de FET:"),
            kRulesKey, QStringLiteral("Archivo de FET con las reglas del centro"),
            QStringLiteral("Archivos de FET (*.fet)"));
    fileRow(m_startFrom, m_earlier, "HorarioAnterior",
            QStringLiteral("&Partir del horario anterior (las sesiones que no cambiaron conservan sus horas):"),
            kEarlierKey, QStringLiteral("Documento resultado del horario anterior"),
            QStringLiteral("Documentos resultado (ResultadoZentar*.xml);;Documentos XML (*.xml)"));

    auto* note = new QLabel(QStringLiteral("FET busca hasta el tiempo indicado; «Detener» lo para antes."), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(this);
    auto* solve = buttons->addButton(QStringLiteral("&Resolver"), QDialogButtonBox::AcceptRole);
    solve->setObjectName(QStringLiteral("BResolver"));
    solve->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // At least 620 pixels wide, so that long paths stay readable.
    resize(qMax(width(), 620), height());
}

QString FetOptionsDialog::chosenFile(const QString& title, const QString& filter, const QString& current)
{
    // The picker opens in the folder of the current path; with no path the folder is left to
    // QFileDialog.
    QFileDialog dialog(this, title, current.isEmpty() ? QString() : QFileInfo(current).absolutePath());
    // Qt's own file dialog is used instead of the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

int FetOptionsDialog::seconds() const { return m_seconds->value(); }

QString FetOptionsDialog::rulesFile() const
{
    // A relative path is made absolute against the current working directory.
    return m_keepRules->isChecked() ? QFileInfo(m_rules->text().trimmed()).absoluteFilePath() : QString();
}

QString FetOptionsDialog::startFrom() const
{
    return m_startFrom->isChecked() ? QFileInfo(m_earlier->text().trimmed()).absoluteFilePath() : QString();
}

void FetOptionsDialog::accept()
{
    // A file asked for must be there: said here, where it can be put right.
    for (const auto& [box, edit, what] : {std::tuple{m_keepRules, m_rules, QStringLiteral("las reglas del centro")},
                                         std::tuple{m_startFrom, m_earlier, QStringLiteral("el horario anterior")}}) {
        // The same trimmed text is checked here as is saved and returned, so a path with stray
        // spaces is judged as it will be used.
        if (box->isChecked() && !QFileInfo(edit->text().trimmed()).isFile()) {
            QMessageBox::warning(this, kAppTitle,
                                 QStringLiteral("Indique el archivo con %1 (Examinar…), o quite la marca.").arg(what));
            // Returning without calling QDialog::accept keeps the dialog open for the path to be
            // corrected.
            return;
        }
    }
    QSettings s = settings();
    s.setValue(kSecondsKey, seconds());
    // An unticked row is saved empty, so next time it opens empty and unticked.
    s.setValue(kRulesKey, m_keepRules->isChecked() ? m_rules->text().trimmed() : QString());
    s.setValue(kEarlierKey, m_startFrom->isChecked() ? m_earlier->text().trimmed() : QString());
    QDialog::accept();
}

} // namespace quintaro
