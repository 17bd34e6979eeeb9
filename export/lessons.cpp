#include "export/document_nodes.h"
#include "export/steps.h"
#include "tables/table_schemas.h"

#include "platform/byte_append.h"
#include "platform/error.h"

#include <QRegularExpression>

namespace quintaro {

namespace {
const tables::Asigt kTable;

// Weekly hours split into lessons: n ones, or beyond 13 the digits of n - 13 and thirteen ones.
void splitString(int n, QByteArray& out)
{
    out.resize(0);
    if (n > 13)
        out.append(QByteArray::number(n - 13)).append(13, '1');
    else if (n > 0)
        out.fill('1', n);
}

// The lesson's first attribute as a 32-bit integer.
int sessionId(QByteArrayView value, size_t position)
{
    const QByteArrayView t = trimmedBytes(value);
    if (const std::optional<int> id = text::parseInt(t))
        return *id;
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    const QString where = QStringLiteral("La sesión n.º %1 de %2: su identificador (el primer atributo), '%3',")
                              .arg(position + 1)
                              .arg(QLatin1StringView(paths::kSesiones), QString::fromUtf8(value));
    if (digits.match(QString::fromUtf8(t)).hasMatch())
        throw RunError(where + QStringLiteral(" no cabe en un entero de 32 bits"));
    throw RunError(where + QStringLiteral(" no es un número entero"));
}

// A lookup table of an earlier step with one index, searched by document text (UTF-8). When the
// table has no row for a text, the rows the same text gave in its own step stand in for it (a
// name cut to its field, a code shortened or counted to stay unique).
//
// The tables do not change while the lessons are made, and a district's lessons name the same
// few thousand subjects, teachers and groups again and again. So each text is looked up once:
// the fields a lesson copies from its row are kept, as the table stores them, in one small buffer
// that stays in the processor's cache where the tables' rows would not.
template <typename Value> class Lookup {
public:
    Lookup(DbfTable& table, const QString& field, const QHash<QString, Value>& produced, std::vector<int> copied)
        : m_table(table), m_index(table.lookupOn(field)), m_produced(produced), m_copied(std::move(copied))
    {
    }
    // The first row (in stored order) that holds the text, as a handle to its copied fields; -1
    // when no row holds it.
    qint64 find(QByteArrayView text)
    {
        if (const qint64 seen = m_seen.find(text); seen >= 0)
            return m_inTable[size_t(seen)] ? seen : -1;
        const qint64 entry = qint64(m_inTable.size());
        m_seen.insert(text, entry);
        const bool inTable = m_table.storedForm(text, m_key) && m_table.locateStored(m_index, m_key);
        m_inTable.push_back(inTable);
        for (int field : m_copied) {
            if (inTable)
                appendBytes(m_bytes, m_table.stored(field));
            m_ends.push_back(quint32(m_bytes.size()));
        }
        return inTable ? entry : -1;
    }
    // Field k (in the order given when made) of a row find() gave.
    QByteArrayView field(qint64 found, int k) const
    {
        const size_t at = size_t(found) * m_copied.size() + size_t(k);
        const quint32 begin = at == 0 ? 0 : m_ends[at - 1];
        return QByteArrayView(m_bytes.constData() + begin, qsizetype(m_ends[at] - begin));
    }
    std::optional<Value> produced(QByteArrayView text) const
    {
        const auto it = m_produced.constFind(QString::fromUtf8(text));
        return it == m_produced.cend() ? std::nullopt : std::optional<Value>(*it);
    }

private:
    DbfTable& m_table;
    const int m_index;
    const QHash<QString, Value>& m_produced;
    const std::vector<int> m_copied; // the fields kept of each row found
    ByteKeys m_seen; // text -> its place in m_inTable
    std::vector<bool> m_inTable;
    QByteArray m_bytes; // the copied fields of every text, one after another
    std::vector<quint32> m_ends; // where each copied field ends in m_bytes
    QByteArray m_key; // reused
};

// What one lesson's row is made of, once its children are found in the tables: each is either
// a row of the lookup table (its copied fields) or what its own step produced for the text.
struct LessonParts {
    std::optional<QString> subjectProduced, teacherProduced;
    std::optional<GroupRow> groupProduced;
    qint64 subject = -1, teacher = -1, group = -1, task = -1; // what find() gave each lookup
    int weekly = 0;
    int id = 0;
};

// The lessons step: the lookup tables of the earlier steps opened for exclusive use in this order
// (GRUPOST, PROFT, ASIGNOMT; members close in the reverse order however the step ends), and each
// path's list of the lessons' children selected once for the whole loop.
class LessonStep {
public:
    LessonStep(const ExportDocument& doc, TableOutput& out, const LessonSources& sources)
        : m_out(out), m_report(out.report()), m_sources(sources), m_asigt(recreated(out)),
          m_lessons(doc.select(paths::kSesiones)),
          m_materias(doc.capture(), {paths::kSesiones, paths::kSesionMateria}),
          m_profesores(doc.capture(), {paths::kSesiones, paths::kSesionProfesor}),
          m_grupos(doc.capture(), {paths::kSesiones, paths::kSesionGrupo}), m_tareas(doc.capture(), {paths::kSesiones, paths::kSesionTarea}),
          m_horas(doc.capture(), {paths::kSesiones, paths::kSesionDistribucion, paths::kSesionDistribucionVariable,
                        paths::kSesionHoras})
    {
    }

