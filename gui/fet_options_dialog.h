#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace quintaro {

// What "Resolver con FET…" asks before it starts: how long FET may search, the school's own FET
// rules to keep (a .fet edited in FET), and an earlier result document to start from, so that a
// small change moves few hours. The choices are remembered for the next time.
class FetOptionsDialog : public QDialog {
public:
    explicit FetOptionsDialog(QWidget* parent = nullptr);

    int seconds() const;
    QString rulesFile() const; // empty: none
    QString startFrom() const; // empty: a timetable made anew

    void accept() override;

private:
    QString chosenFile(const QString& title, const QString& filter, const QString& current);

    QSpinBox* m_seconds = nullptr;
    QCheckBox* m_keepRules = nullptr;
    QLineEdit* m_rules = nullptr;
    QCheckBox* m_startFrom = nullptr;
    QLineEdit* m_earlier = nullptr;
};

} // namespace quintaro
