#include "platform/whole_file.h"

#include "platform/durable.h"
#include "platform/error.h"
#include "platform/file_error.h"
#include "platform/no_follow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

namespace quintaro {

namespace {
WriteFailure failureOf(const QFileDevice& file)
{
    const int error = lastSystemError();
    return {error, fileFailure(file, error)};
}

// A new file beside `target`, under a name nobody else holds (made with O_EXCL, so nothing
// planted under that name, a link least of all, is ever written through).
std::optional<WriteFailure> openTemporary(QFile& file, const QFileInfo& target)
{
    for (int attempt = 0;; ++attempt) {
        file.setFileName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.'
                         + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36)
                         + QStringLiteral(".tmp"));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return std::nullopt;
        if (attempt >= 20 || entryKind(file.fileName()) == EntryKind::Missing) {
            WriteFailure failure = failureOf(file);
            if (entryKind(target.absolutePath()) == EntryKind::Missing)
                failure.reason = QStringLiteral("no existe la carpeta %1; créela o elija otra")
                                     .arg(QDir::toNativeSeparators(target.absolutePath()));
            return failure;
        }
    }
}
} // namespace

std::optional<WriteFailure> writeWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    // Renaming over a link would replace the link; writing through it would write out of the
    // folder the person chose.
    if (entryKind(path) == EntryKind::Link)
        return WriteFailure{0, QStringLiteral("es un enlace a otro lugar, y Quintaro no escribe a través de enlaces; "
                                              "bórrelo o elija otro nombre")};
    const QFileInfo target(path);
    QFile file;
    if (const auto failure = openTemporary(file, target))
        return failure;
    auto discard = qScopeGuard([&file] {
        file.close();
        QFile::remove(file.fileName());
    });
    if (target.exists())
        file.setPermissions(target.permissions());
    if (!write(file) || !file.flush())
        return failureOf(file);
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failureOf(file);
    // The new file replaces the old one only once the disk has confirmed every byte of it: a sync
    // that fails (a disk error, a network share that went away) leaves the old file as it was.
    if (const int error = durable::syncFileError(file.fileName()))
        return WriteFailure{error, QStringLiteral("el disco no ha confirmado que el archivo nuevo quede guardado (%1), así "
                                                  "que no sustituye al anterior, que sigue como estaba")
                                       .arg(failureKind(error))};
    if (!durable::replaceFile(file.fileName(), target.absoluteFilePath()))
        return failureOf(file);
    discard.dismiss();
    // The rename itself is in the folder, which is synced too, so that the new file is there
    // after a power cut.
    try {
        durable::syncFolder(target.absolutePath());
    } catch (const RunError& e) {
        const int error = lastSystemError();
        return WriteFailure{error,
                            QStringLiteral("el archivo nuevo ya está en su sitio, pero el disco no ha confirmado que quede "
                                           "guardado (%1)")
                                .arg(e.message()),
                            true};
    }
    return std::nullopt;
}

std::optional<WriteFailure> writeWholeFile(const QString& path, QByteArrayView bytes)
{
    return writeWholeFile(path, [bytes](QIODevice& device) {
        return device.write(bytes.data(), bytes.size()) == bytes.size();
    });
}

} // namespace quintaro
