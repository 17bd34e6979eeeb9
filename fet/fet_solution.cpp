/*
 * Locates the timetable that fet-cl wrote and turns it into one placed hour per activity, after
 * checking that it belongs to the FET file written for this document. findSolution accepts an
 * output folder, which solutionsIn scans for a complete or a best-so-far timetable, or an
 * activities file itself. Either way filesOf pairs the activities file with the data file beside
 * it, when there is one. readSolution then reads that pair and stops through notOfThisDocument on
 * any activity whose id, lesson, slot, frame, or teacher and group use does not fit the document.
 */
#include "fet/fet_solution.h"

#include "platform/error.h"
#include "platform/input_file.h"
#include "platform/xml_document.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace quintaro::fet {

namespace {
// Every activities file fet-cl writes ends in this, and filesOf strips it to get the run's NAME.
const QString kActivitiesSuffix = QStringLiteral("_activities.xml");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

SolutionFiles filesOf(const QString& activities, bool partial)
{
    const QFileInfo info(activities);
    // For …/T/T_activities.xml the name is T, and the data looked for is
    // …/T/T_data_and_timetable.fet in the same folder.
    const QString name = info.fileName().chopped(kActivitiesSuffix.size());
    const QString data = info.dir().filePath(name + QStringLiteral("_data_and_timetable.fet"));
    // Whatever stands there is opened, and a FIFO or a device refused, rather than passed over.
    return {info.absoluteFilePath(), inputKind(data) != InputKind::Missing ? data : QString(), partial};
}

[[noreturn]] void notOfThisDocument(const QString& why)
{
    throw RunError(QStringLiteral("La solución de FET no es de este documento con estos marcos horarios (%1). "
                                  "Escriba el archivo de FET de nuevo con 'quintaro-cli fet' y vuelva a resolverlo")
                       .arg(why));
}
} // namespace

SolutionsFound solutionsIn(const QString& outputDir)
{
    // fet-cl writes timetables/NAME/NAME_activities.xml when it placed everything; when it
    // stopped before, NAME-highest/NAME_activities.xml (and NAME-current), and NAME/ holds only
    // its random seed.
    SolutionsFound found;
    const QDir timetables(QDir(outputDir).filePath(QStringLiteral("timetables")));
    // Folders are visited in name order, so when several runs are there the first of each kind by
    // name wins. A folder without an activities file, such as NAME/ of a stopped run, is skipped.
    for (const QFileInfo& folder : timetables.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Special files too, so that one standing there is refused when opened, not passed over.
        const QStringList files
            = QDir(folder.absoluteFilePath()).entryList({u'*' + kActivitiesSuffix}, QDir::Files | QDir::System);
        if (files.isEmpty())
            continue;
        // Only the first activities file listed in a folder is taken.
        const QString inside = QDir(folder.absoluteFilePath()).filePath(files.constFirst());
        // A -current folder is never chosen: only the complete timetable and the best one of a
        // stopped run are read.
        if (folder.fileName().endsWith(QStringLiteral("-highest"))) {
            if (found.highest.isEmpty())
                found.highest = inside;
        } else if (!folder.fileName().endsWith(QStringLiteral("-current")) && found.complete.isEmpty()) {
            found.complete = inside;
        }
    }
    return found;
}

// A folder yields its complete solution before its -highest one, which is marked partial. A file
// must end in the activities suffix, and it is partial when it lies in a folder ending in
// -highest.
SolutionFiles findSolution(const QString& path)
{
    const QFileInfo info(path);
    const InputKind kind = inputKind(path);
    if (kind == InputKind::Missing)
        throw RunError(QStringLiteral("No existe %1").arg(native(path)));
    if (kind != InputKind::Folder) { // a FIFO or a device is refused when it is opened
        if (!info.fileName().endsWith(kActivitiesSuffix))
            throw RunError(QStringLiteral("%1 no es el archivo de actividades de FET (…%2) ni su carpeta de resultados")
                               .arg(native(path), kActivitiesSuffix));
        return filesOf(path, info.dir().dirName().endsWith(QStringLiteral("-highest")));
    }
    const SolutionsFound found = solutionsIn(path);
    const QString& complete = found.complete;
    const QString& highest = found.highest;
    if (!complete.isEmpty())
        return filesOf(complete, false);
    if (!highest.isEmpty())
        return filesOf(highest, true);
    throw RunError(QStringLiteral("%1 no tiene una solución de FET (timetables/…/…%2): ¿terminó fet-cl?")
                       .arg(native(path), kActivitiesSuffix));
}

