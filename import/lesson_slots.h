#pragma once

#include "platform/dbf_table.h"
#include "platform/text_numbers.h"

#include <QHash>
#include <QString>

#include <vector>

namespace quintaro {

// Gives each placed slot of SOLUC its own lesson of ASIGT. The candidates are the lessons of the
// slot's subject and group; those of the slot's teacher come first when there are any (Velmora may
// have changed the teacher, so the others stay in play otherwise). Each candidate, in stored
// order, takes as many slots as its weekly hours before the next takes any; once all are full,
// further slots go to the first of them. Subjects, groups and teachers are compared by their
// numbers in `codes`, which SOLUC's rows are read into too.
class LessonSlots {
public:
    LessonSlots(DbfTable& asigt, TextNumbers& codes);

    struct Result {
        int lesson = -1; // the lesson's place in ASIGT; -1 when no lesson has that subject and group
        bool pastHours = false; // every candidate was already full
        bool task = false; // the lesson is a task (CTAREA): a guardia may be in a break, a class not
    };
    Result take(int subject, int group, int teacher);

    // Every lesson, in the order of ASIGT: its ES_SESION as text and its weekly hours.
    int count() const { return int(m_lessons.size()); }
    const QString& sesion(int lesson) const { return m_lessons[size_t(lesson)].sesion; }
    qint64 hours(int lesson) const { return m_lessons[size_t(lesson)].hours; }

private:
    struct Lesson {
        int teacher;
        QString sesion;
        qint64 hours = 0;
        qint64 taken = 0;
        bool task = false;
        int next = -1; // the next lesson of the same subject and group
    };
    static quint64 keyOf(int subject, int group) { return quint64(quint32(subject)) << 32 | quint32(group); }

    // Every lesson in the order of ASIGT; per subject and group, the first and last of its lessons.
    std::vector<Lesson> m_lessons;
    QHash<quint64, std::pair<int, int>> m_chainOf;
};

} // namespace quintaro
