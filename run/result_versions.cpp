/*
 * Keeps earlier result documents as copies in a folder beside the result, each named "<local time>
 * <maker>.xml". A small JSON index in that folder holds how many copies to keep, plus a stamp of
 * the result in place (size and modification time) with what made it. keepResultAsVersion names
 * its copy after the stamped maker only while the file still matches the stamp, so noteResultMaker
 * must run after the new result is written. versionsOf reads versions back by their names, newest
 * first, and dropOldVersions removes those past the kept count. restoreVersion chains keep, copy
 * back, note and drop.
 */
#include "run/result_versions.h"

#include "platform/error.h"
#include "platform/input_file.h"
#include "platform/no_follow.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace quintaro {

namespace {
const QString kIndexFile = QStringLiteral("quintaro-versiones.json");
// Dots replace colons, which Windows refuses in file names. versionsOf parses names back with this
// same format.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH.mm.ss");
constexpr qint64 kIndexMaxBytes = 64 * 1024;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Gives an empty object when the index is not a regular file or readSmallFile raises a RunError.
// Text that is not a JSON object also comes back as an empty object.
QJsonObject readIndex(const QString& folder)
{
    const QString path = QDir(folder).filePath(kIndexFile);
    if (entryKind(path) != EntryKind::File)
        return {};
    try {
        return QJsonDocument::fromJson(readSmallFile(path, kIndexMaxBytes)).object();
    } catch (const RunError&) {
        return {}; // a damaged index only loses what made the result in place
    }
}

// Raises only for a failure not marked inPlace. One marked inPlace goes unreported.
void writeIndex(const QString& folder, const QJsonObject& index)
{
    if (const auto failure = writeWholeFile(QDir(folder).filePath(kIndexFile), QJsonDocument(index).toJson()))
        if (!failure->inPlace)
            throw RunError(QStringLiteral("No se puede escribir %1: %2")
                               .arg(native(QDir(folder).filePath(kIndexFile)), failure->reason));
}

// An existing folder is accepted and any other kind of entry is refused. A missing folder is made
// along with its missing parents.
void makeFolder(const QString& folder)
{
    const EntryKind kind = entryKind(folder);
    if (kind == EntryKind::Folder)
        return;
    if (kind != EntryKind::Missing)
        throw RunError(QStringLiteral("No se pueden guardar los horarios anteriores en %1: %2 y no una carpeta; "
                                      "cámbiele el nombre")
                           .arg(native(folder), entryKindName(kind)));
    if (!QDir().mkpath(folder))
        throw RunError(QStringLiteral("No se puede crear la carpeta %1 para los horarios anteriores").arg(native(folder)));
}

// The result's size and time, which say whether the index's maker is still this file's.
QJsonObject stampOf(const QFileInfo& file)
{
    return {{QStringLiteral("bytes"), double(file.size())},
            {QStringLiteral("fecha"), file.lastModified().toUTC().toString(Qt::ISODateWithMs)}};
}

// "<when> <maker>.xml" in `folder`, numbered when that name is taken.
QString freeName(const QString& folder, const QDateTime& when, const QString& maker)
{
    // Local time to the second. A second version with the same maker in the same second becomes "…
    // (2).xml", then "(3)", and so on.
    const QString base = when.toLocalTime().toString(kTimeFormat) + u' ' + maker;
    QString name = base + QStringLiteral(".xml");
    for (int n = 2; entryKind(QDir(folder).filePath(name)) != EntryKind::Missing; ++n)
        name = QStringLiteral("%1 (%2).xml").arg(base).arg(n);
    return QDir(folder).filePath(name);
}

// Copies `from` to `to` whole or not at all, a piece at a time (a district's document is large).
void copyWhole(const QString& from, const QString& to)
{
    QFile source;
    openInput(source, from, kMaxDocumentBytes, QStringLiteral("el documento resultado"));
    const auto failure = writeWholeFile(to, [&source](QIODevice& out) {
        QByteArray piece;
        while (!(piece = source.read(1 << 20)).isEmpty())
            if (out.write(piece) != piece.size())
                return false;
        return source.error() == QFileDevice::NoError;
    });
    if (failure && !failure->inPlace)
        throw RunError(QStringLiteral("No se puede guardar una copia de %1 en %2: %3").arg(native(from), native(to), failure->reason));
}
} // namespace

// completeBaseName drops only the last suffix, so "Zentarescuela.v2.xml" gives "Horarios
// anteriores de Zentarescuela.v2".
QString versionsFolderOf(const QString& resultDocument)
{
    const QFileInfo result(resultDocument);
    return result.absoluteDir().filePath(QStringLiteral("Horarios anteriores de ") + result.completeBaseName());
}

