/*
 * Builds from ASIGT one chain per subject and group, linking its lessons in stored order, then
 * gives each placed slot one lesson from its chain. The choice goes in this order: a lesson of the
 * slot's teacher that still has hours left, or else that teacher's first lesson marked past its
 * hours; if the teacher has none in the chain, any lesson with hours left, or else the chain's
 * first lesson marked past. Chains are complete only once the constructor has read every row, so
 * take comes after construction.
 */
#include "import/lesson_slots.h"

#include "tables/table_schemas.h"

namespace quintaro {

LessonSlots::LessonSlots(DbfTable& asigt, TextNumbers& codes)
{
    static const tables::Asigt A;
    FieldTexts casig(asigt, asigt.fieldIndex(A.nameOf(A.CASIG)), codes);
    FieldTexts cgrup(asigt, asigt.fieldIndex(A.nameOf(A.CGRUP)), codes);
    FieldTexts cprof(asigt, asigt.fieldIndex(A.nameOf(A.CPROF)), codes);
    const int horas = asigt.fieldIndex(A.nameOf(A.HORAS));
    const int esSesion = asigt.fieldIndex(A.nameOf(A.ES_SESION));
    const int ctarea = asigt.fieldIndex(A.nameOf(A.CTAREA));
    m_lessons.reserve(size_t(asigt.storedRowCount()));
    m_chainOf.reserve(asigt.storedRowCount());
    for (asigt.first(); !asigt.eof(); asigt.next()) {
        const int index = int(m_lessons.size());
        m_lessons.push_back({cprof.current(), asigt.text(esSesion), asigt.whole(horas), 0, !asigt.text(ctarea).isEmpty()});
        const quint64 key = keyOf(casig.current(), cgrup.current());
        auto chain = m_chainOf.find(key);
        if (chain == m_chainOf.end()) {
            // A new chain starts with this lesson as both first and last; the pair in m_chainOf is
            // (first, last).
            m_chainOf.insert(key, {index, index});
        } else {
            // Linking at the tail keeps each chain in ASIGT order, so take's walks see candidates
            // in stored order; e.g. rows 2, 5 and 9 of one subject and group leave first 2, last 9
            // and the links 2→5→9.
            m_lessons[size_t(chain->second)].next = index;
            chain->second = index;
        }
    }
}

LessonSlots::Result LessonSlots::take(int subject, int group, int teacher)
{
    const auto chain = m_chainOf.constFind(keyOf(subject, group));
    if (chain == m_chainOf.cend())
        return {};
    const int first = chain->first;
    const auto takeOne = [](Lesson& lesson, int index, bool past) {
        ++lesson.taken;
        return Result{index, past, lesson.task};
    };
    // The teacher's own lessons, when there are any; otherwise all of them.
    int firstOfTeacher = -1;
    for (int i = first; i >= 0; i = m_lessons[size_t(i)].next) {
        Lesson& lesson = m_lessons[size_t(i)];
        if (lesson.teacher != teacher)
            continue;
        if (firstOfTeacher < 0)
            firstOfTeacher = i;
        if (lesson.taken < lesson.hours)
            return takeOne(lesson, i, false);
    }
    // When all of this teacher's lessons are full, the slot stays with the teacher's first lesson,
    // marked pastHours, even if lessons of other teachers still have room.
    if (firstOfTeacher >= 0)
        return takeOne(m_lessons[size_t(firstOfTeacher)], firstOfTeacher, true);
    for (int i = first; i >= 0; i = m_lessons[size_t(i)].next)
        if (m_lessons[size_t(i)].taken < m_lessons[size_t(i)].hours)
            return takeOne(m_lessons[size_t(i)], i, false);
    return takeOne(m_lessons[size_t(first)], first, true);
}

} // namespace quintaro
