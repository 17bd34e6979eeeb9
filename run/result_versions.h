#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// The timetables a school had: before a run replaces a result document, the one in place is kept,
// byte for byte, in a folder beside it ("Horarios anteriores de ResultadoZentarescuela"), each
// named by when it was made and by what ("2026-12-14 10.32.05 FET.xml"). The oldest go once
// there are more than the school keeps (kDefaultKeptVersions unless it says otherwise).
namespace quintaro {

inline constexpr int kDefaultKeptVersions = 30;

// What made a result document, as version names and lists say it.
namespace made_by {
inline const QString kFet = QStringLiteral("FET");
inline const QString kVelmora = QStringLiteral("Velmora");
inline const QString kHand = QStringLiteral("a mano");
inline const QString kFetStopped = QStringLiteral("FET detenido");
} // namespace made_by

struct ResultVersion {
    QString path;
    QDateTime made; // local time, from the name
    QString maker; // "FET", "Velmora", "a mano"…; "anterior" when it was not known
};

// "<folder of the result>/Horarios anteriores de <its name without .xml>".
QString versionsFolderOf(const QString& resultDocument);

// The versions kept of `resultDocument`, newest first.
std::vector<ResultVersion> versionsOf(const QString& resultDocument);

// Keeps the result document in place as a version, before a run replaces it. Gives the version's
// path (empty when there was nothing to keep); raises a RunError saying why it could not.
QString keepResultAsVersion(const QString& resultDocument);

// A new version's path for a timetable that is not put in place (a stopped run's), made by
// `maker` now; the folder is made.
QString newVersionPath(const QString& resultDocument, const QString& maker);

// Notes what made the result document now in place, for the name its version will have.
void noteResultMaker(const QString& resultDocument, const QString& maker);

// How many versions the school keeps, and changing it (at least 1).
int keptVersions(const QString& resultDocument);
void setKeptVersions(const QString& resultDocument, int count);

// Puts `version` in place of the result document, the one there kept as a version first. Gives
// that version's path (empty when there was no result document). Raises a RunError when it cannot.
QString restoreVersion(const QString& resultDocument, const QString& version);

// Drops the oldest versions beyond those kept. A version a program has open stays (Windows refuses
// to delete it; elsewhere its reader keeps reading what it opened).
void dropOldVersions(const QString& resultDocument);

} // namespace quintaro