std::vector<ResultVersion> versionsOf(const QString& resultDocument)
{
    // The maker is captured lazily, so a trailing " (n)" stays out of it. Files whose names do not
    // match are skipped.
    static const QRegularExpression named(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d) (.+?)( \\(\\d+\\))?\\.xml$"));
    std::vector<ResultVersion> found;
    const QString folder = versionsFolderOf(resultDocument);
    if (entryKind(folder) != EntryKind::Folder)
        return found;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = named.match(file.fileName());
        if (!m.hasMatch())
            continue;
        found.push_back({file.absoluteFilePath(), QDateTime::fromString(m.captured(1), kTimeFormat), m.captured(2)});
    }
    // Newest first by the time in the name. Versions with equal times sort by path, descending, so
    // "… FET (2).xml" comes before "… FET.xml".
    std::stable_sort(found.begin(), found.end(), [](const ResultVersion& a, const ResultVersion& b) {
        return a.made != b.made ? a.made > b.made : a.path > b.path;
    });
    return found;
}

QString keepResultAsVersion(const QString& resultDocument)
{
    const QFileInfo result(resultDocument);
    if (entryKind(result.absoluteFilePath()) == EntryKind::Missing)
        return {};
    const QString folder = versionsFolderOf(resultDocument);
    makeFolder(folder);
    // The stamped maker is used only when both size and time match. A file changed since
    // noteResultMaker, for example by hand, is kept as "anterior".
    const QJsonObject current = readIndex(folder).value(QStringLiteral("actual")).toObject();
    const bool known = current.value(QStringLiteral("bytes")) == stampOf(result).value(QStringLiteral("bytes"))
        && current.value(QStringLiteral("fecha")) == stampOf(result).value(QStringLiteral("fecha"));
    const QString maker = known ? current.value(QStringLiteral("autor")).toString() : QStringLiteral("anterior");
    // Named by the result's own modification time, not the time it is kept.
    const QString version = freeName(folder, result.lastModified(), maker.isEmpty() ? QStringLiteral("anterior") : maker);
    copyWhole(result.absoluteFilePath(), version);
    return version;
}

// Named by the current time, and the folder is made first.
QString newVersionPath(const QString& resultDocument, const QString& maker)
{
    const QString folder = versionsFolderOf(resultDocument);
    makeFolder(folder);
    return freeName(folder, QDateTime::currentDateTime(), maker);
}

// Replaces the whole "actual" entry but keeps "conservar". The stamp is taken from the file as it
// is now.
void noteResultMaker(const QString& resultDocument, const QString& maker)
{
    const QString folder = versionsFolderOf(resultDocument);
    makeFolder(folder);
    QJsonObject index = readIndex(folder);
    QJsonObject current = stampOf(QFileInfo(resultDocument));
    current.insert(QStringLiteral("autor"), maker);
    index.insert(QStringLiteral("actual"), current);
    writeIndex(folder, index);
}

// A missing or non-integer "conservar" gives kDefaultKeptVersions. Zero or less becomes 1.
int keptVersions(const QString& resultDocument)
{
    const int kept = readIndex(versionsFolderOf(resultDocument)).value(QStringLiteral("conservar")).toInt(kDefaultKeptVersions);
    return qMax(kept, 1);
}

// Applies the new count at once, so lowering it removes versions now.
void setKeptVersions(const QString& resultDocument, int count)
{
    const QString folder = versionsFolderOf(resultDocument);
    makeFolder(folder);
    QJsonObject index = readIndex(folder);
    index.insert(QStringLiteral("conservar"), qMax(count, 1));
    writeIndex(folder, index);
    dropOldVersions(resultDocument);
}

// Removes everything from the kept count onward in newest-first order. A failed remove is ignored.
void dropOldVersions(const QString& resultDocument)
{
    const std::vector<ResultVersion> versions = versionsOf(resultDocument);
    for (size_t i = size_t(keptVersions(resultDocument)); i < versions.size(); ++i)
        QFile::remove(versions[i].path);
}

// The current result is kept first, then the chosen version is copied over it. Then the stamp is
// renewed from the copy, so the next keep names it after the restored version's maker.
QString restoreVersion(const QString& resultDocument, const QString& version)
{
    if (entryKind(version) != EntryKind::File)
        throw RunError(QStringLiteral("No existe la versión %1").arg(native(version)));
    const QString kept = keepResultAsVersion(resultDocument);
    copyWhole(version, resultDocument);
    QString maker = QStringLiteral("anterior");
    // Matches by QFileInfo equality. A version outside the folder, or one with an unmatched name,
    // leaves the maker as "anterior".
    for (const ResultVersion& v : versionsOf(resultDocument))
        if (QFileInfo(v.path) == QFileInfo(version))
            maker = v.maker;
    noteResultMaker(resultDocument, maker);
    // Runs after the kept copy is added, so that copy counts toward the limit.
    dropOldVersions(resultDocument);
    return kept;
}

} // namespace quintaro