    void run()
    {
        LessonParts parts;
        m_asigt->reserveRows(qint64(m_lessons.size()));
        for (size_t i = 0; i < m_lessons.size(); ++i) {
            parts = {};
            // A lesson whose data would stop the run: in a check, noted and left out.
            try {
                if (!find(i, parts))
                    continue;
            } catch (const RunError& e) {
                m_report.stopOrNote(e, sesion(i));
                continue;
            }
            append(parts);
        }
        m_out.close(*m_asigt);
    }

private:
    static std::unique_ptr<DbfTable> recreated(TableOutput& out)
    {
        out.recreate(kTable);
        return out.open(kTable.name());
    }
    // The lesson's identifier as text, only for what the report tells.
    QString sesion(size_t i) const
    {
        return QString::fromUtf8(m_lessons.attributeValue(i, 0).value_or(QByteArrayView()));
    }
    void noteMissing(size_t i, Finding::Kind kind, QByteArrayView text, const QString& detail)
    {
        if (!text.isEmpty())
            m_report.note(kind, sesion(i), QString::fromUtf8(text), detail);
    }
    QByteArrayView own(const OwnChildren& children, size_t i)
    {
        // One child, the common case: no text is made for a report that has nothing to say.
        if (children.count(i) == 1)
            return children.text(i);
        return ownChild(children, i, m_report, QStringLiteral("sesión %1").arg(sesion(i)), sesion(i));
    }
    // Finds lesson i's subject, teacher, group, hours and task; false (noted) when its subject is
    // in no table, and the lesson gets no row.
    bool find(size_t i, LessonParts& parts);
    void append(const LessonParts& parts);

    TableOutput& m_out;
    ExportReport& m_report;
    const LessonSources& m_sources;
    const std::unique_ptr<DbfTable> m_asigt; // ASIGT first, then the lookups
    const std::unique_ptr<DbfTable> m_groups = m_out.openLookup(QStringLiteral("GRUPOST"));
    const std::unique_ptr<DbfTable> m_teachers = m_out.openLookup(QStringLiteral("PROFT"));
    const std::unique_ptr<DbfTable> m_subjects = m_out.openLookup(QStringLiteral("ASIGNOMT"));
    const int m_cod = m_subjects->fieldIndex(QStringLiteral("COD"));
    // Each lookup keeps the fields the lesson copies: a subject's or task's COD, a teacher's
    // ABREV, a group's ABREV, NIVEL, CURSO and GRUPO.
    Lookup<QString> m_bySubjectName{*m_subjects, QStringLiteral("NOMBRE"), m_sources.subjects, {m_cod}};
    Lookup<QString> m_byTeacherCode{*m_teachers, QStringLiteral("ABREV"), m_sources.teachers,
                                    {m_teachers->fieldIndex(QStringLiteral("ABREV"))}};
    Lookup<GroupRow> m_byGroupName{*m_groups, QStringLiteral("DESCRIP"), m_sources.groups,
                                   {m_groups->fieldIndex(QStringLiteral("ABREV")),
                                    m_groups->fieldIndex(QStringLiteral("NIVEL")),
                                    m_groups->fieldIndex(QStringLiteral("CURSO")),
                                    m_groups->fieldIndex(QStringLiteral("GRUPO"))}};
    Lookup<QString> m_byTaskCode{*m_subjects, QStringLiteral("COD"), kExactOnly, {m_cod}}; // a task by its code only
    const CapturedList& m_lessons;
    const OwnChildren m_materias, m_profesores, m_grupos, m_tareas, m_horas;
    QByteArray m_split; // reused row after row

