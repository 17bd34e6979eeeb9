#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Every file a run reads that a person named (the school's document, a FET file, a solution's
// files) is opened once and looked at before a byte is read: a FIFO would hang the run, a device
// such as /dev/zero would fill its memory, and a file far larger than any school's would take it
// minutes to refuse.
namespace quintaro {

// The largest school document read: a district of a hundred schools is about 30 MB.
constexpr qint64 kMaxDocumentBytes = qint64(512) << 20;
// The largest FET file (a school's rules, a solution's files) read: a large school's is a few MB.
constexpr qint64 kMaxFetFileBytes = qint64(128) << 20;

enum class InputKind { Missing, File, Folder, Pipe, Device, Socket, Other };

// What `path` leads to (a link is followed: a person may name a document through one).
InputKind inputKind(const QString& path);

// Why `kind` cannot be read as a file, in Spanish: "es una tubería (FIFO), no un archivo", …;
// empty for a file.
QString notAFileReason(InputKind kind);

// Opens `path` into `file` for reading: a RunError saying "No se puede leer <what> <path>: …" when it is not
// there, is not a regular file, or has more than `maxBytes`. What was opened is what is checked,
// so nothing put there in between slips through.
void openInput(QFile& file, const QString& path, qint64 maxBytes, const QString& what);

// The whole of such a file.
QByteArray readInput(const QString& path, qint64 maxBytes, const QString& what);

// "12,5 MB" or "3 GB", for a size in a message.
QString sizeInWords(qint64 bytes);

} // namespace quintaro
