#pragma once

#include "export/export_document.h"
#include "export/export_report.h"
#include "import/import_report.h"

#include <QStringList>

#include <memory>

namespace quintaro {

// What a run did, for the front ends: the export's part and the import's part (a FET run has
// both), and what both runs share.
struct RunReport {
    QString document; // the chosen document (the one looked for, when it is missing)
    ExportReport exported;
    ImportReport imported;
    QStringList chosenFrames; // the export's frame identifiers
    QString workDirectory; // where the tables are
    QStringList workDirNotes; // what holding the working directory did first (an interrupted swap finished)
};

enum class RunOutcome { Finished, NoDocument, Failed };

// What a run returns: how it ended and what it did. The result document, for an import, is
// `report.imported.resultDocument`.
struct RunResult {
    RunOutcome outcome = RunOutcome::Failed;
    RunReport report;
    // What an export or a check read of the document (its names, for a FET file or a listing);
    // none for an import or when the document did not parse.
    std::shared_ptr<const ExportDocument> read;
};

} // namespace quintaro
