#include "export/document_nodes.h"
#include "export/steps.h"
#include "tables/table_schemas.h"

namespace quintaro {

namespace {
const tables::Proft kTable;

// Every lesson that names a short name shared by several teachers goes to the first of them: told
// with both teachers' full names, how many lessons that is, and what to change.
void noteSharedNames(const ExportDocument& doc, ExportReport& report, const QMap<QString, QStringList>& sharing)
{
    QHash<QString, int> lessonsOf;
    for (auto it = sharing.cbegin(); it != sharing.cend(); ++it)
        if (it.value().size() > 1)
            lessonsOf.insert(it.key(), 0);
    if (lessonsOf.isEmpty())
        return;
    const CapturedList& named = doc.select(paths::kSesionProfesor);
    for (size_t j = 0; j < named.size(); ++j) {
        const auto found = lessonsOf.find(QString::fromUtf8(trimmedBytes(named.text(j))));
        if (found != lessonsOf.end())
            ++*found;
    }
    for (auto it = sharing.cbegin(); it != sharing.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        const int lessons = lessonsOf.value(it.key());
        report.note(Finding::TeacherNameShared, {}, it.key(),
                    QStringLiteral("'%1' es el nombre corto de %2 profesores: %3; %4 que nombran a '%1' van a %5. "
                                   "Dé a cada profesor un nombre corto distinto en Escolaria y exporte de nuevo")
                        .arg(it.key())
                        .arg(it.value().size())
                        .arg(it.value().join(QStringLiteral(", ")))
                        .arg(lessons == 1 ? QStringLiteral("la sesión") : QStringLiteral("las %1 sesiones").arg(lessons))
                        .arg(it.value().front()));
    }
}
} // namespace

// Every teacher gives one row, from its own nombre and nombreCompleto; the code is the whole
// trimmed name, made unique and then limited in length.
CodeOfText ExportarProfesores(const ExportDocument& doc, TableOutput& out)
{
    const OwnChildren nombre(doc.capture(), {paths::kProfesores, paths::kProfesorNombre});
    const OwnChildren nombreCompleto(doc.capture(), {paths::kProfesores, paths::kProfesorNombreCompleto});
    // The teacher as a report names it, made only when there is something to tell.
    const auto own = [&](const OwnChildren& children, size_t i) {
        if (children.count(i) == 1)
            return children.text(i);
        const QString owner = nombre.count(i) > 0
            ? QStringLiteral("profesor '%1'").arg(QString::fromUtf8(nombre.text(i)))
            : QStringLiteral("profesor n.º %1").arg(i + 1);
        return ownChild(children, i, out.report(), owner);
    };

    out.recreate(kTable);
    UsedCodes used;
    CodeOfText produced;
    // Each teacher's nombre, full name and code; a nombre met twice is shared.
    struct Teacher {
        QString name, fullName, code;
    };
    std::vector<Teacher> teachers;
    QSet<QString> shared;
    const size_t count = doc.select(paths::kProfesores).size();
    teachers.reserve(count);
    auto proft = out.open(kTable.name());
    proft->reserveRows(qint64(count));
    for (size_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(own(nombre, i));
        const QString code = used.assign(name);
        noteChangedCode(out.report(), name, name, code, kTable.name() + QStringLiteral(".ABREV"));
        const QString fullName = QString::fromUtf8(own(nombreCompleto, i));
        if (!produced.contains(name))
            produced.insert(name, code);
        else
            shared.insert(name);
        proft->append();
        proft->setText(kTable.ABREV, code);
        proft->setText(kTable.NOMBRE, fullName);
        proft->post();
        teachers.push_back({name, fullName, code});
    }
    out.close(*proft);
    QMap<QString, QStringList> sharing; // nombre -> each teacher of that nombre, with its code
    for (const Teacher& t : teachers)
        if (shared.contains(t.name))
            sharing[t.name] << QStringLiteral("%1 (%2)").arg(
                t.fullName.isEmpty() ? QStringLiteral("sin nombre completo") : t.fullName, t.code);
    noteSharedNames(doc, out.report(), sharing);
    return produced;
}

} // namespace quintaro
