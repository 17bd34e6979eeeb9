/*
 * Reads an XML document from disk in pieces, either all at once into a DocumentCopy or piece by
 * piece through DocumentPieces, which hands the bytes out through read() and can also replay a
 * DocumentCopy. Every piece taken from disk goes through readPiece. It adds the piece's size to
 * one process-wide counter, kept per absolute path and in total, and stops a file that has grown
 * past kMaxDocumentBytes. A DocumentPieces reading the disk keeps its first failure. read() then
 * only returns -1, and the reason is raised as a RunError only by throwIfFailed().
 */
#include "platform/document_bytes.h"

#include "platform/error.h"
#include "platform/file_error.h"
#include "platform/input_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace quintaro {

namespace {
// Pieces small enough for the allocator to use the same memory again once the digest is done
// with them, large enough to read the disk in few calls.
constexpr qint64 kPiece = 64 * 1024;
// DocumentCopy keeps every piece it reads, so it reads larger ones: a 30 MB document takes about
// 30 pieces.
constexpr qint64 kCopyPiece = 1024 * 1024;

// Shared by every thread that reads; the mutex guards both the map and the total.
struct ReadCounter {
    std::mutex mutex;
    // Keyed by absolute path, so two spellings of one file add up to one count.
    QHash<QString, qint64> byPath; // absolute paths
    qint64 total = 0;
};
ReadCounter& counter()
{
    static ReadCounter c;
    return c;
}

// Each piece adds to the file's own count and to the total.
void count(const QString& path, qint64 bytes)
{
    ReadCounter& c = counter();
    const std::lock_guard lock(c.mutex);
    c.byPath[QFileInfo(path).absoluteFilePath()] += bytes;
    c.total += bytes;
}

void open(QFile& file, const QString& path)
{
    openInput(file, path, kMaxDocumentBytes, QStringLiteral("el documento XML"));
}

[[noreturn]] void failReading(const QString& path, const QString& why)
{
    throw RunError(QStringLiteral("No se puede leer el documento XML %1: %2").arg(QDir::toNativeSeparators(path), why));
}

// The next piece of the file, empty at its end; nothing when the disk failed (`failure` says why).
std::optional<QByteArray> readPiece(QFile& file, const QString& path, qint64 size, QString& failure)
{
    // Left uninitialized, since only the first `got` bytes are kept; a read of 0 bytes leaves an
    // empty piece, which callers take as the end.
    QByteArray piece(size, Qt::Uninitialized);
    const qint64 got = file.read(piece.data(), size);
    if (got < 0) {
        failure = fileFailure(file, lastSystemError());
        return std::nullopt;
    }
    piece.truncate(got);
    count(path, got);
    // A file that grows while it is read is read no further than a document can be.
    if (file.pos() > kMaxDocumentBytes) {
        failure = QStringLiteral("ha crecido mientras se leía hasta pasar de los %1 que puede tener un documento")
                      .arg(sizeInWords(kMaxDocumentBytes));
        return std::nullopt;
    }
    return piece;
}
} // namespace

// Reads the whole file before returning and raises a RunError on any failure; an empty file leaves
// no pieces.
DocumentCopy::DocumentCopy(const QString& path) : m_path(path)
{
    QFile file(path);
    open(file, path);
    for (;;) {
        QString failure;
        std::optional<QByteArray> piece = readPiece(file, path, kCopyPiece, failure);
        if (!piece)
            failReading(path, failure);
        if (piece->isEmpty())
            break;
        m_pieces.push_back(std::move(*piece));
    }
}

// `onPiece` sees each piece read from disk, before read() hands out its bytes.
DocumentPieces::DocumentPieces(const QString& path, std::function<void(const QByteArray&)> onPiece)
    : m_path(path), m_onPiece(std::move(onPiece))
{
    open(m_file, path);
}

// Only a pointer to `copy` is kept, so the copy must outlive this object; `onPiece` is never
// called here.
DocumentPieces::DocumentPieces(DocumentCopy& copy) : m_path(copy.path()), m_copy(&copy) { }

bool DocumentPieces::nextPiece()
{
    m_at = 0;
    if (m_copy) {
        // A copy holds no empty pieces, because its reading stops at the first one, so an empty
        // piece here means only the end.
        m_piece = m_nextOfCopy < m_copy->pieces().size() ? m_copy->pieces()[m_nextOfCopy++] : QByteArray();
        return !m_piece.isEmpty();
    }
    // Once a read has failed, it stays failed: the disk is not tried again.
    if (!m_failure.isEmpty())
        return false;
    std::optional<QByteArray> piece = readPiece(m_file, m_path, kPiece, m_failure);
    m_piece = piece.value_or(QByteArray());
    if (!m_piece.isEmpty() && m_onPiece)
        m_onPiece(m_piece);
    return !m_piece.isEmpty();
}

int DocumentPieces::read(char* into, int max)
{
    if (m_at == m_piece.size() && !nextPiece())
        return m_failure.isEmpty() ? 0 : -1;
    // Never more than what is left of the piece. For example, with max 16384 and 100 bytes left,
    // 100 are copied.
    const int n = int(std::min<qsizetype>(max, m_piece.size() - m_at));
    std::memcpy(into, m_piece.constData() + m_at, size_t(n));
    m_at += n;
    return n;
}

void DocumentPieces::throwIfFailed() const
{
    if (!m_failure.isEmpty())
        failReading(m_path, m_failure);
}

qint64 documentBytesRead(const QString& path)
{
    ReadCounter& c = counter();
    const std::lock_guard lock(c.mutex);
    // An empty path gives the total over all files; a path never read gives 0.
    return path.isEmpty() ? c.total : c.byPath.value(QFileInfo(path).absoluteFilePath());
}

} // namespace quintaro
