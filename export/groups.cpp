/*
 * Writes the GRUPOST table, with one row for each group of one of the chosen frames. Groups of
 * other frames get no row; their names are collected in ofOtherFrames. Each kept group's code and
 * parts are recorded under its name so later steps can find them. Each group's children are
 * captured once for the whole loop, and each kept group is appended and posted in document order.
 */
#include "export/document_nodes.h"
#include "export/steps.h"
#include "tables/table_schemas.h"

#include "platform/error.h"

namespace quintaro {

namespace {
const tables::Grupost kTable;
} // namespace

// One row per group of a chosen frame. A group's frame is its whole trimmed submarco, compared
// exactly with the chosen identifiers (comparing only its first character would drop every group
// of a frame named '10' and put a group '12' into frame '1'). The code is level, course and unit
// joined, made unique.
ExportedGroups ExportarGrupos(const ExportDocument& doc, TableOutput& out, const ChosenFrames& f)
{
    out.recreate(kTable);
    UsedCodes used;
    const CapturedList& grupos = doc.select(paths::kGrupos);
    // Each OwnChildren gathers one kind of child for every group, indexed by the group's position
    // in grupos.
    const OwnChildren nombre(doc.capture(), {paths::kGrupos, paths::kGrupoNombre});
    const OwnChildren nivel(doc.capture(), {paths::kGrupos, paths::kGrupoNivel});
    const OwnChildren curso(doc.capture(), {paths::kGrupos, paths::kGrupoCurso});
    const OwnChildren unidad(doc.capture(), {paths::kGrupos, paths::kGrupoUnidad});
    ExportedGroups produced;
    auto table = out.open(kTable.name());

    for (size_t i = 0; i < grupos.size(); ++i) {
        // A group is named by its nombre in findings when it has one, otherwise by its 1-based
        // position.
        const QString owner = nombre.count(i) > 0
            ? QStringLiteral("grupo '%1'").arg(QString::fromUtf8(nombre.text(i)))
            : QStringLiteral("grupo n.º %1").arg(i + 1);
        const auto submarco = grupos.attribute(i, "submarco");
        // The frame decides whether a group is exported, so a group without submarco stops the
        // step with a RunError.
        if (!submarco)
            throw RunError(QStringLiteral("El grupo n.º %1 (%2) no tiene atributo submarco")
                               .arg(i + 1)
                               .arg(QLatin1StringView(paths::kGrupos)));
        const QString frame = QString::fromUtf8(trimmedBytes(*submarco));
        // The group matches when it equals either chosen frame identifier.
        if (frame != f.marcoXML1 && frame != f.marcoXML2) {
            produced.ofOtherFrames.insert(QString::fromUtf8(nombre.text(i)));
            continue;
        }
        ExportReport& report = out.report();
        const QString level = QString::fromUtf8(ownChild(nivel, i, report, owner));
        const QString course = QString::fromUtf8(ownChild(curso, i, report, owner));
        const QString unit = QString::fromUtf8(ownChild(unidad, i, report, owner));
        const QString description = QString::fromUtf8(ownChild(nombre, i, report, owner));
        // The code is the joined level, course and unit made unique among the groups seen so far.
        // A change to stay unique or to fit is noted against GRUPOST.ABREV.
        const QString code = used.assign(level + course + unit);
        noteChangedCode(out.report(), level + course + unit, level + course + unit, code,
                        kTable.name() + QStringLiteral(".ABREV"));
        // The first group with a given description is the one recorded. A later group with the
        // same description still gets its own row here.
        if (!produced.rows.contains(description))
            produced.rows.insert(description, {code, level, course, unit});

        table->append();
        table->setText(kTable.ABREV, code);
        table->setText(kTable.TURNO, QString());
        table->setText(kTable.NIVEL, level);
        table->setText(kTable.CURSO, course);
        table->setText(kTable.GRUPO, unit);
        // MARCO stores the chosen frame that matched, not the document's submarco text.
        table->setText(kTable.MARCO, frame == f.marcoXML1 ? f.marco1 : f.marco2);
        table->setText(kTable.DESCRIP, description);
        table->post();
    }
    // The table is closed once, after every group has been posted.
    out.close(*table);
    return produced;
}

} // namespace quintaro
