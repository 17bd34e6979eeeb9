/*
 * Flushes files and folders to disk, renames, and lists folders, with one implementation for
 * Windows and one for POSIX chosen when compiling. syncFile and syncFolder raise a RunError
 * through failSync; syncFileError returns the system's error code instead, 0 meaning the data
 * reached the disk. The renames only return false and leave the error in errno or GetLastError for
 * the caller. entriesOf raises on any error that cuts a listing short, including one that comes
 * after some names were already read.
 */
#include "platform/durable.h"

#include "platform/error.h"
#include "platform/file_error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quintaro::durable {

namespace {
[[noreturn]] void failSync(const QString& path, int error)
{
    // The message names the file and the kind of failure that failureKind gives for the code.
    throw RunError(
        QStringLiteral("No se puede asegurar en el disco %1 (%2)").arg(QDir::toNativeSeparators(path), failureKind(error)));
}
} // namespace

void syncFile(const QString& path)
{
    if (const int error = syncFileError(path))
        failSync(path, error);
}

#ifdef _WIN32

int syncFileError(const QString& path)
{
    // FlushFileBuffers needs a handle with write access. Every sharing mode is allowed, so a file
    // held open elsewhere does not make the open fail.
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    const bool flushed = FlushFileBuffers(h);
    // Read before CloseHandle, which could overwrite it. A failed flush that left no code is
    // reported as ERROR_IO_DEVICE, so a failure never comes back as 0.
    const DWORD error = GetLastError();
    CloseHandle(h);
    return flushed ? 0 : int(error ? error : ERROR_IO_DEVICE);
}

void syncFolder(const QString&) { }

bool moveFile(const QString& from, const QString& to)
{
    // Without MOVEFILE_REPLACE_EXISTING, the call fails when `to` exists.
    return MoveFileExW(reinterpret_cast<LPCWSTR>(from.utf16()), reinterpret_cast<LPCWSTR>(to.utf16()),
                       MOVEFILE_WRITE_THROUGH);
}

bool replaceFile(const QString& from, const QString& to)
{
    return MoveFileExW(reinterpret_cast<LPCWSTR>(from.utf16()), reinterpret_cast<LPCWSTR>(to.utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

QStringList entriesOf(const QString& folder)
{
    QStringList names;
    WIN32_FIND_DATAW found;
    // Matches every name in the folder.
    const QString pattern = QDir::toNativeSeparators(folder) + QStringLiteral("\\*");
    HANDLE h = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern.utf16()), &found);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Taken as a folder with no names rather than an error; any other failure to start the
        // listing raises.
        if (error == ERROR_FILE_NOT_FOUND)
            return names;
        throw RunError(QStringLiteral("No se puede leer la carpeta %1 (%2)")
                           .arg(QDir::toNativeSeparators(folder), failureKind(int(error))));
    }
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name != u"." && name != u"..")
            names << name;
    } while (FindNextFileW(h, &found));
    // FindNextFileW returns false both at the end and on an error. Only ERROR_NO_MORE_FILES means
    // the listing is whole, and it is read before FindClose can change it.
    const DWORD error = GetLastError();
    FindClose(h);
    if (error != ERROR_NO_MORE_FILES)
        throw RunError(QStringLiteral("No se puede leer la carpeta %1 (%2)")
                           .arg(QDir::toNativeSeparators(folder), failureKind(int(error))));
    return names;
}

#else

namespace {
int syncPath(const QString& path, int flags)
{
    // O_CLOEXEC keeps the descriptor from being inherited by programs started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const bool synced = ::fsync(fd) == 0;
    // Saved before close, which may change errno. A failed fsync that left errno at 0 is reported
    // as EIO, so a failure never comes back as 0.
    const int error = errno;
    ::close(fd);
    return synced ? 0 : (error ? error : EIO);
}
} // namespace

int syncFileError(const QString& path) { return syncPath(path, O_RDONLY); }

void syncFolder(const QString& path)
{
    // O_DIRECTORY makes the open fail when the path is not a folder.
    if (const int error = syncPath(path, O_RDONLY | O_DIRECTORY))
        failSync(path, error);
}

bool replaceFile(const QString& from, const QString& to)
{
    // rename(2) replaces an existing `to` in one step.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool moveFile(const QString& from, const QString& to)
{
    // Plain rename(2), so that an existing `to` is refused rather than replaced, as on Windows.
    const QByteArray target = QFile::encodeName(to);
    // An existing `to` gives false with errno set to EEXIST, so the caller reads that reason
    // through lastSystemError() like any other failure.
    if (::access(target.constData(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(QFile::encodeName(from).constData(), target.constData()) == 0;
}

QStringList entriesOf(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        throw RunError(QStringLiteral("No se puede leer la carpeta %1 (%2)").arg(QDir::toNativeSeparators(folder), failureKind(errno)));
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared before each
        // call, tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const QString name = QFile::decodeName(entry->d_name);
        if (name != u"." && name != u"..")
            names << name;
    }
    // Saved before closedir, which may change errno.
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        throw RunError(QStringLiteral("No se puede leer la carpeta %1 (%2)").arg(QDir::toNativeSeparators(folder), failureKind(error)));
    return names;
}

#endif

} // namespace quintaro::durable