// Every mismatch throws through notOfThisDocument, so a Solution comes back only when each check
// below has passed.
Solution readSolution(const SolutionFiles& files, const tables::SchoolTables& school, const FetFile& file)
{
    const Grid grid(school);
    // Activity Id N stands for lessonOfActivity[N-1], so valid ids run from 1 to expected in both
    // FET files.
    const qsizetype expected = qsizetype(file.lessonOfActivity.size());

    // Without the data file this whole lesson-by-comment check is skipped, and lessonsChecked
    // stays false.
    if (!files.data.isEmpty()) {
        const XmlDocument data = XmlDocument::load(files.data);
        const XmlNodeList& activities = data.select(QStringLiteral("/fet/Activities_List/Activity"));
        if (qsizetype(activities.size()) != expected)
            notOfThisDocument(QStringLiteral("FET resolvió %1 actividades y el documento da %2")
                                  .arg(activities.size())
                                  .arg(expected));
        for (const XmlNode& a : activities) {
            bool ok = false;
            const qint64 id = a.firstChild("Id").text().trimmed().toLongLong(&ok);
            if (!ok || id < 1 || id > expected)
                notOfThisDocument(QStringLiteral("actividad %1 desconocida").arg(a.firstChild("Id").text().trimmed()));
            const QString said = a.firstChild("Comments").text().trimmed();
            // The comment FET keeps on each activity must be the one written for its lesson. A
            // mismatch means the lessons were written in another order or belong to another
            // document.
            const QString wanted = activityComment(school.lessons[file.lessonOfActivity[size_t(id - 1)]].id);
            if (said != wanted)
                notOfThisDocument(QStringLiteral("la actividad %1 es «%2» en FET y «%3» en el documento").arg(id).arg(said, wanted));
        }
    }

    const XmlDocument result = XmlDocument::load(files.activities);
    // Any other root means the file is not fet-cl's activities timetable, whatever its name says.
    if (result.root().name() != u"Activities_Timetable")
        throw RunError(QStringLiteral("%1 no es un archivo de actividades de FET (su elemento raíz es %2)")
                           .arg(native(files.activities), result.root().name()));
    const XmlNodeList& activities = result.select(QStringLiteral("/Activities_Timetable/Activity"));
    if (qsizetype(activities.size()) != expected)
        notOfThisDocument(QStringLiteral("la solución tiene %1 actividades y el documento da %2").arg(activities.size()).arg(expected));

    Solution solution;
    solution.lessonsChecked = !files.data.isEmpty();
    solution.hours.resize(size_t(expected));
    std::map<std::pair<int, QString>, qint64> busy; // (period, teacher or group) -> activity
    // The count equals expected, and every id is in range and unseen, so each activity is met
    // exactly once and no entry of hours is left without its lesson.
    std::vector<bool> seen(size_t(expected), false);
    for (const XmlNode& a : activities) {
        bool ok = false;
        const QString idText = a.firstChild("Id").text().trimmed();
        const qint64 id = idText.toLongLong(&ok);
        if (!ok || id < 1 || id > expected || seen[size_t(id - 1)])
            notOfThisDocument(QStringLiteral("actividad «%1» desconocida o repetida").arg(idText));
        seen[size_t(id - 1)] = true;
        tables::SolvedHour& hour = solution.hours[size_t(id - 1)];
        hour.lesson = file.lessonOfActivity[size_t(id - 1)];
        const QString day = a.firstChild("Day").text().trimmed(), time = a.firstChild("Hour").text().trimmed();
        // An activity with no day or hour, as in a -highest timetable, counts as unplaced and gets
        // no period or room here.
        if (day.isEmpty() || time.isEmpty()) {
            ++solution.unplaced;
            continue;
        }
        const auto slot = grid.slotNamed(day, time);
        // A day and hour pair the grid does not know, or a known slot that is no period, means the
        // solution used a grid this document does not have.
        if (!slot || grid.periodAt(slot->first, slot->second) < 0)
            notOfThisDocument(QStringLiteral("la actividad %1 está el «%2» a la hora «%3», que el documento no tiene")
                                  .arg(id)
                                  .arg(day, time));
        const auto [d, h] = *slot;
        const tables::LessonRow& lesson = school.lessons[size_t(hour.lesson)];
        // A group without a frame skips this check.
        const QString frame = school.frameOfGroup.value(lesson.group);
        if (!frame.isEmpty() && grid.frameAt(d, h) != frame)
            notOfThisDocument(QStringLiteral("la actividad %1 (sesión %2, grupo %3) está el «%4» a la hora «%5», que es "
                                             "de otro marco horario que el de su grupo")
                                  .arg(id)
                                  .arg(lesson.id)
                                  .arg(lesson.group, day, time));
        hour.period = grid.periodAt(d, h);
        // A room name missing from roomCodeOfName gives an empty code.
        hour.room = file.roomCodeOfName.value(a.firstChild("Room").text().trimmed());
        // FET never puts a teacher or a group in two places at once with its own data; when it
        // seems to here, its activities are not the lessons they are taken for.
        for (const QString& who : {QStringLiteral("profesor ") + lesson.teacher, QStringLiteral("grupo ") + lesson.group}) {
            // An empty teacher or group leaves only the prefix with its trailing space, and is not
            // checked.
            if (who.endsWith(u' '))
                continue;
            // The first activity to take a (period, who) pair is remembered, so a second one can
            // be reported together with it by both ids.
            const auto [at, fresh] = busy.try_emplace(std::make_pair(hour.period, who), id);
            if (!fresh)
                notOfThisDocument(QStringLiteral("las actividades %1 y %2 ponen al %3 dos veces el «%4» a la hora «%5»")
                                      .arg(at->second)
                                      .arg(id)
                                      .arg(who, day, time));
        }
    }
    return solution;
}

} // namespace quintaro::fet
