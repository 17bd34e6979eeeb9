/*
 * Classifies the free-text Tipo of each timetable period as teaching or break, and reports on the
 * kinds found. Every test goes through foldedKind, and word tests also go through wordsOf, so
 * case, accents and spacing never matter. PeriodKinds adds the school's own break names. The free
 * functions count kinds and check each group's weekly hours against its frame's teaching periods.
 */
#include "tables/period_kinds.h"

#include "tables/option_groups.h"

#include <QHash>
#include <QRegularExpression>

#include <map>

namespace quintaro::tables {

// Trims, case-folds and splits accented letters into a base letter plus marks (form D). It then
// drops the nonspacing marks and collapses inner whitespace, so "  Recreo  Mañana " becomes
// "recreo manana".
QString foldedKind(const QString& kind)
{
    const QString decomposed = kind.trimmed().toCaseFolded().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    return folded.simplified();
}

// Holds the same words as breakOf's playground and meal lists together; isBreak tests against this
// list.
const QStringList& PeriodKinds::breakWords()
{
    static const QStringList words{QStringLiteral("recreo"),   QStringLiteral("descanso"), QStringLiteral("patio"),
                                   QStringLiteral("comida"),   QStringLiteral("almuerzo"), QStringLiteral("comedor"),
                                   QStringLiteral("pausa"),    QStringLiteral("receso"),   QStringLiteral("break")};
    return words;
}

namespace {
QStringList wordsOf(const QString& folded)
{
    // Words are runs of letters and digits, so "no-lectivo/patio" gives no, lectivo and patio.
    static const QRegularExpression wordSplit(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return folded.split(wordSplit, Qt::SkipEmptyParts);
}
} // namespace

PeriodKinds::Break PeriodKinds::breakOf(const QString& text)
{
    static const QStringList playground{QStringLiteral("recreo"), QStringLiteral("descanso"), QStringLiteral("patio"),
                                        QStringLiteral("pausa"), QStringLiteral("receso"), QStringLiteral("break")};
    static const QStringList meal{QStringLiteral("comida"), QStringLiteral("almuerzo"), QStringLiteral("comedor")};
    // Words are tested in text order, and the first one found in either list decides. So "comida y
    // recreo" is Meal, while "recreo y comida" is Playground.
    for (const QString& word : wordsOf(foldedKind(text))) {
        if (playground.contains(word))
            return Break::Playground;
        if (meal.contains(word))
            return Break::Meal;
    }
    return Break::None;
}

bool PeriodKinds::isKnown(const QString& kind) const
{
    const QString folded = foldedKind(kind);
    // An empty kind and any break count as known, so "no lectivo" is known through isBreak's
    // prefix test.
    if (folded.isEmpty() || isBreak(kind))
        return true;
    static const QStringList teaching{QStringLiteral("clase"), QStringLiteral("clases"), QStringLiteral("docencia"),
                                      QStringLiteral("docente"), QStringLiteral("ordinaria"), QStringLiteral("ordinario")};
    for (const QString& word : wordsOf(folded))
        if (word.startsWith(QStringLiteral("lectiv")) || teaching.contains(word))
            return true;
    return false;
}

PeriodKinds::PeriodKinds(const QStringList& schoolBreaks)
{
    // School break names are stored folded, so they match kinds that differ only in case, accents
    // or spacing. Blank names are dropped.
    for (const QString& text : schoolBreaks)
        if (const QString folded = foldedKind(text); !folded.isEmpty())
            m_schoolBreaks.insert(folded);
}

bool PeriodKinds::isBreak(const QString& kind) const
{
    const QString folded = foldedKind(kind);
    if (folded.isEmpty())
        return false;
    // A school's name must match the whole folded kind, while a break word needs to match only one
    // word of it.
    if (m_schoolBreaks.contains(folded) || folded.startsWith(QStringLiteral("no lectiv")))
        return true;
    for (const QString& word : wordsOf(folded))
        if (breakWords().contains(word))
            return true;
    return false;
}

QStringList kindsTaken(const std::vector<PeriodRow>& periods, const PeriodKinds& kinds)
{
    QStringList order;
    QHash<QString, int> count;
    // Kinds are grouped by their trimmed text, not their folded text, so "Recreo" and "recreo" are
    // counted apart. Lines come in order of first appearance.
    for (const PeriodRow& p : periods) {
        const QString kind = p.kind.trimmed();
        if (!count.contains(kind))
            order << kind;
        ++count[kind];
    }
    QStringList lines;
    for (const QString& kind : order)
        lines << QStringLiteral("'%1': %2, %3 %4")
                     .arg(kind, kinds.isTeaching(kind) ? QStringLiteral("lectivo") : QStringLiteral("no lectivo"))
                     .arg(count.value(kind))
                     .arg(count.value(kind) == 1 ? QStringLiteral("tramo") : QStringLiteral("tramos"));
    return lines;
}

QStringList unknownKinds(const std::vector<PeriodRow>& periods, const PeriodKinds& kinds)
{
    QStringList order;
    QHash<QString, int> count;
    for (const PeriodRow& p : periods) {
        const QString kind = p.kind.trimmed();
        // Known kinds are skipped before counting, so each unknown kind gets one message with its
        // own count.
        if (kinds.isKnown(kind))
            continue;
        if (!count.contains(kind))
            order << kind;
        ++count[kind];
    }
    QStringList said;
    for (const QString& kind : order)
        said << QStringLiteral("El Tipo de tramo '%1' (%2 %3) no es uno que Quintaro conozca y se toma como lectivo: "
                               "si en esos tramos no hay clase, cambie su Tipo en Escolaria o indíquelo con "
                               "--no-lectivos \"%1\"")
                    .arg(kind)
                    .arg(count.value(kind))
                    .arg(count.value(kind) == 1 ? QStringLiteral("tramo") : QStringLiteral("tramos"));
    return said;
}

QStringList groupsOverTheirPeriods(const SchoolTables& school, const PeriodKinds& kinds)
{
    QHash<QString, qint64> teachingPeriods; // per frame
    for (const PeriodRow& p : school.periods)
        if (kinds.isTeaching(p.kind))
            ++teachingPeriods[p.frame];
    QHash<QString, qint64> ownHours;
    for (const LessonRow& l : school.lessons)
        if (!l.group.isEmpty())
            ownHours[l.group] += l.hours;
    // An option's students also have their whole group's lessons; the whole group's have those of
    // its busiest option, the options of a block going at one time.
    const QHash<QString, QString> wholeOf = wholeGroupOfOption(school.groups);
    QHash<QString, qint64> busiestOption;
    // For each whole group, keeps the largest own-hours total among its options: options with 3
    // and 4 hours give 4.
    for (auto it = wholeOf.cbegin(); it != wholeOf.cend(); ++it)
        busiestOption[it.value()] = std::max(busiestOption.value(it.value()), ownHours.value(it.key()));
    QStringList problems;
    for (const GroupRow& g : school.groups) {
        // Worked example: whole group A has 20 own hours, option F has 3 and option G has 4. A
        // needs 20+4=24 and F needs 3+0+20=23, and each total is compared with the teaching
        // periods of its own frame.
        const qint64 hours = ownHours.value(g.code) + busiestOption.value(g.code)
                           + (wholeOf.contains(g.code) ? ownHours.value(wholeOf.value(g.code)) : 0);
        const qint64 periods = teachingPeriods.value(g.frame);
        const QString name = g.name.isEmpty() ? g.code : g.name;
        // A group whose frame has no teaching period is reported even when it has no lessons, and
        // the hours test is then skipped for it.
        if (periods == 0)
            problems << QStringLiteral("El grupo %1 no tiene ningún tramo lectivo en su marco horario: todos sus tramos "
                                       "son de un Tipo que se toma como descanso. Revise el Tipo de los tramos en "
                                       "Escolaria (o --no-lectivos)")
                            .arg(name);
        else if (hours > periods)
            problems << QStringLiteral("El grupo %1 tiene %2 horas de clase a la semana y su marco horario solo %3 "
                                       "tramos lectivos. Si sus alumnos se reparten entre materias a la misma hora "
                                       "(optativas, desdobles), eso es un bloque de opciones: en Escolaria dé a cada "
                                       "opción un grupo con el nombre del grupo, \"%4\" y la opción (\"%1%4Francés\") "
                                       "y ponga allí sus sesiones; si no, quite horas en Escolaria")
                            .arg(name)
                            .arg(hours)
                            .arg(periods)
                            .arg(kOptionSeparator);
    }
    return problems;
}

} // namespace quintaro::tables
