#pragma once

#include <QTranslator>

class QApplication;

namespace quintaro {

// The few texts of Qt's file dialog that Qt's own Spanish translation leaves in English (the kind
// of an entry: "Folder", "xml File"), given in Spanish.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};

// Qt's own texts (file dialog, "Aceptar", "Cancelar") and its dates in Spanish, whatever the
// machine's locale, since the program speaks Spanish: Qt's translation from beside the program
// (Windows) or from Qt's folder, and what it lacks from MissingQtTexts. The translators must live
// as long as the application.
void loadSpanishQtTexts(QApplication& app, QTranslator& qtTranslation, MissingQtTexts& missing);

} // namespace quintaro
