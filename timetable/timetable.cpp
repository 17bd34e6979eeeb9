#include "timetable/timetable.h"

#include "import/import_run.h"
#include "platform/error.h"
#include "tables/document_paths.h"
#include "tables/weekdays.h"
#include "timetable/grids.h"
#include "timetable/quality.h"
#include "timetable/school_model.h"

#include <QDir>
#include <QFileInfo>

namespace quintaro::timetable {

namespace {
// The school and the newest horario section of the result document at `path`, its hours placed
// in `placed`; what was kept of the document is let go before the grids are made.
std::pair<SchoolModel, std::vector<Slot>> readResultDocument(const QString& path, PlacedTimetable& placed)
{
    // Only what the grids read is kept of the document: no tree.
    const XmlCapture doc = XmlCapture::load(path, schoolModelPaths());
    requireInterchangeRoot(doc.rootName(), path); // the import's own check and words
    std::optional<std::vector<PlacedHour>> hours = readLastScheduleSection(doc);
    if (!hours)
        throw RunError(QStringLiteral("%1 no tiene sección horario: abra el documento resultado "
                                      "(ResultadoZentar…), el que escribe la importación")
                           .arg(QDir::toNativeSeparators(path)));
    SchoolModel model = readSchoolModel(doc, placed);
    std::vector<Slot> slots = readSlots(std::move(*hours), model, placed);
    return {std::move(model), std::move(slots)};
}
} // namespace

Timetable readTimetable(const QString& path)
{
    PlacedTimetable placed;
    auto [model, slots] = readResultDocument(path, placed);
    Timetable table;
    table.document = QFileInfo(path).fileName();
    for (int d = 0; d < model.days; ++d)
        table.days << tables::weekdayName(d);
    table.clashes = placed.clashes();
    table.inBreaks = placed.inBreaks();
    for (const PlacedTimetable::HoursProblem& p : placed.hoursProblems()) {
        const Lesson& l = model.lessons[p.lesson];
        table.hoursProblems.push_back({p.lesson, l.subject, l.group, p.hours, p.placed});
    }
    const SchoolModel& school = model; // a structured binding is not captured by every compiler
    QualityNames names{{}, model.frameOfGroup, model.groupOrder, model.teacherOrder,
                       [&school](const QString& t) { return school.teacherLabel(t); }};
    for (auto it = model.lessons.cbegin(); it != model.lessons.cend(); ++it)
        names.subjectOfLesson.insert(it.key(), it->subject);
    table.quality = measureQuality(placed, names);
    GridMaker::list(table, std::move(model), std::move(slots), std::move(placed));
    return table;
}

void keepOnly(Timetable& timetable, const GridFilter& filter)
{
    if (filter.name.isEmpty())
        return;
    const QString wanted = filter.name.trimmed();
    const auto chosen = [&](const GridList::Head& g) { return g.kind == filter.kind && g.name == wanted; };
    QStringList names;
    bool found = false;
    for (size_t n = 0; n < timetable.grids.size(); ++n)
        if (const GridList::Head& g = timetable.grids.head(n); g.kind == filter.kind) {
            names << g.name;
            found = found || chosen(g);
        }
    if (!found) {
        const char* what = filter.kind == Grid::Kind::Group ? "grupo" : filter.kind == Grid::Kind::Teacher ? "profesor" : "aula";
        throw RunError(QStringLiteral("El horario no tiene %1 «%2»; tiene: %3")
                           .arg(QString::fromLatin1(what), wanted, names.join(QStringLiteral(", "))));
    }
    timetable.grids.keepIf(chosen);
}

} // namespace quintaro::timetable
