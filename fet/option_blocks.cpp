/*
 * Finds option blocks: for each whole group split into two or more option groups, sets of lessons,
 * one from each option, that can go at the same hour. Lessons are paired by their position among
 * each option's lessons with hours. When a pair's teachers overlap, a later lesson of the same
 * option is swapped in; if none fits, the pair is reported in Spanish in notBlocked. teachersOf
 * and sharedTeacher add the extra teachers of shared lessons from OriginalNames, and lessonByName
 * names a lesson for those messages.
 */
#include "fet/option_blocks.h"

#include "tables/option_groups.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace quintaro::fet {

namespace {
// Falls back to the code itself when no row has it or its name is blank.
QString nameOf(const std::vector<tables::NamedRow>& rows, const QString& code)
{
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const tables::NamedRow& r) { return r.code == code; });
    return it == rows.end() || it->name.trimmed().isEmpty() ? code : it->name.trimmed();
}

// The lesson's own teacher comes first, then those of its shared lesson, in that order and without
// blanks or repeats.
QStringList teachersOf(const tables::SchoolTables& school, const OriginalNames& names, size_t lesson)
{
    const tables::LessonRow& l = school.lessons[lesson];
    QStringList teachers;
    for (const QString& t : QStringList{l.teacher} + names.sharedLessons.value(l.id).teachers)
        if (!t.isEmpty() && !teachers.contains(t))
            teachers << t;
    return teachers;
}

// The first teacher `lesson` shares with the lessons already in `block`, or empty.
QString sharedTeacher(const tables::SchoolTables& school, const OriginalNames& names, const std::vector<size_t>& block,
                      size_t lesson)
{
    const QStringList mine = teachersOf(school, names, lesson);
    for (size_t other : block)
        for (const QString& t : teachersOf(school, names, other))
            if (mine.contains(t))
                return t;
    return {};
}
} // namespace

// Gives «sesión N (subject, group, teachers…)» with names in place of codes; a lesson with no
// group leaves the group out.
QString lessonByName(const tables::SchoolTables& school, const OriginalNames& names, size_t lesson)
{
    const tables::LessonRow& l = school.lessons[lesson];
    QStringList parts{nameOf(school.subjects, l.subject)};
    if (!l.group.isEmpty()) {
        const auto g = std::find_if(school.groups.begin(), school.groups.end(),
                                    [&](const tables::GroupRow& r) { return r.code == l.group; });
        parts << (g == school.groups.end() || g->name.trimmed().isEmpty() ? l.group : g->name.trimmed());
    }
    for (const QString& t : teachersOf(school, names, lesson))
        parts << nameOf(school.teachers, t);
    return QStringLiteral("sesión %1 (%2)").arg(l.id).arg(parts.join(QStringLiteral(", ")));
}

OptionBlocks optionBlocks(const tables::SchoolTables& school, const OriginalNames& names)
{
    // Maps each option group's code to its whole group; a group absent from it is no option and
    // takes no part.
    const QHash<QString, QString> wholeOf = tables::wholeGroupOfOption(school.groups);
    std::map<QString, std::vector<QString>> optionsOf; // whole group -> options, in the groups' order
    for (const tables::GroupRow& g : school.groups)
        if (wholeOf.contains(g.code))
            optionsOf[wholeOf.value(g.code)].push_back(g.code);
    // Lessons with no hours are left out, so they take no position in the pairing.
    QHash<QString, std::vector<size_t>> lessonsOf; // group -> its lessons with hours
    for (size_t l = 0; l < school.lessons.size(); ++l)
        if (school.lessons[l].hours > 0)
            lessonsOf[school.lessons[l].group].push_back(l);
    OptionBlocks found;
    for (const auto& [whole, options] : optionsOf) {
        // A whole group with a single option has nothing to put beside it.
        if (options.size() < 2)
            continue;
        std::vector<std::vector<size_t>> order;
        for (const QString& option : options)
            order.push_back(lessonsOf.value(option));
        // Position k of every option forms one candidate block. The loop ends as soon as one
        // option has no k-th lesson, so the extra lessons of longer options go into no block.
        for (size_t k = 0;; ++k) {
            if (std::any_of(order.begin(), order.end(), [&](const auto& lessons) { return lessons.size() <= k; }))
                break;
            const qint64 hours = school.lessons[order.front()[k]].hours;
            // The k-th lessons must all last as many hours as the first option's. Otherwise this
            // position gives no block, and nothing is reported.
            if (std::any_of(order.begin(), order.end(), [&](const auto& lessons) { return school.lessons[lessons[k]].hours != hours; }))
                continue;
            std::vector<size_t> block{order.front()[k]};
            QString clash; // the teacher that keeps this block from going at one time
            size_t clashing = 0;
            // Stops at the first option whose lesson can only clash.
            for (size_t o = 1; o < order.size() && clash.isEmpty(); ++o) {
                auto& lessons = order[o];
                if (sharedTeacher(school, names, block, lessons[k]).isEmpty()) {
                    block.push_back(lessons[k]);
                    continue;
                }
                // A later lesson of this option with the same hours and other teachers goes here
                // instead, and this one takes its place.
                const auto later = std::find_if(lessons.begin() + qsizetype(k) + 1, lessons.end(), [&](size_t l) {
                    return school.lessons[l].hours == hours && sharedTeacher(school, names, block, l).isEmpty();
                });
                if (later == lessons.end()) {
                    clash = sharedTeacher(school, names, block, lessons[k]);
                    clashing = lessons[k];
                    break;
                }
                // The swap changes the option's order for later k, so the displaced lesson is
                // tried again at a later position. With A = [a0, a1] and B = [b0, b1], all of two
                // hours, where b0 shares a0's teacher and b1 does not: b1 moves to position 0,
                // giving {a0, b1}, and b0 is tried beside a1 at k = 1.
                std::iter_swap(lessons.begin() + qsizetype(k), later);
                block.push_back(lessons[k]);
            }
            // The message names the earliest block lesson with the clashing teacher and the lesson
            // that could not be placed beside it.
            if (!clash.isEmpty()) {
                const auto first = std::find_if(block.begin(), block.end(), [&](size_t l) {
                    return teachersOf(school, names, l).contains(clash);
                });
                found.notBlocked << QStringLiteral("%1 y %2 tienen el mismo profesor, %3: no van a la misma hora como "
                                                   "bloque de opciones")
                                        .arg(lessonByName(school, names, *first), lessonByName(school, names, clashing),
                                             nameOf(school.teachers, clash));
                continue;
            }
            // Each block keeps its whole group and its lessons in the options' order.
            found.blocks.push_back({whole, std::move(block)});
        }
    }
    return found;
}

} // namespace quintaro::fet
