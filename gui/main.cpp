#include "frames/plantillas.h"
#include "gui/app_title.h"
#include "gui/mform.h"
#include "gui/spanish_qt_texts.h"
#include "gui/stop_signals.h"
#include "platform/freed_memory.h"
#include "quintaro_version.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#endif


int main(int argc, char* argv[])
{
    quintaro::keepFreedMemoryForReuse();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
#ifdef _WIN32
        // A GUI program has no console of its own: write to the one it was started from.
        if (AttachConsole(ATTACH_PARENT_PROCESS))
            std::freopen("CONOUT$", "w", stdout);
#endif
        std::printf("quintaro %s\n", QUINTARO_VERSION_FULL);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(quintaro::kAppTitle);
    QApplication::setApplicationVersion(QStringLiteral(QUINTARO_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quintaro-256.png")));
    QTranslator qtTexts;
    quintaro::MissingQtTexts missingQtTexts;
    quintaro::loadSpanishQtTexts(app, qtTexts, missingQtTexts);
    int code = 0;
    {
        quintaro::TMForm window(QApplication::arguments().mid(1), quintaro::showPlantillas);
        const quintaro::StopSignals stopSignals([&window] { window.stopAndQuit(); });
        window.show();
        code = app.exec();
        code = window.exitCode(code);
        window.session().keepDocumentsUntilExit();
    } // the window, and every document it holds, goes before the XML parser's state
    return code;
}
