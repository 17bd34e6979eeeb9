#pragma once

#include "tables/school_tables.h"

#include <QSet>
#include <QStringList>

// A period's Tipo is free text ("Lectiva", "Lectivo", "Clase", "Recreo", "RECREO 2"…). This is the
// one rule that says which periods are teaching time, for the FET file, the Velmora stand-in, the
// checks and the timetable.
namespace quintaro::tables {

class PeriodKinds {
public:
    // `schoolBreaks`: the texts a school uses for its own breaks (--no-lectivos), taken as breaks
    // beside the usual words.
    explicit PeriodKinds(const QStringList& schoolBreaks);
    PeriodKinds() : PeriodKinds(QStringList()) { }

    // Compared without case or accents: a break when the Tipo has a word of kBreakWords, starts
    // with "no lectiv", or is one of the school's break texts; teaching otherwise (empty included).
    bool isBreak(const QString& kind) const;
    bool isTeaching(const QString& kind) const { return !isBreak(kind); }

    // Whether Quintaro knows what the Tipo means: empty, a teaching word ("Lectiva", "Clase"), a
    // break, or one of the school's break texts. An unknown Tipo is taken as teaching, and said.
    bool isKnown(const QString& kind) const;

    // The usual words for a break, as compared (lower case, no accents).
    static const QStringList& breakWords();

    // Which break a text speaks of, by its words: the playground's (recreo, patio, descanso,
    // pausa…) or a meal's (comida, comedor, almuerzo); None for anything else. A task whose name
    // speaks of one goes in the non-teaching periods of that kind.
    enum class Break { None, Playground, Meal };
    static Break breakOf(const QString& text);

private:
    QSet<QString> m_schoolBreaks;
};

// Lower case without accents or surrounding spaces: how kinds are compared.
QString foldedKind(const QString& kind);

// How each Tipo value of `periods` was taken, one line each in the order first met:
// "'Recreo': no lectivo, 10 tramos".
QStringList kindsTaken(const std::vector<PeriodRow>& periods, const PeriodKinds& kinds);

// One Spanish sentence per Tipo of `periods` Quintaro does not know, saying how it was taken and
// how to change it.
QStringList unknownKinds(const std::vector<PeriodRow>& periods, const PeriodKinds& kinds);

// The groups that cannot be timetabled as they stand: one with no teaching period in its frame,
// or with more weekly hours than its frame has teaching periods. One Spanish sentence each, naming
// the group, its hours and its periods.
QStringList groupsOverTheirPeriods(const SchoolTables& school, const PeriodKinds& kinds);

} // namespace quintaro::tables
