/*
 * Turns FET's English messages on refusing a file into Spanish sentences. A message saying that a
 * teacher or group has more hours than slots, in one of four wordings FET uses, becomes one
 * sentence with the person's name and FET's figures, said once per person. Any other message is
 * quoted whole, followed by the lessons behind the activity ids it mentions. Which of the two
 * kinds appeared decides whether easing the rules may help.
 */
#include "fet/fet_refusal.h"

#include "fet/option_blocks.h"

#include <QRegularExpression>

#include <algorithm>

namespace quintaro::fet {

namespace {
QString nameOf(const std::vector<tables::NamedRow>& rows, const QString& code)
{
    // A code with no row, or with a blank name, is shown as the code itself.
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const tables::NamedRow& r) { return r.code == code; });
    return it == rows.end() || it->name.trimmed().isEmpty() ? code : it->name.trimmed();
}

// "Ana Ruiz (ANA)" for a teacher of the file; the group's whole name for a students set.
QString who(const QString& kind, const QString& fetName, const FetFile& file, const tables::SchoolTables& school)
{
    if (kind == QLatin1StringView("teacher")) {
        // A FET name missing from the file's map is taken as its own code.
        const QString code = file.teacherCodeOfName.value(fetName, fetName);
        return QStringLiteral("el profesor %1 (%2)").arg(nameOf(school.teachers, code), fetName);
    }
    // Subgroups and students sets are both called groups, by the FET name as the message wrote it.
    return QStringLiteral("el grupo %1").arg(fetName);
}

// FET's activity ids in `text` as the lessons they are hours of.
QString lessonsNamed(const QString& text, const FetFile& file, const tables::SchoolTables& school,
                     const OriginalNames& names)
{
    // Matches "id 12", "Id=12" or "ids: 12"; only the number right after the word is captured.
    static const QRegularExpression ids(QStringLiteral("\\b(?:id|ids|Id)\\s*[=:]?\\s*(\\d+)"));
    QStringList lessons;
    for (auto it = ids.globalMatch(text); it.hasNext();) {
        const qint64 id = it.next().captured(1).toLongLong();
        // Activity ids start at 1, so id 5 reads lessonOfActivity[4]; ids outside the file are
        // skipped, and a lesson named twice is listed once.
        if (id >= 1 && id <= qint64(file.lessonOfActivity.size()))
            if (const QString lesson = lessonByName(school, names, file.lessonOfActivity[size_t(id - 1)]);
                !lessons.contains(lesson))
                lessons << lesson;
    }
    return lessons.join(QStringLiteral("; "));
}
} // namespace

Refusal refusalInSpanish(const QStringList& fetMessages, const FetFile& file, const tables::SchoolTables& school,
                         const OriginalNames& names)
{
    // Group 1 is the kind FET names, group 2 the person's FET name up to ", because".
    static const QRegularExpression forWhom(QStringLiteral("Cannot optimize for (teacher|subgroup|students set) (.+?), because"));
    static const QRegularExpression freeSlots(
        QStringLiteral("number of hours for \\w+ is (\\d+) and you have only (\\d+) free slots"));
    static const QRegularExpression week(
        QStringLiteral("number of hours for \\w+ is (\\d+) and you have only (\\d+) days x (\\d+) hours"));
    static const QRegularExpression maxDays(QStringLiteral(
        "number of hours for \\w+ is (\\d+) and you have only (\\d+) allowed days from constraint \\w+ max days per "
        "week x (\\d+) hours"));
    static const QRegularExpression available(
        QStringLiteral("total hours for this \\w+ is (\\d+) and the number of available slots is.*?(\\d+)\\.?\\s*$"));
    // FET's days, as the person reads them when each frame has days of its own.
    const QString fetDays = file.framesSplit ? QStringLiteral(" (en FET, cada marco de cada día cuenta como un día)") : QString();
    Refusal refusal;
    // Starts true only when there are messages, so an empty list leaves easing possible.
    bool countedOnly = !fetMessages.isEmpty();
    QStringList told; // FET may say one person's figures twice, counted two ways: the first is told
    for (const QString& message : fetMessages) {
        // Skipped messages leave countedOnly as it is.
        if (message.contains(QStringLiteral("Cannot precompute")))
            continue;
        const auto whom = forWhom.match(message);
        QString sentence;
        if (whom.hasMatch()) {
            // A later count for a person already told is dropped outright and does not clear
            // countedOnly.
            if (told.contains(whom.captured(2)))
                continue;
            const QString person = who(whom.captured(1), whom.captured(2), file, school);
            // The four wordings are tried in order and the first match wins: "number of hours for
            // teacher is 30 and you have only 25 free slots" tells 30 horas and 25 tramos.
            if (const auto m = freeSlots.match(message); m.hasMatch())
                sentence = QStringLiteral("%1 tiene %2 horas y solo %3 tramos en que puede darlas: las reglas de FET "
                                          "que le quitan horas (no disponible) y los descansos le dejan esos")
                               .arg(person, m.captured(1), m.captured(2));
            else if (const auto m = week.match(message); m.hasMatch())
                sentence = QStringLiteral("%1 tiene %2 horas y la semana solo %3 días de %4 tramos%5")
                               .arg(person, m.captured(1), m.captured(2), m.captured(3), fetDays);
            else if (const auto m = maxDays.match(message); m.hasMatch())
                sentence = QStringLiteral("%1 tiene %2 horas y sus reglas de FET le dejan venir %3 como mucho, de %4 "
                                          "tramos cada uno%5")
                               .arg(person, m.captured(1),
                                    m.captured(2) == u"1" ? QStringLiteral("1 día") : m.captured(2) + QStringLiteral(" días"),
                                    m.captured(3), fetDays);
            else if (const auto m = available.match(message); m.hasMatch())
                sentence = QStringLiteral("%1 tiene %2 horas y solo %3 tramos disponibles, contando sus reglas de FET "
                                          "(días como mucho, horas no disponible) y los descansos")
                               .arg(person, m.captured(1), m.captured(2));
            if (!sentence.isEmpty()) {
                // The sentence begins with the lowercase "el" that who gives.
                sentence[0] = sentence[0].toUpper();
                // A person is recorded only when a sentence came of the message, so an
                // unrecognised message about them is still quoted.
                told << whom.captured(2);
            }
        }
        if (sentence.isEmpty()) {
            // A message that is not a count may come from the rules Quintaro writes, so easing
            // stays possible.
            countedOnly = false;
            const QString lessons = lessonsNamed(message, file, school, names);
            sentence = QStringLiteral("FET no acepta estos datos y lo dice en inglés: «%1»").arg(message);
            if (!lessons.isEmpty())
                sentence += QStringLiteral(". Las sesiones que nombra: %1").arg(lessons);
        }
        if (!refusal.said.contains(sentence))
            refusal.said << sentence;
    }
    // This is false only when there were messages and none was quoted, which also holds for a list
    // made only of "Cannot precompute" lines.
    refusal.easingMayHelp = !countedOnly;
    return refusal;
}

} // namespace quintaro::fet
