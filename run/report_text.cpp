/*
 * Turns a RunReport into what a person reads. reportGroups gathers the export's findings in the
 * order of kCategories, then the import's sections from importSections, and leaves out any group
 * with nothing in it. reportText, reviewCount and reviewLine each build those groups again, so the
 * window, the command line and the count always agree. reportText puts the working-directory
 * notes, the result document's facts and the tables' row counts before the groups, and lists at
 * most kFindingsShown lines of each. reportCsv writes every finding instead, as UTF-8 with a
 * byte-order mark, each under a fixed category name.
 */
#include "run/report_text.h"

#include "platform/text.h"

#include <QDir>

#include <iterator>
#include <QStringConverter>

namespace quintaro {

namespace {
// One kind of export finding as the report shows it. kCategories holds one of these for each
// Finding::Kind.
struct Category {
    Finding::Kind kind;
    const char* title; // followed by ": <count>"
    const char* what; // names the value in each line, for lessons ("materia")
    bool sentence = false; // each finding's detail is its whole line
};

// In the order a person would look at them: lessons that lost data first.
constexpr Category kCategories[] = {
    {Finding::WouldStop, "Errores que detendrían la exportación (corríjalos en Escolaria)", nullptr, true},
    {Finding::SubjectMissing, "Sesiones que no van al horario: su asignatura no está entre las materias [ASIGT, ASIGNOMT]", "materia"},
    {Finding::TeacherMissing, "Sesiones cuyo profesor no está entre los profesores [PROFT]", "profesor"},
    {Finding::GroupMissing, "Sesiones cuyo grupo no está entre los grupos [GRUPOST]", "grupo"},
    {Finding::GroupOfOtherFrame, "Sesiones cuyo grupo es de un marco horario no elegido (quedan sin grupo)", "grupo"},
    {Finding::TaskMissing, "Sesiones cuya tarea no está entre las materias y tareas [ASIGNOMT]", "tarea"},
    {Finding::HoursTakenAsOne, "Sesiones sin horas a la semana escritas: se toma 1 hora [numSesiones]", "materia"},
    {Finding::Unmappable, "Textos con letras que las tablas de Velmora no pueden guardar: van como '?' [Windows-1252]", nullptr},
    {Finding::TextCut, "Textos cortados a lo que cabe en su columna de la tabla", nullptr},
    {Finding::CodeChanged, "Códigos cambiados para que sean únicos o quepan en 10 caracteres", nullptr, true},
    {Finding::FrameIdCut, "Identificadores de marco horario cortados a 10 caracteres", nullptr},
    {Finding::FrameEmpty, "Marcos horarios elegidos sin ningún tramo [DIASHORAST]", nullptr},
    {Finding::ChildMissing, "Elementos a los que les falta un dato (se toma vacío)", nullptr, true},
    {Finding::ChildRepeated, "Elementos con un dato repetido (se usa el primero)", nullptr, true},
    {Finding::TeacherNameShared, "Nombres cortos de profesor compartidos (las sesiones van al primero)", nullptr, true},
    {Finding::HoursNotPositive, "Sesiones con 0 horas a la semana, o menos [numSesiones]", "numSesiones"},
    {Finding::ImpossibleTime, "Tramos con horas imposibles (corríjalos en Escolaria: ningún horario se puede hacer sobre ellos)",
     nullptr, true},
};
// Each entry names its own kind, so its place in the array sets only where its group appears. It
// does not set which findings the group takes.
static_assert(std::size(kCategories) == Finding::KindCount, "every finding kind has its place in the report");

// The import's findings: the subject/group pairs whose slots found no lesson or passed the lessons'
// hours, and the doubts about the solution.
struct ImportSection {
    // Shown with its count in reportText and in the report window.
    const char* title;
    // The category column of this section's rows in reportCsv.
    const char* csvName;
    std::vector<Finding> entries; // value and detail; no lesson
    bool sentences = false; // each entry is a whole sentence in its detail
    // At -1, reportGroups counts the entries. The two hour sections pass their slot totals
    // instead, so a pair with 3 stray slots adds 3 to the count, not 1.
    qint64 total = -1; // what the title counts, when not the entries (slots rather than pairs)
};

// Exactly 1 takes the singular. 0 gives "0 horas" and 2 gives "2 horas".
QString slotCount(qint64 n) { return n == 1 ? QStringLiteral("1 hora") : QStringLiteral("%1 horas").arg(n); }

// Builds every section afresh on each call, in a fixed order. Empty sections stay in the list, and
// reportGroups leaves them out. Entries reuse Finding with a default kind, which neither lineOf
// nor reportCsv reads for them.
std::vector<ImportSection> importSections(const ImportReport& report)
{
    // Makes one entry per pair, in QMap key order. The value is the pair and the detail is its
    // slot count, so lineOf prints "'pair' (3 horas)".
    const auto pairs = [](const QMap<QString, qint64>& counts) {
        std::vector<Finding> entries;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            entries.push_back({Finding::Kind{}, {}, it.key(), slotCount(it.value())});
        return entries;
    };
    // Each line becomes the detail of its own entry, and lineOf prints it as it is, because these
    // sections set sentences.
    const auto sentences = [](const QStringList& lines) {
        std::vector<Finding> entries;
        for (const QString& line : lines)
            entries.push_back({Finding::Kind{}, {}, {}, line});
        return entries;
    };
    // Each entry also carries the lesson id in sesion, so its CSV row fills the sesión column. The
    // report line is the detail sentence alone.
    std::vector<Finding> fewer;
    for (const ImportReport::ShortLesson& s : report.fewerHours)
        fewer.push_back({Finding::Kind{}, s.sesion, {},
                         QStringLiteral("sesión %1: %2 de %3 horas colocadas").arg(s.sesion).arg(s.placed).arg(s.hours)});
    // The braces fill ImportSection in member order. Sections that stop after the sentences flag
    // keep total at -1 and are counted by entries.
    return {
        {"Horas colocadas que no son de ninguna sesión: su asignatura y su grupo no están entre las sesiones [ASIGT]", "franja_sin_sesion",
         pairs(report.pairsWithoutLesson), false, report.slotsWithoutLesson},
        {"Horas colocadas de más: pasan de las horas a la semana de sus sesiones (se dan a la primera)", "franja_fuera_de_horas",
         pairs(report.pairsPastHours), false, report.slotsPastHours},
        {"Sesiones con menos horas colocadas que las suyas", "sesion_con_horas_sin_colocar", std::move(fewer), true},
        {"Profesores, grupos o aulas en dos sitios a la vez", "coincidencia", sentences(report.clashes), true},
        {"Clases en tramos que no son lectivos (recreos)", "clase_en_recreo", sentences(report.inBreaks), true},
        {"Avisos sobre la solución", "aviso_solucion", sentences(report.doubts), true},
        {"Avisos sobre el documento guardado", "aviso_guardado", sentences(report.saveWarnings), true},
    };
}

// One finding as a line: a lesson's by its id, a value with what became of it, or a sentence of
// its own (a value-less detail of the import).
QString lineOf(const Finding& f, const char* what, bool sentence)
{
    // For a sentence, the detail is the whole line, and the lesson and value are not printed.
    if (sentence)
        return f.detail;
    // Example: lesson 131, what "profesor" and value "XYZ" give "sesión 131: profesor 'XYZ'".
    if (what)
        return QStringLiteral("sesión %1: %2 '%3'").arg(f.sesion, QString::fromUtf8(what), f.value);
    // A bare value gets its detail in brackets only when there is one.
    return f.detail.isEmpty() ? QStringLiteral("'%1'").arg(f.value)
                              : QStringLiteral("'%1' (%2)").arg(f.value, f.detail);
}


// Gives the CSV's category column for an export finding.
QString categoryName(Finding::Kind kind)
{
    // Indexed by the kind's number, so this list must follow the order of Finding::Kind.
    // kCategories is different, because its entries name their kind.
    static const char* const names[] = {"error_que_detiene",
                                        "asignatura_no_encontrada",
                                        "profesor_no_encontrado",
                                        "grupo_no_encontrado",
                                        "grupo_de_otro_marco",
                                        "tarea_no_encontrada",
                                        "horas_tomadas_como_1",
                                        "caracteres_como_interrogacion",
                                        "texto_cortado",
                                        "codigo_cambiado",
                                        "marco_cortado",
                                        "marco_sin_tramos",
                                        "dato_que_falta",
                                        "dato_repetido",
                                        "profesores_con_el_mismo_nombre",
                                        "sesion_sin_horas",
                                        "tramo_con_horas_imposibles"};
    static_assert(std::size(names) == Finding::KindCount, "every finding kind has its CSV name");
    // The names are plain ASCII, so Latin-1 reads them unchanged.
    return QString::fromLatin1(names[kind]);
}
} // namespace

// Export categories come first, in kCategories' order, then the import sections. A group with no
// findings is left out, so the list can be empty.
std::vector<ReportGroup> reportGroups(const RunReport& report)
{
    std::vector<ReportGroup> groups;
    // The group's count is total when it is zero or more, otherwise the number of findings. Every
    // finding gets a line: the kFindingsShown cap belongs to reportText alone.
    const auto add = [&groups](const char* title, const std::vector<Finding>& found, const char* what, bool sentences,
                               qint64 total = -1) {
        if (found.empty())
            return;
        ReportGroup group{QString::fromUtf8(title), total >= 0 ? total : qint64(found.size()), {}};
        for (const Finding& f : found)
            group.lines << lineOf(f, what, sentences);
        groups.push_back(std::move(group));
    };
    // Each category takes the exported findings of its own kind, with its own what and sentence
    // flag.
    for (const Category& c : kCategories)
        add(c.title, report.exported.of(c.kind), c.what, c.sentence);
    // Import entries never get a what, so each comes out as its sentence or as "'value' (detail)".
    for (const ImportSection& section : importSections(report.imported))
        add(section.title, section.entries, nullptr, section.sentences, section.total);
    return groups;
}

// Adds the groups' counts, not their lines. A single pair with 4 slots past the lessons' hours
// therefore adds 4.
qint64 reviewCount(const RunReport& report)
{
    qint64 count = 0;
    for (const ReportGroup& g : reportGroups(report))
        count += g.count;
    return count;
}

// Zero, one and more each have their own wording, for example 34 gives "34 avisos para revisar.".
QString reviewLine(const RunReport& report)
{
    const qint64 n = reviewCount(report);
    return n == 0 ? QStringLiteral("Ningún aviso que revisar.")
         : n == 1 ? QStringLiteral("1 aviso para revisar.")
                  : QStringLiteral("%1 avisos para revisar.").arg(n);
}

// The lines come in this order: working-directory notes, the result document's facts after an
// import, each table's rows unless the run was a check, then each group.
QString reportText(const RunReport& report)
{
    QStringList lines = report.workDirNotes;
    // An empty resultDocument means no import wrote one, so none of the import's facts are told.
    if (const ImportReport& imported = report.imported; !imported.resultDocument.isEmpty()) {
        lines << QStringLiteral("Documento resultado: %1").arg(QDir::toNativeSeparators(imported.resultDocument));
        if (!imported.keptVersion.isEmpty())
            lines << QStringLiteral("El horario que había se ha guardado en: %1").arg(QDir::toNativeSeparators(imported.keptVersion));
        lines << QStringLiteral("Horas escritas en el documento [tramo]: %1").arg(imported.timeSlots);
        // The unplaced count is told only when it is positive, with Velmora's wording naming where
        // such hours lie in its table.
        if (imported.unplacedRows > 0)
            lines << (imported.solver == u"Velmora"
                          ? QStringLiteral("Horas que Velmora dejó sin colocar [DIA 0 en SOLUC]: %1").arg(imported.unplacedRows)
                          : QStringLiteral("Horas que %1 dejó sin colocar: %2").arg(imported.solver).arg(imported.unplacedRows));
    }
    // A check writes its tables nowhere that counts: their rows are not told.
    for (const ExportReport::Table& t : report.exported.checkOnly ? std::vector<ExportReport::Table>() : report.exported.tables)
        lines << QStringLiteral("  %1 %2 %3")
                     .arg(t.name.leftJustified(10))
                     .arg(t.rows)
                     .arg(t.rows == 1 ? "fila" : "filas");
    // The "y N más" tail counts lines, not the title's count. A group of 25 lines shows 20 and "…
    // y 5 más", even when its title counts slots.
    for (const ReportGroup& g : reportGroups(report)) {
        lines << QStringLiteral("%1: %2").arg(g.title).arg(g.count);
        for (qsizetype i = 0; i < g.lines.size() && i < kFindingsShown; ++i)
            lines << QStringLiteral("  ") + g.lines[i];
        if (g.lines.size() > kFindingsShown)
            lines << QStringLiteral("  … y %1 más, que no se muestran aquí: el informe los lista todos (--informe "
                                    "ARCHIVO en la línea de órdenes, «Ver informe…» en la ventana)")
                         .arg(g.lines.size() - kFindingsShown);
    }
    // Joined without a trailing newline.
    return lines.join(u'\n');
}

// Every finding becomes a row, with no cap. Export findings come in their stored order rather than
// grouped by kind, then the import entries in importSections' order.
QByteArray reportCsv(const RunReport& report)
{
    // Semicolon-separated with CRLF line ends, the same as each row.
    QString csv = QStringLiteral("categoría;sesión;valor;detalle\r\n");
    const auto addRow = [&csv](const QString& category, const Finding& f) {
        csv += text::csvRow({category, f.sesion, f.value, f.detail}) + QStringLiteral("\r\n");
    };
    for (const Finding& f : report.exported.findings)
        addRow(categoryName(f.kind), f);
    for (const ImportSection& section : importSections(report.imported))
        for (const Finding& f : section.entries)
            addRow(QString::fromLatin1(section.csvName), f);
    // With a byte-order mark, so that a spreadsheet reads the accents right.
    return QByteArray("\xEF\xBB\xBF") + csv.toUtf8();
}

} // namespace quintaro
