#include "frames/plantillas.h"
#include "gui/gui_ui.h"
#include "gui/help_window.h"
#include "gui/report_window.h"
#include "gui/timetable_window.h"
#include "gui/mform.h"
#include "gui/spanish_qt_texts.h"
#include "gui/stop_signals.h"
#include "modal_answerer.h"
#include "platform/work_dir_lock.h"
#include "platform/xml_capture.h"
#include "run/fet_solver.h"
#include "test_support.h"
#include "tools/velmora_standin.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#ifdef Q_OS_LINUX
#include <qpa/qwindowsysteminterface.h>

#include <csignal>
#include <unistd.h>
#endif

using namespace quintaro;
using namespace quintaro::test;

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_temp;
    QString m_doc;

    QString m_ini;
    int m_fakesBefore = 0;
    QString m_fetFramesHeading; // the frame dialog's first line in the last FET run
    QStringList m_tablesBefore;

    QByteArray resultFile() const { return readFile(m_ini); }
    bool hasResultFile() const { return QFileInfo::exists(m_ini); }

    // The window as the program makes it, writing its result file into the test's folder.
    std::unique_ptr<TMForm> window(const QStringList& parameters) const
    {
        auto form = std::make_unique<TMForm>(parameters, showPlantillas);
        form->setResultFilePath(m_ini);
        return form;
    }

    static QPushButton* button(TMForm& form, const char* name)
    {
        return form.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Shows the window and waits until the run that automatic mode starts has ended.
    static bool closesBy(TMForm& w, int ms = 20000)
    {
        w.show();
        return QTest::qWaitFor([&] { return !w.isVisible(); }, ms);
    }

    // "Resolver con FET…" clicked, the test's document and both frames chosen: true once the run's
    // first box has come.
    bool resolveFromTheWindow(TMForm& w, ModalAnswerer& answers)
    {
        answers.onFileDialog = [&](QFileDialog* d) { ModalAnswerer::chooseFile(d, m_doc); };
        answers.onFrames = [this](TPlantillas* d) {
            m_fetFramesHeading = d->findChild<QLabel*>(QStringLiteral("LabelPlantillas"))->text();
            ModalAnswerer::clickFrames(d, {0, 1});
        };
        w.show();
        w.BResolverFet->click();
        return QTest::qWaitFor([&] { return answers.messages.size() == 1; }, 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The folder the file dialog remembers goes to a test location, not the user's settings.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        qputenv("QUINTARO_VTEMP", m_temp.filePath(QStringLiteral("VTEMP")).toUtf8());
        m_doc = m_temp.filePath(QStringLiteral("escuela.xml"));
        QFile::remove(m_doc);
        QFile::copy(sampleSchool(), m_doc);
        m_ini = m_temp.filePath(QStringLiteral("Velmora.ini"));
        QFile::remove(m_ini);
    }

    void captions()
    {
        const auto form = window({});
        TMForm& w = *form;
        QCOMPARE(w.windowTitle(), QStringLiteral("Exportar e importar datos entre Velmora y Escolaria "));
        QCOMPARE(button(w, "BClose")->text(), QStringLiteral("&Salir"));
        QCOMPARE(button(w, "Button1")->text(), QStringLiteral("F1 Ayuda"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Quintaro para VX24 V-1.0"));
    }

    void automaticExportChoosesFileAndFramesThenCloses()
    {
        ModalAnswerer answers;
        answers.onFileDialog = [&](QFileDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Seleccione Archivo XML obtenido de ESCOLARIA"));
            ModalAnswerer::chooseFile(d, m_doc);
        };
        answers.onFrames = [](TPlantillas* d) { ModalAnswerer::clickFrames(d, {1, 0}); };
        const auto form = window({QStringLiteral("Exportar"), QStringLiteral("cualquiera")});
        TMForm& w = *form;
        QVERIFY(closesBy(w));
        QCOMPARE(answers.messages, QStringList{"Proceso finalizado"});
        QCOMPARE(answers.icons, QList<QMessageBox::Icon>{QMessageBox::NoIcon});
        // The box's details, once opened, are the run's report.
        QVERIFY(answers.details[0].contains(QStringLiteral("ASIGT      37 filas")));
        QVERIFY(answers.details[0].contains(QStringLiteral("sesión 127: materia 'Latín'")));
        QCOMPARE(answers.frameDialogs, 1);
        QCOMPARE(resultFile(), QByteArray("[Transformadores]\r\nTransformado=1\r\n"));
        QCOMPARE(w.session().filenameXML(), m_doc);
        const WorkDir dir(m_temp.filePath(QStringLiteral("VTEMP")));
        QCOMPARE(readRows(dir.tablePath(QStringLiteral("ASIGT"))).size(), size_t(37));
        QCOMPARE(readRows(dir.tablePath(QStringLiteral("GRUPOST"))).back().value(QStringLiteral("MARCO")),
                 QStringLiteral("1"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void fileDialogStartsWhereTheLastDocumentWas()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quintaro"), QStringLiteral("Quintaro"))
            .clear(); // as on a machine where no document was chosen yet
        GuiUi ui(nullptr, showPlantillas);
        ModalAnswerer answers;
        QStringList folders;
        answers.onFileDialog = [&](QFileDialog* d) {
            folders << QDir(d->directory()).absolutePath();
            QCOMPARE(d->nameFilters(), QStringList{"Documentos XML (*.xml)"});
            ModalAnswerer::chooseFile(d, m_doc);
        };
        QCOMPARE(ui.chooseDocument(), std::optional<QString>(m_doc));
        answers.onFileDialog = [&](QFileDialog* d) {
            folders << QDir(d->directory()).absolutePath();
            d->reject();
        };
        QCOMPARE(ui.chooseDocument(), std::nullopt);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(folders.value(0), QDir(QFileInfo(documents).isDir() ? documents : QDir::homePath()).absolutePath());
        QCOMPARE(folders.value(1), QDir(m_temp.path()).absolutePath());
    }

    void unwritableResultFileIsSaidOnceAndTheWindowStillCloses()
    {
        // A result file under a plain file cannot be written, whoever runs the test.
        writeFile(m_temp.filePath(QStringLiteral("no_es_carpeta")), "x");
        const QString ini = m_temp.filePath(QStringLiteral("no_es_carpeta/Velmora.ini"));
        ModalAnswerer answers; // cancels the file dialog
        const auto form = window({QStringLiteral("exportar"), QStringLiteral("x")});
        TMForm& w = *form;
        w.setResultFilePath(ini);
        QVERIFY(closesBy(w));
        QCOMPARE(answers.messages.size(), 2); // "No existe archivo", then the one error
        QCOMPARE(answers.icons.last(), QMessageBox::Critical);
        QVERIFY(answers.messages.last().contains(QDir::toNativeSeparators(ini)));
        QVERIFY(answers.messages.last().contains(QStringLiteral("permiso de escritura en ")
                                                 + QDir::toNativeSeparators(QFileInfo(ini).absolutePath())));
        QCOMPARE(w.exitCode(0), kResultFileNotWritten);
        w.close(); // a later close says nothing more
        QCOMPARE(answers.messages.size(), 2);
    }

    void resolvingWithFetWritesTheResultDocument()
    {
        const auto form = window({});
        TMForm& w = *form;
        if (findFetCl({}).isEmpty()) {
            QVERIFY(!w.BResolverFet->isVisibleTo(&w)); // nothing to offer without FET
            QSKIP("fet-cl no está instalado (./test.sh instala el paquete fet)");
        }
        QVERIFY(w.BResolverFet->isVisibleTo(&w));
        ModalAnswerer answers;
        const size_t keptBefore = XmlCapture::listsKeptUntilExit();
        QVERIFY(resolveFromTheWindow(w, answers));
        // The window goes on after a run: it keeps no document of it.
        QCOMPARE(XmlCapture::listsKeptUntilExit(), keptBefore);
        // The finished message names the lesson the export left out; the details hold what the
        // export found beside what the import wrote.
        const QStringList said = answers.messages[0].split(u'\n');
        QCOMPARE(said.size(), 4);
        QCOMPARE(said[0], QStringLiteral("Proceso finalizado (FET colocó las 105 horas, 104 de clase y 1 de tareas; marcos M,T)."));
        QCOMPARE(said[1], QStringLiteral("Fuera del horario, porque FET no las recibió (1): sesión 127 (su materia, Latín, no está entre las materias del documento)."));
        // The time left went into more than was asked (firm different days, fewer teacher gaps).
        QVERIFY2(said[2].startsWith(QStringLiteral("Con el tiempo que quedaba se ha buscado un horario mejor que el pedido: ")), qPrintable(said[2]));
        QVERIFY2(said[3].startsWith(QStringLiteral("Calidad: ningún grupo tiene horas libres entre sus clases; ")), qPrintable(said[3]));
        QCOMPARE(answers.frameDialogs, 1); // asked once, for both runs inside
        QCOMPARE(m_fetFramesHeading, QStringLiteral("Seleccione 1, o los 2 Marcos Horarios del horario que resolverá FET."));
        QVERIFY(answers.details[0].contains(QStringLiteral("Horas escritas en el documento [tramo]: 105")));
        QVERIFY(answers.details[0].contains(QStringLiteral("sesión 131: profesor 'XYZ'")));
        const QByteArray result = readFile(m_temp.filePath(QStringLiteral("ResultadoZentarescuela.xml")));
        QCOMPARE(result.count("<tramo dia="), qsizetype(105));
        QVERIFY(!w.BResolverFet->isEnabled()); // one finished run per program start
        QVERIFY(!w.findChild<QProgressDialog*>(QStringLiteral("ProgresoFet")));
    }

#ifdef Q_OS_LINUX
private:
    // The processes running `program`, found through /proc.
    static int processesOf(const QString& program)
    {
        const QString wanted = QFileInfo(program).canonicalFilePath();
        int found = 0;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
            if (pid.front().isDigit()
                && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == wanted)
                ++found;
        return found;
    }

    // "Resolver con FET…" with a fet-cl deaf to every request to stop; once it is running and its
    // progress shows, `whenRunning` is done (the click returns when the run has ended). True when
    // it was done.
    bool runDeafFet(TMForm& w, ModalAnswerer& answers, const std::function<void(QProgressDialog*)>& whenRunning,
                    const QByteArray& how = "sordo", int processes = 1)
    {
        qputenv("QUINTARO_FET_CL", QUINTARO_FAKE_FET_CL);
        qputenv("QUINTARO_FAKE_FET", how);
        answers.onFileDialog = [&](QFileDialog* d) { ModalAnswerer::chooseFile(d, m_doc); };
        answers.onFrames = [](TPlantillas* d) { ModalAnswerer::clickFrames(d, {0, 1}); };
        m_fakesBefore = processesOf(QStringLiteral(QUINTARO_FAKE_FET_CL)); // another test's, if any
        QFile::remove(m_temp.filePath(QStringLiteral("ResultadoZentarescuela.xml")));
        m_tablesBefore = tablesInVtemp();
        bool done = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* progress = w.findChild<QProgressDialog*>(QStringLiteral("ProgresoFet"));
            if (done || !progress || !progress->isVisible()
                || processesOf(QStringLiteral(QUINTARO_FAKE_FET_CL)) != m_fakesBefore + processes)
                return;
            done = true;
            whenRunning(progress);
        });
        watch.start(50);
        w.show();
        w.BResolverFet->click();
        return done;
    }

    // The working folder's files with their times, to see that a run left them alone.
    QStringList tablesInVtemp() const
    {
        QStringList found;
        for (const QFileInfo& f : QDir(m_temp.filePath(QStringLiteral("VTEMP"))).entryInfoList(QDir::Files))
            found << f.fileName() + u' ' + QString::number(f.lastModified().toMSecsSinceEpoch());
        return found;
    }

    // After a stopped run: no fet-cl left, nothing written where the person looks.
    void nothingLeftBehind()
    {
        QCOMPARE(processesOf(QStringLiteral(QUINTARO_FAKE_FET_CL)), m_fakesBefore);
        QVERIFY(!QFileInfo::exists(m_temp.filePath(QStringLiteral("ResultadoZentarescuela.xml"))));
        QCOMPARE(tablesInVtemp(), m_tablesBefore);
        qunsetenv("QUINTARO_FET_CL");
        qunsetenv("QUINTARO_FAKE_FET");
    }

private Q_SLOTS:
    // "Detener" on a fet-cl that ignores it: asked, then ended; the window says so and can run
    // again.
    void detenerEndsAFetThatWillNotStop()
    {
        const auto form = window({});
        TMForm& w = *form;
        ModalAnswerer answers;
        QVERIFY(runDeafFet(w, answers, [](QProgressDialog* progress) {
            progress->findChild<QPushButton*>()->click(); // "Detener"
        }));
        QVERIFY(QTest::qWaitFor([&] { return answers.messages.size() == 1; }, 10000));
        QVERIFY2(answers.messages[0].contains(QStringLiteral("No se ha escrito ningún documento resultado")),
                 qPrintable(answers.messages[0]));
        // Stopping is what the person asked for: no error icon, and no command to type.
        QVERIFY(answers.icons[0] != QMessageBox::Critical);
        QVERIFY2(!answers.messages[0].contains(QStringLiteral("quintaro-cli")), qPrintable(answers.messages[0]));
        nothingLeftBehind();
        QVERIFY(w.BResolverFet->isEnabled());
        QVERIFY(w.isVisible());
    }

    // Closing the window during the run ends the deaf fet-cl at once and then closes, with no box:
    // closed by the program, and as the window manager closes it (the title bar's button), which
    // reaches the window while FET's progress shows.
    void closingTheWindowEndsTheFetRun_data()
    {
        QTest::addColumn<bool>("byWindowManager");
        QTest::newRow("close()") << false;
        QTest::newRow("gestor de ventanas") << true;
    }
    void closingTheWindowEndsTheFetRun()
    {
        QFETCH(bool, byWindowManager);
        const auto form = window({});
        TMForm& w = *form;
        ModalAnswerer answers;
        bool stayedOpen = false;
        QVERIFY(runDeafFet(w, answers, [&](QProgressDialog*) {
            if (byWindowManager)
                QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(w.windowHandle());
            else
                w.close();
            stayedOpen = w.isVisible(); // not before the run has let go of everything
        }));
        QVERIFY(stayedOpen);
        QVERIFY(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000));
        QVERIFY(answers.messages.isEmpty());
        nothingLeftBehind();
    }

    // A shutdown's SIGTERM to the window ends fet-cl and the program fet-cl started, then closes
    // the window; without the window hearing it, the system would end Quintaro alone.
    void sigtermEndsFetAndWhatItStarted()
    {
        const auto form = window({});
        TMForm& w = *form;
        const StopSignals stopSignals([&w] { w.stopAndQuit(); });
        ModalAnswerer answers;
        QVERIFY(runDeafFet(w, answers, [&](QProgressDialog*) { ::kill(::getpid(), SIGTERM); }, "familia", 2));
        QVERIFY(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000));
        QVERIFY(answers.messages.isEmpty());
        nothingLeftBehind();
    }
#endif

    // "Detener" once FET has a timetable and looks for a better one: the timetable in place stays,
    // the one found is shown beside it and offered; declined, it stays among the earlier ones,
    // taken, it goes in place and the one there is kept.
    void detenerAfterATimetableOffersIt()
    {
        if (findFetCl({}).isEmpty())
            QSKIP("fet-cl no está instalado (./test.sh instala el paquete fet)");
        const QString result = m_temp.filePath(QStringLiteral("ResultadoZentarescuela.xml"));
        const QString versions = m_temp.filePath(QStringLiteral("Horarios anteriores de ResultadoZentarescuela"));
        QDir(versions).removeRecursively();
        {
            const auto form = window({});
            ModalAnswerer answers;
            answers.onFetOptions = [](QDialog* d) {
                named<QSpinBox>(d, "SegundosFet")->setValue(5);
                d->accept();
            };
            QVERIFY(resolveFromTheWindow(*form, answers));
        }
        for (const bool take : {false, true}) {
            const QByteArray before = readFile(result);
            const auto form = window({});
            TMForm& w = *form;
            ModalAnswerer answers;
            answers.onFetOptions = [](QDialog* d) {
                named<QSpinBox>(d, "SegundosFet")->setValue(120);
                d->accept();
            };
            QString offered;
            answers.onMessageBox = [&](QMessageBox* box) -> QAbstractButton* {
                if (box->icon() != QMessageBox::Question)
                    return box->button(QMessageBox::Ok);
                offered = box->informativeText();
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == (take ? QMessageBox::AcceptRole : QMessageBox::RejectRole))
                        return b;
                return nullptr;
            };
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* progress = w.findChild<QProgressDialog*>(QStringLiteral("ProgresoFet"));
                if (progress && progress->isVisible() && progress->labelText().contains(QStringLiteral("Horario encontrado"))) {
                    watch.stop();
                    progress->findChild<QPushButton*>()->click(); // "Detener"
                }
            });
            watch.start(20);
            resolveFromTheWindow(w, answers);
            QVERIFY(QTest::qWaitFor([&] { return !answers.messages.isEmpty(); }, 180000));
            QVERIFY2(offered.contains(QStringLiteral("El horario que hay: Calidad:"))
                         && offered.contains(QStringLiteral("El encontrado: Calidad:")),
                     qPrintable(offered));
            const QStringList found = QDir(versions).entryList({QStringLiteral("* FET detenido*.xml")}, QDir::Files);
            QCOMPARE(found.size(), take ? 2 : 1);
            if (!take) {
                QCOMPARE(readFile(result), before);
                continue;
            }
            QVERIFY(readFile(result) != before);
            QVERIFY(answers.messages.size() == 2 && answers.messages[1].contains(QStringLiteral("se ha guardado en")));
            bool kept = false;
            for (const QString& name : QDir(versions).entryList({QStringLiteral("*.xml")}, QDir::Files))
                kept = kept || readFile(QDir(versions).filePath(name)) == before;
            QVERIFY(kept);
        }
    }

    // The options asked before FET runs reach it: the time, and the earlier timetable to start
    // from (the rules file goes the same way).
    void fetOptionsChosenInTheWindow()
    {
        if (findFetCl({}).isEmpty())
            QSKIP("fet-cl no está instalado (./test.sh instala el paquete fet)");
        QString earlier;
        {
            const auto form = window({});
            ModalAnswerer answers;
            QVERIFY(resolveFromTheWindow(*form, answers));
            earlier = m_temp.filePath(QStringLiteral("anterior.xml"));
            QFile::remove(earlier);
            QVERIFY(QFile::copy(m_temp.filePath(QStringLiteral("ResultadoZentarescuela.xml")), earlier));
        }
        {
        const auto form = window({});
        ModalAnswerer answers;
        answers.onFetOptions = [&](QDialog* d) {
            named<QSpinBox>(d, "SegundosFet")->setValue(60);
            named<QCheckBox>(d, "ReglasFetSi")->setChecked(false);
            named<QLineEdit>(d, "HorarioAnterior")->setText(earlier);
            named<QCheckBox>(d, "HorarioAnteriorSi")->setChecked(true);
            named<QPushButton>(d, "BResolver")->click();
        };
        QVERIFY(resolveFromTheWindow(*form, answers));
        QCOMPARE(answers.fetOptionDialogs, 1);
        QVERIFY2(answers.messages[0].contains(QStringLiteral("Del horario anterior se conservan")), qPrintable(answers.messages[0]));
        }
        // Cancelled at the options: nothing runs.
        const auto again = window({});
        ModalAnswerer cancelled;
        cancelled.onFetOptions = [](QDialog* d) { d->reject(); };
        cancelled.onFileDialog = [](QFileDialog* d) {
            QFAIL("the file dialog opened after the options were cancelled");
            d->reject();
        };
        again->show();
        again->BResolverFet->click();
        QCOMPARE(cancelled.messages.size(), 0);
        QVERIFY(again->BResolverFet->isEnabled());
    }

    void aFetRunThatCannotStartSaysWhyInABox()
    {
        if (findFetCl({}).isEmpty())
            QSKIP("fet-cl no está instalado (./test.sh instala el paquete fet)");
        // A group with more hours than its frame's periods stops the run before FET: an error box,
        // not an exception out of the button's slot.
        QByteArray text = readFile(m_doc);
        text.replace("<numSesiones>4</numSesiones>", "<numSesiones>40</numSesiones>");
        writeFile(m_doc, text);
        const auto form = window({});
        TMForm& w = *form;
        ModalAnswerer answers;
        QVERIFY(resolveFromTheWindow(w, answers));
        QVERIFY2(answers.messages[0].contains(QStringLiteral("No se ha escrito el archivo de FET: ningún programa puede colocar todas las horas.\n  El grupo 1º ESO A tiene")),
                 qPrintable(answers.messages[0]));
        QVERIFY(w.BResolverFet->isEnabled()); // nothing finished: it can be tried again
    }

    void afterAnImportTheTimetableOpensFromTheBox()
    {
        const QString vtemp = m_temp.filePath(QStringLiteral("VTEMP"));
        exportSampleSchool(m_doc, vtemp);
        runVelmoraStandin(WorkDir(vtemp));
        const QString pdf = m_temp.filePath(QStringLiteral("horario.pdf"));
        ModalAnswerer answers;
        answers.onFileDialog = [&](QFileDialog* d) { ModalAnswerer::chooseFile(d, m_doc); };
        int finishedBoxes = 0; // the first time "Ver horario", then OK
        answers.onMessageBox = [&](QMessageBox* box) -> QAbstractButton* {
            if (box->text() != u"Proceso finalizado")
                return nullptr;
            return ++finishedBoxes == 1 ? box->findChild<QPushButton*>(QStringLiteral("BVerHorario")) : nullptr;
        };
        QStringList groups;
        QString shownGrid;
        answers.onOtherDialog = [&](QDialog* d) {
            auto* view = qobject_cast<TimetableWindow*>(d);
            if (!view)
                return;
            auto* list = named<QListWidget>(view, "ListaRejillas");
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->flags() & Qt::ItemIsSelectable)
                    groups << list->item(row)->text().trimmed();
            // Picking a group shows its grid, with its week in figures.
            list->setCurrentItem(list->findItems(QStringLiteral("2º ESO A"), Qt::MatchContains).value(0));
            shownGrid = named<QTextBrowser>(view, "Rejilla")->toPlainText();
            // The list has the keyboard: Down goes on to the next group's grid, Enter to the grid.
            const int before = list->currentRow();
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentRow(), before + 1);
            QVERIFY(named<QTextBrowser>(view, "Rejilla")->toPlainText() != shownGrid);
            // A day's cover sheet is in the list too.
            const QListWidgetItem* monday = list->findItems(QStringLiteral("Lunes"), Qt::MatchContains).value(0);
            QVERIFY(monday);
            list->setCurrentItem(const_cast<QListWidgetItem*>(monday));
            QVERIFY(named<QTextBrowser>(view, "Rejilla")->toPlainText().contains(QStringLiteral("Libres en el centro")));
            // The school's name heads the pages and is remembered for the next time.
            auto* school = named<QLineEdit>(view, "NombreCentro");
            school->setText(QStringLiteral("IES Río Claro"));
            // The manual's picture of the view (tools/capture-timetable.sh).
            if (const QString picture = qEnvironmentVariable("QUINTARO_CAPTURA"); !picture.isEmpty())
                view->grab().save(picture);
            view->savePdf(pdf);
            view->reject();
        };
        const auto form = window({});
        TMForm& w = *form;
        w.show();
        button(w, "BImportar")->click();
        QTRY_COMPARE_WITH_TIMEOUT(finishedBoxes, 2, 30000);
        QVERIFY(answers.informative.last().contains(QStringLiteral("ResultadoZentarescuela.xml")));
        QVERIFY(groups.contains(QStringLiteral("2º ESO A")) && groups.contains(QStringLiteral("1º Bachillerato A")));
        QVERIFY(groups.contains(QStringLiteral("María García López (MGL)")));
        QVERIFY(shownGrid.contains(QStringLiteral("Grupo 2º ESO A")));
        QVERIFY(shownGrid.contains(QStringLiteral("horas de clase")));
        QVERIFY(readFile(pdf).startsWith("%PDF"));
        QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quintaro"), QStringLiteral("Quintaro"))
                     .value(QStringLiteral("horario/centro"))
                     .toString(),
                 QStringLiteral("IES Río Claro"));
    }

    void afterAnExportTheReportWindowFiltersAndSaves()
    {
        const QString csv = m_temp.filePath(QStringLiteral("informe.csv"));
        ModalAnswerer answers;
        answers.onFileDialog = [&](QFileDialog* d) { ModalAnswerer::chooseFile(d, d->objectName() == u"GuardarCsv" ? csv : m_doc); };
        answers.onFrames = [](TPlantillas* d) { ModalAnswerer::clickFrames(d, {0, 1}); };
        int finishedBoxes = 0; // the first time "Ver informe…", then OK
        answers.onMessageBox = [&](QMessageBox* box) -> QAbstractButton* {
            if (box->text() != u"Proceso finalizado")
                return nullptr;
            return ++finishedBoxes == 1 ? box->findChild<QPushButton*>(QStringLiteral("BVerInforme")) : nullptr;
        };
        int allLines = -1, filteredLines = -1;
        QString summary;
        answers.onOtherDialog = [&](QDialog* d) {
            auto* report = qobject_cast<ReportWindow*>(d);
            if (!report)
                return;
            auto* tree = named<QTreeWidget>(report, "ArbolInforme");
            const auto visibleLines = [tree] {
                int n = 0;
                for (int k = 0; k < tree->topLevelItemCount(); ++k)
                    for (int i = 0; i < tree->topLevelItem(k)->childCount(); ++i)
                        n += tree->topLevelItem(k)->child(i)->isHidden() ? 0 : 1;
                return n;
            };
            if (QFileInfo::exists(csv)) {
                report->reject();
                return;
            }
            summary = named<QLabel>(report, "ResumenInforme")->text();
            allLines = visibleLines();
            named<QLineEdit>(report, "FiltroInforme")->setText(QStringLiteral("sesión 131"));
            filteredLines = visibleLines();
            named<QPushButton>(report, "BGuardarCsv")->click(); // its dialog answered with `csv`
        };
        const auto form = window({});
        TMForm& w = *form;
        w.show();
        button(w, "BExportar")->click();
        QTRY_COMPARE_WITH_TIMEOUT(finishedBoxes, 2, 30000);
        QVERIFY(answers.informative.last().contains(QStringLiteral("avisos para revisar")));
        QVERIFY(summary == answers.informative.last().section(u'\n', 0, 0));
        QVERIFY(allLines > 5);
        QCOMPARE(filteredLines, 1); // only lesson 131's line: its teacher is not in PROFT
        QVERIFY(readFile(csv).contains("categoría;sesión;valor;detalle"));
    }

    void automaticRunWithoutFileWritesMinusOne()
    {
        ModalAnswerer answers; // cancels the file dialog
        const auto form = window({QStringLiteral("importar"), QStringLiteral("x")});
        TMForm& w = *form;
        QVERIFY(closesBy(w));
        QCOMPARE(answers.messages.last(), QStringLiteral("No existe archivo XML."));
        QCOMPARE(resultFile(), QByteArray("[Transformadores]\r\nTransformado=-1\r\n"));
    }

    void failedAutomaticRunStaysOpenAndLeavesZero()
    {
        writeFile(m_doc, "<datosGHC><materias>");
        ModalAnswerer answers;
        answers.onFileDialog = [&](QFileDialog* d) { ModalAnswerer::chooseFile(d, m_doc); };
        const auto form = window({QStringLiteral("exportar"), QStringLiteral("x")});
        TMForm& w = *form;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(answers.messages.size(), 1, 10000);
        QVERIFY(answers.messages[0].startsWith(QStringLiteral("No se puede leer el documento XML")));
        QCOMPARE(answers.icons[0], QMessageBox::Critical);
        QVERIFY(w.isVisible());
        QVERIFY(button(w, "BExportar")->isEnabled());
        QVERIFY(button(w, "BImportar")->isEnabled());
        QVERIFY(!QApplication::overrideCursor()); // the normal cursor is back
        w.close();
        QCOMPARE(resultFile(), QByteArray("[Transformadores]\r\nTransformado=0\r\n"));
    }

    // While another run (quintaro-cli, another window) holds the working directory, the window's
    // export says so and changes nothing.
    void exportWhileAnotherRunHoldsTheFolder()
    {
        exportSampleSchool(m_doc, WorkDir::defaultPath());
        const QByteArray before = readFile(WorkDir(WorkDir::defaultPath()).tablePath(QStringLiteral("ASIGT")));
        const WorkDirLock other(WorkDir::defaultPath());
        ModalAnswerer answers;
        answers.onFileDialog = [&](QFileDialog* d) { ModalAnswerer::chooseFile(d, m_doc); };
        answers.onFrames = [](TPlantillas* d) { ModalAnswerer::clickFrames(d, {0}); };
        const auto form = window({QStringLiteral("exportar"), QStringLiteral("x")});
        TMForm& w = *form;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(answers.messages.size(), 1, 10000);
        QVERIFY2(answers.messages[0].startsWith(QStringLiteral("Otra ejecución de Quintaro está usando la carpeta de "
                                                               "trabajo %1")
                                                    .arg(QDir::toNativeSeparators(WorkDir::defaultPath()))),
                 qPrintable(answers.messages[0]));
        QCOMPARE(answers.icons[0], QMessageBox::Critical);
        QCOMPARE(readFile(WorkDir(WorkDir::defaultPath()).tablePath(QStringLiteral("ASIGT"))), before);
        w.close();
        QCOMPARE(resultFile(), QByteArray("[Transformadores]\r\nTransformado=0\r\n"));
    }

    // Esc at the frame dialog cancels the export: said once, the tables untouched, result code 0.
    void escapeAtTheFrameDialogCancels()
    {
        ModalAnswerer answers;
        answers.onFileDialog = [&](QFileDialog* d) { ModalAnswerer::chooseFile(d, m_doc); };
        answers.onFrames = [](TPlantillas* d) { QTest::keyClick(d, Qt::Key_Escape); };
        const QString asigt = WorkDir(WorkDir::defaultPath()).tablePath(QStringLiteral("ASIGT"));
        const QByteArray before = QFileInfo::exists(asigt) ? readFile(asigt) : QByteArray();
        const auto form = window({QStringLiteral("exportar"), QStringLiteral("x")});
        TMForm& w = *form;
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(answers.messages.size(), 1, 10000);
        QCOMPARE(answers.messages[0], kExportCancelled);
        QCOMPARE(answers.frameDialogs, 1);
        QCOMPARE(QFileInfo::exists(asigt) ? readFile(asigt) : QByteArray(), before);
        w.close();
        QCOMPARE(resultFile(), QByteArray("[Transformadores]\r\nTransformado=0\r\n"));
    }

    void interactiveRunDisablesBothButtons()
    {
        ModalAnswerer answers;
        answers.onFileDialog = [&](QFileDialog* d) { ModalAnswerer::chooseFile(d, m_doc); };
        answers.onFrames = [](TPlantillas* d) { ModalAnswerer::clickFrames(d, {0}); };
        const auto form = window({});
        TMForm& w = *form;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        button(w, "BExportar")->click();
        QCOMPARE(answers.messages, QStringList{"Proceso finalizado"});
        QVERIFY(w.isVisible());
        QVERIFY(!button(w, "BExportar")->isEnabled());
        QVERIFY(!button(w, "BImportar")->isEnabled());
        QVERIFY(button(w, "BClose")->isEnabled());
        // Below the message: where the tables went, what comes next, and why the buttons are grey.
        QVERIFY2(answers.informative[0].contains(QStringLiteral("Tablas de Velmora escritas en ")), qPrintable(answers.informative[0]));
        QVERIFY(answers.informative[0].contains(QStringLiteral("resuelva el horario en Velmora")));
        QVERIFY(answers.informative[0].contains(kOneJobPerStart));
        QCOMPARE(button(w, "BExportar")->toolTip(), kOneJobPerStart);
        w.close();
        QVERIFY(!hasResultFile()); // not automatic: no result file
    }

    // Enter on a focused button presses it, as Space does; the buttons Quintaro adds have their
    // keys; Qt's own texts that its translation lacks are Spanish.
    void keyboardAndSpanishTexts()
    {
        ModalAnswerer answers;
        int fileDialogs = 0;
        answers.onFileDialog = [&](QFileDialog* d) {
            ++fileDialogs;
            d->reject();
        };
        const auto form = window({});
        TMForm& w = *form;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const char* name : {"BImportar", "BExportar"}) {
            QPushButton* b = button(w, name);
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Return);
        }
        QCOMPARE(fileDialogs, 2);
        QCOMPARE(w.BResolverFet->text(), QStringLiteral("&Resolver con FET…"));
        MissingQtTexts missing;
        QCOMPARE(missing.translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Carpeta"));
        QCOMPARE(missing.translate("QAbstractFileIconProvider", "%1 File"), QStringLiteral("Archivo %1"));
        QVERIFY(missing.translate("QFileDialog", "Folder").isNull()); // Qt's own translation answers there
    }

    void importRunFromTheWindow()
    {
        exportSampleSchool(m_doc, WorkDir::defaultPath());
        runVelmoraStandin(WorkDir(WorkDir::defaultPath()));
        ModalAnswerer answers;
        answers.onFileDialog = [&](QFileDialog* d) { ModalAnswerer::chooseFile(d, m_doc); };
        const auto form = window({});
        TMForm& w = *form;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        button(w, "BImportar")->click();
        QCOMPARE(answers.messages, (QStringList{kAbrirFicheroImportacion, kProcesoFinalizado}));
        QVERIFY(!button(w, "BExportar")->isEnabled());
        const XmlDocument result = XmlDocument::load(m_temp.filePath(QStringLiteral("ResultadoZentarescuela.xml")));
        QCOMPARE(selectSingle(result, QStringLiteral("/datosGHC/horario")).children("tramo").size(), size_t(105));
    }

    void parametersThatStartNothing()
    {
        for (const QStringList& parameters :
             {QStringList{QStringLiteral(" exportar"), QStringLiteral("x")}, QStringList{QStringLiteral("exportar")},
              QStringList{QStringLiteral("exportar"), QStringLiteral("a"), QStringLiteral("b")}}) {
            ModalAnswerer answers;
            const auto form = window(parameters);
            TMForm& w = *form;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The run would start from a queued call once shown: let queued calls run.
            QCoreApplication::processEvents();
            QVERIFY(w.isVisible());
            QVERIFY(answers.messages.isEmpty());
            w.close();
            QCOMPARE(hasResultFile(), parameters.size() == 2);
            QFile::remove(m_ini);
        }
    }

    void schoolHelpFileOpensAtItsContext()
    {
        // ESCOLARIA.chm beside the program is shown at context 3 by F1 and at its contents by the
        // button; when nothing can show it, our manual opens instead.
        const QString chm = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ESCOLARIA.chm"));
        writeFile(chm, "ayuda del sistema del centro");
        QList<std::pair<QString, int>> shown;
        bool canShow = true;
        setSchoolHelpViewer([&](const QString& path, int context) {
            shown.append({path, context});
            return canShow;
        });
        const auto form = window({});
        TMForm& w = *form;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key_F1);
        button(w, "Button1")->click();
        QCOMPARE(shown, (QList<std::pair<QString, int>>{{chm, 3}, {chm, 0}}));
        QVERIFY(!w.findChild<HelpWindow*>());
        canShow = false;
        QTest::keyClick(&w, Qt::Key_F1);
        QVERIFY(w.findChild<HelpWindow*>());
        setSchoolHelpViewer([](const QString&, int) { return false; });
        QFile::remove(chm);
    }

    void helpOpensOurManualWithoutTheSchoolHelpFile()
    {
        // No ESCOLARIA.chm beside the test program: the button shows the manual's contents, F1
        // its section on the window, and F1 in the frame dialog the dialog's section.
        const auto form = window({});
        TMForm& w = *form;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        button(w, "Button1")->click();
        auto* help = w.findChild<HelpWindow*>(QStringLiteral("Ayuda"));
        QVERIFY(help);
        QTRY_VERIFY(help->isVisible());
        QVERIFY(help->text()->toPlainText().contains(QStringLiteral("El modo automático")));
        QCOMPARE(help->text()->textCursor().position(), 0);

        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(w.findChildren<HelpWindow*>().size(), 1); // the same window, at the topic
        QTextCursor at = help->text()->textCursor();
        at.select(QTextCursor::BlockUnderCursor);
        QVERIFY(at.selectedText().contains(QStringLiteral("La ventana principal")));

        TPlantillas dialog(sampleSchool(), &w);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_F1);
        auto* dialogHelp = dialog.findChild<HelpWindow*>();
        QVERIFY(dialogHelp);
        at = dialogHelp->text()->textCursor();
        at.select(QTextCursor::BlockUnderCursor);
        QVERIFY(at.selectedText().contains(QStringLiteral("El diálogo de marcos horarios")));
        dialog.hide(); // closing would ask for a frame
        help->close();
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
