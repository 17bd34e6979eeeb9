/*
 * Finds fet-cl and runs it on a FET file, watching it until it ends. findFetCl tries, in order,
 * the given path, QUINTARO_FET_CL, the PATH and, on Windows, folders named fet* in the usual
 * install places. runFetCl starts the process and checks it every half second. Each check keeps a
 * bounded copy of its output, reports the hours placed from FET's log, and moves from asking it to
 * stop to ending it. Once it exits, the ending is judged from the solutions left in the output
 * folder or, when FET failed, from its own messages.
 */
#include "run/fet_solver.h"

#include "fet/fet_solution.h"
#include "run/solver_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>


namespace quintaro {

QString findFetCl(const QString& given)
{
    // A path that was given but is not a file gives an empty result; the other places are not
    // searched.
    if (!given.isEmpty())
        return QFileInfo(given).isFile() ? QFileInfo(given).absoluteFilePath() : QString();
    const QString fromEnvironment = qEnvironmentVariable("QUINTARO_FET_CL");
    // As with a given path, a variable naming no file ends the search empty.
    if (!fromEnvironment.isEmpty())
        return QFileInfo(fromEnvironment).isFile() ? QFileInfo(fromEnvironment).absoluteFilePath() : QString();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("fet-cl"));
    if (!onPath.isEmpty())
        return onPath;
#ifdef Q_OS_WIN
    // FET for Windows comes as a folder "fet-X.Y.Z" unpacked where the user chose; look in the
    // usual places.
    for (const QString& base : {qEnvironmentVariable("ProgramFiles"), qEnvironmentVariable("ProgramFiles(x86)"),
                                qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Programs"),
                                QStringLiteral("C:/")}) {
        if (base.isEmpty())
            continue;
        // Names are sorted in descending order, so the lexically highest fet* folder is tried
        // first.
        for (const QFileInfo& folder : QDir(base).entryInfoList({QStringLiteral("fet*")}, QDir::Dirs, QDir::Name | QDir::Reversed)) {
            const QString candidate = QDir(folder.absoluteFilePath()).filePath(QStringLiteral("fet-cl.exe"));
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
    }
#endif
    return {};
}

QString fetClMissingMessage()
{
#ifdef Q_OS_WIN
    return QStringLiteral("No se encuentra fet-cl.exe, el programa de línea de órdenes de FET. Descargue FET para "
                          "Windows de su página oficial, descomprímalo (por ejemplo en C:\\fet) e indique "
                          "fet-cl.exe con --fet-cl o con la variable QUINTARO_FET_CL");
#else
    return QStringLiteral("No se encuentra fet-cl, el programa de línea de órdenes de FET. Instálelo con "
                          "'sudo apt-get install fet' (o indíquelo con --fet-cl o con la variable QUINTARO_FET_CL)");
#endif
}

namespace {
// The lines of FET's output that say why the data cannot be solved.
QStringList reasonIn(const QString& output)
{
    // FET writes its dialogs' texts as "Message: …" lines, and ends with "Cannot precompute - data
    // is wrong - aborting" or names what it did not find.
    QStringList said;
    for (const QString& line : output.split(u'\n')) {
        const QString t = line.trimmed();
        // "Message:" is 8 characters, so mid(8) keeps only FET's text.
        if (t.startsWith(QStringLiteral("Message:")))
            said << t.mid(8).trimmed();
        else if (t.contains(QStringLiteral("Cannot precompute")) || t.contains(QStringLiteral("was not found"))
                 || t.startsWith(QStringLiteral("Error")))
            said << t;
    }
    // Duplicates are dropped, each line is cut to 2000 characters, and at most six lines are
    // returned.
    said.removeDuplicates();
    for (QString& line : said)
        line.truncate(2000);
    return said.mid(0, 6);
}

// The latest "FET reached N activities placed" of its log, or -1. Only the log's end is read: a
// program that floods it cannot make Quintaro read without end.
qint64 reachedSoFar(const QString& outputDir)
{
    QFile log(QDir(outputDir).filePath(QStringLiteral("logs/max_placed_activities.txt")));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    constexpr qint64 kTail = 4096;
    // The read starts at the last 4096 bytes; a 10000-byte log is read from byte 5904. The first
    // line may then be cut and fail to match, but later lines still do.
    if (log.size() > kTail)
        log.seek(log.size() - kTail);
    static const QRegularExpression reached(QStringLiteral("reached (\\d+) activities placed"));
    qint64 last = -1;
    for (const QString& line : QString::fromUtf8(log.read(kTail)).split(u'\n'))
        if (const auto m = reached.match(line); m.hasMatch())
            last = m.captured(1).toLongLong();
    return last;
}

// fet-cl's output, its beginning and its end kept (kFetOutputKept bytes each) and the middle left
// out: what FET says of why it stopped is at one end or the other.
class KeptOutput {
public:
    void add(const QByteArray& bytes)
    {
        // room is what the head still lacks. With room 3 and a 10-byte chunk, 3 bytes go to the
        // head and 7 to the tail. Once the head is full, room is 0 or below and every chunk goes
        // to the tail.
        const qint64 room = kFetOutputKept - m_head.size();
        m_head += bytes.left(qMax<qint64>(room, 0));
        if (bytes.size() <= room)
            return;
        m_tail += bytes.mid(qMax<qint64>(room, 0));
        // The tail keeps only its newest kFetOutputKept bytes, and m_skipped records that a middle
        // was dropped.
        if (m_tail.size() > kFetOutputKept) {
            m_skipped = true;
            m_tail = m_tail.right(kFetOutputKept);
        }
    }
    QString text() const
    {
        // The ellipsis line appears only when tail bytes were dropped, so text with nothing
        // dropped is read whole.
        return QString::fromLocal8Bit(m_head + (m_skipped ? QByteArrayLiteral("\n…\n") : QByteArray()) + m_tail);
    }

private:
    QByteArray m_head, m_tail;
    bool m_skipped = false;
};

} // namespace

FetSolverRun runFetCl(const QString& program, const QString& fetFile, const QString& outputDir, int seconds,
                      const std::function<void(const QString&)>& progress, const std::atomic_int* stops,
                      const FetWaits& waits, qint64 hours)
{
    // English output is asked for so that reasonIn's English patterns can match.
    SolverProcess fet(program, {QStringLiteral("--inputfile=") + QDir::toNativeSeparators(fetFile),
                                QStringLiteral("--outputdir=") + QDir::toNativeSeparators(outputDir),
                                QStringLiteral("--timelimitseconds=%1").arg(seconds), QStringLiteral("--language=en_US"),
                                QStringLiteral("--writetimetablesdaysvertical=false"),
                                QStringLiteral("--writetimetablestimehorizontal=false"),
                                QStringLiteral("--writetimetablestimevertical=false")});
    FetSolverRun run;
    // If the start fails, the run returns at once with whatever start wrote into fetWords.
    if (!fet.start(&run.fetWords))
        return run;
    KeptOutput output;
    QElapsedTimer clock;
    clock.start();
    // With 300 seconds and 30 of grace, fet-cl is asked to stop after 330000 ms.
    const qint64 overrunAt = (qint64(seconds) + waits.graceSeconds) * 1000;
    qint64 askedAt = -1; // when fet-cl was asked to stop
    bool overran = false, ended = false;
    while (!fet.waitForFinished(500)) {
        output.add(fet.readAll());
        const int asked = stops ? stops->load() : 0;
        // The first step happens once: a request from the person or passing overrunAt asks fet-cl
        // to stop. It counts as overran only when nobody asked.
        if (askedAt < 0 && (asked > 0 || clock.elapsed() > overrunAt)) {
            overran = asked == 0;
            askedAt = clock.elapsed();
            fet.askToStop();
        } else if (askedAt >= 0 && !ended && (asked > 1 || clock.elapsed() - askedAt > waits.stopSeconds * 1000)) {
            ended = true;
            fet.end();
        }
        // Told every half second, so that a window stays alive while it waits.
        if (progress) {
            // A missing log gives -1, shown as 0 hours.
            const qint64 placed = qMax<qint64>(reachedSoFar(outputDir), 0);
            progress(hours > 0 ? QStringLiteral("%1 de %2 horas colocadas; %3 s de un máximo de %4 s")
                                     .arg(placed)
                                     .arg(hours)
                                     .arg(clock.elapsed() / 1000)
                                     .arg(seconds)
                               : QStringLiteral("%1 horas colocadas, %2 s").arg(placed).arg(clock.elapsed() / 1000));
        }
    }
    // Output written between the last poll and the exit is taken too.
    output.add(fet.readAll());
    const QString said = output.text();
    const fet::SolutionsFound found = fet::solutionsIn(outputDir);
    run.bestKept = !found.highest.isEmpty();
    // A run that was asked to stop is judged by who asked, whatever its exit status.
    if (askedAt >= 0) {
        run.ending = overran ? FetSolverRun::Ending::Overran : FetSolverRun::Ending::Interrupted;
    } else if (fet.succeeded()) {
        // A complete solution gives Solved, only a best partial one gives TimedOut, and none gives
        // Failed.
        run.ending = !found.complete.isEmpty() ? FetSolverRun::Ending::Solved
                   : !found.highest.isEmpty()  ? FetSolverRun::Ending::TimedOut
                                               : FetSolverRun::Ending::Failed;
    } else {
        run.fetMessages = reasonIn(said);
        run.fetWords = run.fetMessages.mid(0, 3).join(u' ').left(2000);
        // Impossible needs FET to have said why; silence stays Failed.
        run.ending = run.fetWords.isEmpty() ? FetSolverRun::Ending::Failed : FetSolverRun::Ending::Impossible;
    }
    // Failed with no words takes the output's last five lines, joined and cut to 2000 characters.
    if (run.ending == FetSolverRun::Ending::Failed && run.fetWords.isEmpty()) {
        const QStringList lines = said.trimmed().split(u'\n');
        run.fetWords = lines.mid(qMax<qsizetype>(0, lines.size() - 5)).join(u' ').left(2000);
    }
    // The log is read again after the exit, so the count includes FET's last placements.
    run.placed = qMax<qint64>(reachedSoFar(outputDir), 0);
    return run;
}

} // namespace quintaro
