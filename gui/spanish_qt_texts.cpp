/*
 * Puts Qt's own texts and dates into Spanish. The default locale becomes Spanish (Spain), and Qt's
 * Spanish qtbase catalogue is loaded from the first of two folders that has it. MissingQtTexts is
 * then installed on top, answering only the file icon provider's kind names. For anything else it
 * returns an empty string, so the lookup falls through to the next translator.
 */
#include "gui/spanish_qt_texts.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

#include <cstring>

namespace quintaro {

QString MissingQtTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    static const struct {
        const char* source;
        const char* spanish;
    } texts[] = {
        {"Folder", "Carpeta"},  {"File Folder", "Carpeta"}, {"%1 File", "Archivo %1"},
        {"File", "Archivo"},    {"Drive", "Unidad"},        {"Shortcut", "Acceso directo"},
        {"Alias", "Alias"},     {"Unknown", "Desconocido"},
    };
    // Only the icon provider's context is answered; a null context or text gets an empty string,
    // as any other context does.
    if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
        return {};
    for (const auto& t : texts)
        if (std::strcmp(sourceText, t.source) == 0)
            return QString::fromUtf8(t.spanish);
    return {};
}

void loadSpanishQtTexts(QApplication& app, QTranslator& qtTranslation, MissingQtTexts& missing)
{
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(spanish); // the file dialog's dates: "11 dic 2026", not "11 Dec 2026"
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    // The folder beside the executable is tried before Qt's translations path, and the first
    // successful load ends the search.
    for (const QString& folder : {beside, QLibraryInfo::path(QLibraryInfo::TranslationsPath)})
        if (qtTranslation.load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            app.installTranslator(&qtTranslation);
            break;
        }
    // Installed even when no qtbase catalogue was found, so the kind names are Spanish either way.
    app.installTranslator(&missing); // the last installed is asked first
}

} // namespace quintaro