    static inline const CodeOfText kExactOnly;
};

bool LessonStep::find(size_t i, LessonParts& parts)
{
    const QByteArrayView subject = own(m_materias, i);
    parts.subject = m_bySubjectName.find(subject);
    if (parts.subject < 0 && !(parts.subjectProduced = m_bySubjectName.produced(subject))) {
        m_report.note(Finding::SubjectMissing, sesion(i), QString::fromUtf8(subject), QStringLiteral("sin fila en ASIGT"));
        return false;
    }

    const QByteArrayView teacher = own(m_profesores, i);
    parts.teacher = m_byTeacherCode.find(teacher);
    parts.teacherProduced = parts.teacher >= 0 ? std::nullopt : m_byTeacherCode.produced(teacher);
    if (parts.teacher < 0 && !parts.teacherProduced)
        noteMissing(i, Finding::TeacherMissing, teacher, QStringLiteral("CPROF vacío"));

    const QByteArrayView group = own(m_grupos, i);
    parts.group = m_byGroupName.find(group);
    parts.groupProduced = parts.group >= 0 ? std::nullopt : m_byGroupName.produced(group);
    if (parts.group < 0 && !parts.groupProduced) {
        const bool otherFrame = m_sources.groupsOfOtherFrames.contains(QString::fromUtf8(group));
        noteMissing(i, otherFrame ? Finding::GroupOfOtherFrame : Finding::GroupMissing, group,
                    QStringLiteral("CGRUP vacío"));
    }

    QByteArrayView hours = own(m_horas, i);
    if (hours.isEmpty()) {
        hours = "1";
        m_report.note(Finding::HoursTakenAsOne, sesion(i), QString::fromUtf8(subject), QStringLiteral("numSesiones vacío"));
    }
    const std::optional<int> weekly = text::parseInt(hours);
    if (!weekly)
        notWholeNumber(QString::fromUtf8(hours), QStringLiteral("La sesión %1 (posición %2)").arg(sesion(i)).arg(i + 1),
                       QStringLiteral("numSesiones"));
    parts.weekly = *weekly;
    if (parts.weekly <= 0)
        m_report.note(Finding::HoursNotPositive, sesion(i), QString::number(parts.weekly),
                      QStringLiteral("ninguna hora que colocar"));

    const QByteArrayView task = own(m_tareas, i);
    parts.task = m_byTaskCode.find(task);
    if (parts.task < 0)
        noteMissing(i, Finding::TaskMissing, task, QStringLiteral("CTAREA vacío"));

    const auto first = m_lessons.attributeValue(i, 0);
    if (!first)
        throw RunError(QStringLiteral("La sesión n.º %1 (%2) no tiene atributos; el primero es su identificador")
                           .arg(i + 1)
                           .arg(QLatin1StringView(paths::kSesiones)));
    parts.id = sessionId(*first, i);
    return true;
}

// What a lookup found is copied as the table stores it.
void LessonStep::append(const LessonParts& parts)
{
    DbfTable& asigt = *m_asigt;
    asigt.append();
    if (parts.subject >= 0)
        asigt.setStored(kTable.CASIG, m_bySubjectName.field(parts.subject, 0));
    else
        asigt.setText(kTable.CASIG, parts.subjectProduced.value_or(QString()));
    if (parts.teacher >= 0)
        asigt.setStored(kTable.CPROF, m_byTeacherCode.field(parts.teacher, 0));
    else
        asigt.setText(kTable.CPROF, parts.teacherProduced.value_or(QString()));
    if (parts.group >= 0) {
        asigt.setStored(kTable.CGRUP, m_byGroupName.field(parts.group, 0));
        asigt.setStored(kTable.NIVEL, m_byGroupName.field(parts.group, 1));
        asigt.setStored(kTable.CURSO, m_byGroupName.field(parts.group, 2));
        asigt.setStored(kTable.GRUPO, m_byGroupName.field(parts.group, 3));
    } else {
        const GroupRow row = parts.groupProduced.value_or(GroupRow{});
        asigt.setText(kTable.CGRUP, row.abrev);
        asigt.setText(kTable.NIVEL, row.nivel);
        asigt.setText(kTable.CURSO, row.curso);
        asigt.setText(kTable.GRUPO, row.grupo);
    }
    asigt.setFloat(kTable.HORAS, parts.weekly);
    splitString(parts.weekly, m_split);
    asigt.setStored(kTable.SESIONES, m_split);
    asigt.setStored(kTable.CTAREA, parts.task >= 0 ? m_byTaskCode.field(parts.task, 0) : QByteArrayView());
    asigt.setInteger(kTable.ES_SESION, parts.id);
    asigt.post();
}
} // namespace

// One row per lesson whose subject is found in ASIGNOMT; teacher, group and task are looked up
// in the tables of the earlier steps (indexed, on the bytes the tables store).
void ExportarSesiones(const ExportDocument& doc, TableOutput& out, const LessonSources& sources)
{
    LessonStep(doc, out, sources).run();
}

} // namespace quintaro
