/*
 * Compares an earlier timetable with the current tables. earlierHours runs the same export on the
 * earlier result document, answered by a fixed RunUi, and reads that document's last horario
 * section. It maps each placed hour onto the current periods, but only for lessons that are
 * unchanged and whose id names exactly one lesson on each side. movedHours counts how many of
 * those kept hours a new solution no longer uses, and earlierSummary puts both results into one
 * Spanish sentence. movedHours indexes lessons by position in now.lessons, so its EarlierHours
 * must come from earlierHours over the same tables.
 */
#include "run/earlier_timetable.h"

#include "platform/error.h"
#include "platform/text.h"
#include "run/fet_runs.h"
#include "run/run_ui.h"
#include "tables/schedule_section.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <map>

namespace quintaro {

namespace {
// Answers the export of the earlier document with its path and the frames already chosen.
class EarlierDocumentUi : public RunUi {
public:
    EarlierDocumentUi(const QString& path, const FrameSelection& frames) : m_path(path), m_frames(frames) { }
    std::optional<QString> chooseDocument() override { return m_path; }
    std::optional<FrameSelection> chooseFrames(const QString&, const ExportDocument&) override { return m_frames; }
    // Information and errors are both kept in said, which earlierHours joins into its error when
    // the export does not finish.
    void inform(const QString& message) override { said << message; }
    void instruct(const QString&) override { }
    void showError(const QString& message) override { said << message; }
    void finished(const QString&, const RunReport&) override { }
    void setBusy(bool) override { }
    QStringList said;

private:
    QString m_path;
    FrameSelection m_frames;
};

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString lessonName(const tables::LessonRow& l)
{
    return QStringLiteral("sesión %1 (%2, %3)").arg(l.id).arg(l.subject, l.group.isEmpty() ? l.task : l.group);
}

bool sameLesson(const tables::LessonRow& a, const tables::LessonRow& b)
{
    return a.subject == b.subject && a.teacher == b.teacher && a.group == b.group && a.task == b.task
        && a.hours == b.hours;
}

// The lessons by id, for the ids that name exactly one lesson.
QHash<qint64, size_t> lessonsById(const std::vector<tables::LessonRow>& lessons)
{
    // An id seen a second time goes into repeated and is removed once the scan ends, so ids 5, 7,
    // 5 leave only {7: 1}; the first index of a repeated id is never kept.
    QHash<qint64, size_t> found;
    QSet<qint64> repeated;
    for (size_t i = 0; i < lessons.size(); ++i)
        if (found.contains(lessons[i].id))
            repeated.insert(lessons[i].id);
        else
            found.insert(lessons[i].id, i);
    for (qint64 id : repeated)
        found.remove(id);
    return found;
}

// "frame/day/hour" of a period as the tables give it (day from 1), and of a tramo (dia from 0).
QString periodKey(const QString& frameId, int day, int hour)
{
    // The caller adds 1 to a tramo's day before building the key, so frame "A", dia 0, hour 3 and
    // the tables' period (A, 1, 3) both give "A/1/3".
    return QStringLiteral("%1/%2/%3").arg(frameId).arg(day).arg(hour);
}
} // namespace

EarlierHours earlierHours(const QString& earlierResult, const FrameSelection& frames, const tables::SchoolTables& now)
{
    // The earlier lessons, as the same export makes them.
    EarlierDocumentUi ui(earlierResult, frames);
    Session session;
    TemporaryExport exported;
    if (exported.run(session, ui).outcome != Session::Outcome::Finished)
        throw RunError(QStringLiteral("No se puede leer el horario anterior %1: %2")
                           .arg(native(earlierResult), ui.said.join(QStringLiteral(" "))));
    const tables::SchoolTables before = exported.school();

    // Its placed hours: the last horario section, as the timetable reads it.
    const std::optional<std::vector<PlacedHour>> hours
        = readLastScheduleSection(XmlCapture::load(earlierResult, scheduleSectionPaths()));
    if (!hours)
        throw RunError(QStringLiteral("%1 no tiene sección horario: para partir del horario anterior, elija el documento "
                                      "resultado (ResultadoZentar…) de la vez anterior")
                           .arg(native(earlierResult)));
    // Maps each current period's key to its index in now.periods.
    QHash<QString, int> periodOf;
    for (size_t p = 0; p < now.periods.size(); ++p)
        periodOf.insert(periodKey(now.periods[p].frameId, now.periods[p].day, now.periods[p].hour), int(p));
    QHash<qint64, std::vector<int>> placedBefore;
    for (const PlacedHour& h : *hours) {
        // Hours whose lesson is not a number, or whose period no longer exists in the current
        // tables, are dropped silently.
        const auto id = text::parseInt(h.lesson);
        if (!id)
            continue;
        if (const int p = periodOf.value(periodKey(h.frame, h.day + 1, h.index), -1); p >= 0)
            placedBefore[*id].push_back(p);
    }

    EarlierHours earlier;
    earlier.periodsOfLesson.resize(now.lessons.size());
    const QHash<qint64, size_t> beforeById = lessonsById(before.lessons);
    const QHash<qint64, size_t> nowById = lessonsById(now.lessons);
    for (size_t i = 0; i < now.lessons.size(); ++i) {
        const tables::LessonRow& lesson = now.lessons[i];
        const auto was = beforeById.find(lesson.id);
        // A lesson counts as the same only when its id is unique now, because the default value
        // now.lessons.size() never equals i. Its id must also be unique before, and subject,
        // teacher, group, task and hours must all match. Otherwise, or with no hour placed, it is
        // listed as changed and gets no periods.
        const bool same = nowById.value(lesson.id, now.lessons.size()) == i && was != beforeById.end()
                       && sameLesson(before.lessons[*was], lesson);
        std::vector<int> periods = placedBefore.value(lesson.id);
        if (!same || periods.empty()) {
            earlier.changed << lessonName(lesson);
            continue;
        }
        // At most lesson.hours periods are kept, in the order the section gave them, and negative
        // hours count as 0. For example, 3 placed hours for a 2-hour lesson keep the first 2 and
        // add 2 to kept.
        periods.resize(std::min(periods.size(), size_t(std::max<qint64>(lesson.hours, 0))));
        earlier.kept += qint64(periods.size());
        earlier.periodsOfLesson[i] = std::move(periods);
    }
    return earlier;
}

MovedHours movedHours(const EarlierHours& earlier, const tables::SchoolTables& now,
                      const std::vector<tables::SolvedHour>& placed)
{
    std::map<size_t, std::vector<int>> nowOfLesson;
    // A negative period marks an hour the solution left unplaced, so it cannot count as staying.
    for (const tables::SolvedHour& h : placed)
        if (h.period >= 0)
            nowOfLesson[h.lesson].push_back(h.period);
    MovedHours moved;
    for (size_t l = 0; l < earlier.periodsOfLesson.size() && l < now.lessons.size(); ++l) {
        std::vector<int> before = earlier.periodsOfLesson[l];
        if (before.empty())
            continue;
        std::vector<int> after = nowOfLesson[l];
        // Both lists are sorted for set_intersection, which matches repeated periods by count.
        // With before {3, 5, 9} and after {5, 9, 12}, stayed is {5, 9} and n is 1.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        std::vector<int> stayed;
        std::set_intersection(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(stayed));
        const qint64 n = qint64(before.size() - stayed.size());
        if (n == 0)
            continue;
        moved.moved += n;
        moved.whose << QStringLiteral("%1: %2 de %3 horas").arg(lessonName(now.lessons[l])).arg(n).arg(before.size());
    }
    return moved;
}

QString earlierSummary(const EarlierHours& earlier, const MovedHours& moved)
{
    // The hours kept are the earlier ones minus those moved. For example, kept 40 and moved 3
    // reads "se conservan 37 de 40 horas; cambian de sitio 3: …". Lessons placed anew follow as a
    // separate sentence.
    QString line = QStringLiteral("Del horario anterior se conservan %1 de %2 horas")
                       .arg(earlier.kept - moved.moved)
                       .arg(earlier.kept);
    if (moved.moved > 0)
        line += QStringLiteral("; cambian de sitio %1: %2").arg(moved.moved).arg(moved.whose.join(QStringLiteral("; ")));
    line += u'.';
    if (!earlier.changed.isEmpty())
        line += QStringLiteral(" Colocadas de nuevo, porque cambiaron o no estaban (%1): %2.")
                    .arg(earlier.changed.size())
                    .arg(earlier.changed.join(QStringLiteral("; ")));
    return line;
}

} // namespace quintaro
