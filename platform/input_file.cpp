/*
 * Checks a file a person named before any byte of it is read. inputKind classifies a path.
 * openInput opens it and checks that what was opened is a regular file of at most maxBytes.
 * readInput reads the whole of it. Every refusal is a RunError built by refuse from
 * notAFileReason, failureKind or a size in sizeInWords. On POSIX the descriptor is opened
 * non-blocking and checked with fstat, then made blocking and handed to the QFile, which closes it
 * from then on. On Windows the path is checked before opening and the handle after.
 */
#include "platform/input_file.h"

#include "platform/error.h"
#include "platform/file_error.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quintaro {

namespace {
[[noreturn]] void refuse(const QString& what, const QString& path, const QString& why)
{
    // Gives "No se puede leer <what> <path>: <why>", with the path in the system's separators.
    throw RunError(QStringLiteral("No se puede leer %1 %2: %3").arg(what, QDir::toNativeSeparators(path), why));
}

#ifndef _WIN32
InputKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return InputKind::File;
    if (S_ISDIR(mode))
        return InputKind::Folder;
    if (S_ISFIFO(mode))
        return InputKind::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return InputKind::Device;
    if (S_ISSOCK(mode))
        return InputKind::Socket;
    return InputKind::Other;
}
#else
// A disk handle counts as a folder only when its attributes say so; when they cannot be read, it
// is taken as a file.
InputKind kindOfHandle(HANDLE handle)
{
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return InputKind::Folder;
        return InputKind::File;
    }
    case FILE_TYPE_PIPE:
        return InputKind::Pipe;
    case FILE_TYPE_CHAR:
        return InputKind::Device;
    default:
        return InputKind::Other;
    }
}
#endif

void refuseBySize(const QString& what, const QString& path, qint64 size, qint64 maxBytes)
{
    // A size equal to maxBytes passes; only a larger one is refused.
    if (size > maxBytes)
        refuse(what, path,
               QStringLiteral("tiene %1, más de los %2 que Quintaro lee de un archivo así; compruebe que es el "
                              "archivo correcto")
                   .arg(sizeInWords(size), sizeInWords(maxBytes)));
}
} // namespace

QString sizeInWords(qint64 bytes)
{
    // The Spanish locale writes ',' as the decimal point and '.' between thousands. For example,
    // 500000 gives "500.000 bytes", 5 MB gives "5,0 MB" and 3 GB gives "3,0 GB".
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 bytes").arg(spanish.toString(bytes));
    const double megabytes = double(bytes) / (1024.0 * 1024.0);
    if (megabytes < 1024.0)
        return QStringLiteral("%1 MB").arg(spanish.toString(megabytes, 'f', megabytes < 10 ? 1 : 0));
    return QStringLiteral("%1 GB").arg(spanish.toString(megabytes / 1024.0, 'f', 1));
}

InputKind inputKind(const QString& path)
{
#ifdef _WIN32
    // The attributes tell only folder or not, so here a pipe or device is still File; openInput
    // looks at the opened handle afterwards.
    const DWORD attributes = GetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return InputKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? InputKind::Folder : InputKind::File;
#else
    struct stat st;
    // stat follows links, so a link is judged by what it leads to.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return InputKind::Missing;
    return kindOfMode(st.st_mode);
#endif
}

QString notAFileReason(InputKind kind)
{
    switch (kind) {
    case InputKind::File:
        return {};
    case InputKind::Missing:
        return QStringLiteral("no existe");
    case InputKind::Folder:
        return QStringLiteral("es una carpeta, no un archivo");
    case InputKind::Pipe:
        return QStringLiteral("es una tubería (FIFO), no un archivo; elija el archivo guardado en el disco");
    case InputKind::Device:
        return QStringLiteral("es un dispositivo, no un archivo; elija el archivo guardado en el disco");
    case InputKind::Socket:
        return QStringLiteral("es un socket, no un archivo; elija el archivo guardado en el disco");
    case InputKind::Other:
        break;
    }
    // Other, and any value the switch does not list, ends here.
    return QStringLiteral("no es un archivo normal; elija el archivo guardado en el disco");
}

void openInput(QFile& file, const QString& path, qint64 maxBytes, const QString& what)
{
#ifdef _WIN32
    const InputKind named = inputKind(path);
    if (named != InputKind::File)
        refuse(what, path, notAFileReason(named));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(what, path, fileFailure(file, lastSystemError()));
    // _get_osfhandle gives the system handle behind QFile's descriptor, so the object actually
    // opened is what is checked.
    const InputKind opened = kindOfHandle(HANDLE(_get_osfhandle(file.handle())));
    if (opened != InputKind::File) {
        file.close();
        refuse(what, path, notAFileReason(opened));
    }
    const qint64 size = file.size();
    // The file is closed before refusing, so a refused file is not left open in `file`.
    if (size > maxBytes) {
        file.close();
        refuseBySize(what, path, size, maxBytes);
    }
#else
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A missing file gets "no existe"; any other failure is named by failureKind.
        refuse(what, path, error == ENOENT ? notAFileReason(InputKind::Missing) : failureKind(error));
    }
    struct stat st;
    // fstat looks at the descriptor, not the path, so a file swapped in after the open is not what
    // gets checked.
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        refuse(what, path, failureKind(error));
    }
    if (const InputKind kind = kindOfMode(st.st_mode); kind != InputKind::File) {
        ::close(fd);
        refuse(what, path, notAFileReason(kind));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        refuseBySize(what, path, st.st_size, maxBytes);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // After a successful open, the QFile owns the descriptor and closes it; on failure it is
    // closed here before refusing.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse(what, path, fileFailure(file, lastSystemError()));
    }
#endif
}

QByteArray readInput(const QString& path, qint64 maxBytes, const QString& what)
{
    QFile file;
    openInput(file, path, maxBytes, what);
    // A file that grew after it was looked at is read no further than the limit.
    QByteArray bytes = file.read(maxBytes + 1);
    // A read error is refused with the system's reason rather than taken as a shorter file.
    if (file.error() != QFileDevice::NoError)
        refuse(what, path, fileFailure(file, lastSystemError()));
    if (bytes.size() > maxBytes)
        refuseBySize(what, path, bytes.size(), maxBytes);
    return bytes;
}

} // namespace quintaro
