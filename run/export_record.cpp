/*
 * Keeps a note of each export so a later import can tell whether its solution belongs to the
 * chosen document. While the document is parsed, BackgroundDigest hashes its bytes on one worker
 * thread, and result() turns them into a DocumentDigest. ExportRecord::of and writeExportRecord
 * store that digest with the absolute path, UTC time and frames as JSON. At import,
 * readExportRecord loads the note back, and doubtsAbout compares it with the document now chosen,
 * SOLUC's time and the import report, giving one Spanish warning per doubt.
 */
#include "run/export_record.h"

#include "platform/error.h"
#include "platform/no_follow.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quintaro {

namespace {
// More slots than this without a lesson suggest a solution of other tables.
constexpr qint64 kFewSlots = 3;
// File times may be kept to the two seconds (FAT).
constexpr qint64 kClockSlackSeconds = 2;

// Record times are kept in UTC; messages show them in the person's local time.
QString localTime(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }
} // namespace

// A single thread runs batches in the order they were handed over, so the digest sees the bytes in
// file order.
BackgroundDigest::BackgroundDigest(ContentDigest::Kind kind) : m_hash(kind) { m_pool.setMaxThreadCount(1); }

BackgroundDigest::~BackgroundDigest()
{
    // The queued batch that has not started is dropped, but the running one is waited for, since
    // it writes m_hash and m_size through `this`.
    m_pool.clear();
    m_pool.waitForDone();
}

namespace {
// Handing the hash every 64 KiB piece on its own costs the parse more than the hash does.
constexpr qint64 kBytesPerBatch = 1 << 20;
} // namespace

void BackgroundDigest::add(const QByteArray& piece)
{
    m_batch.push_back(piece);
    m_batchBytes += piece.size();
    // Pieces only gather here until they reach 1 MiB; for example, sixteen 64 KiB pieces start one
    // hash task.
    if (m_batchBytes >= kBytesPerBatch)
        hashBatch();
}

void BackgroundDigest::hashBatch()
{
    // The batch before is done first: a reader faster than the hash waits here, and the hash is
    // touched by one batch at a time.
    m_pool.waitForDone();
    // The batch is moved into the task, so the next batch fills while this one is hashed; m_size
    // is only written on the worker thread.
    m_pool.start([this, batch = std::move(m_batch)] {
        for (const QByteArray& piece : batch) {
            m_hash.add(piece);
            m_size += piece.size();
        }
    });
    // The moved-from vector is reset so the next batch starts empty.
    m_batch = {};
    m_batchBytes = 0;
}

DocumentDigest BackgroundDigest::result()
{
    // The digest is computed once and cached, so pieces added after the first call do not change
    // it; waitForDone makes m_size and m_hash final before they are read.
    if (!m_result) {
        hashBatch();
        m_pool.waitForDone();
        m_result = DocumentDigest{m_size, m_hash.hex(), m_hash.kind()};
    }
    return *m_result;
}

ExportRecord ExportRecord::of(const QString& path, const DocumentDigest& digest)
{
    ExportRecord record;
    record.document = QFileInfo(path).absoluteFilePath();
    record.size = digest.size;
    record.hash = digest.hash;
    record.hashKind = digest.kind;
    record.time = QDateTime::currentDateTimeUtc();
    return record;
}

bool ExportRecord::isOf(const QString& path, const DocumentDigest& digest) const
{
    // A record with an empty hash never matches, even when the path and size agree.
    return QFileInfo(path).absoluteFilePath() == document && digest.size == size && !hash.isEmpty()
        && digest.kind == hashKind && digest.hash == hash;
}

void writeExportRecord(const QString& path, const ExportRecord& record)
{
    const QJsonObject json{
        {QStringLiteral("documento"), record.document},
        {QStringLiteral("bytes"), double(record.size)},
        {QString::fromLatin1(ContentDigest::nameOf(record.hashKind)), QString::fromLatin1(record.hash)},
        {QStringLiteral("fecha"), record.time.toString(Qt::ISODateWithMs)},
        {QStringLiteral("marcos"), QJsonArray::fromStringList(record.frames)},
    };
    if (const auto failure = writeWholeFile(path, QJsonDocument(json).toJson()))
        throw RunError(QStringLiteral("No se puede escribir %1: %2").arg(QDir::toNativeSeparators(path), failure->reason));
}

std::optional<ExportRecord> readExportRecord(const WorkDir& dir, QString* unreadable)
{
    const QStringList found = dir.filesNamed(kExportRecordFile);
    // A missing note is not a fault: `unreadable` is left untouched, unlike every failure below.
    if (found.isEmpty())
        return std::nullopt;
    const auto cannotRead = [&](const QString& what) -> std::optional<ExportRecord> {
        if (unreadable)
            *unreadable = QStringLiteral("%1. Es la nota de la última exportación: sin ella no se comprueba que la "
                                         "solución sea de este documento. Si duda, exporte de nuevo y resuelva el "
                                         "horario otra vez en Velmora.")
                              .arg(what);
        return std::nullopt;
    };
    const auto damaged = [&](const QString& why) {
        return cannotRead(QStringLiteral("No se puede leer %1: %2").arg(QDir::toNativeSeparators(found.front()), why));
    };
    QByteArray bytes;
    try {
        // Reading refuses notes that are too large or are not plain files, and throws; its message
        // becomes the reason given.
        bytes = readSmallFile(found.front(), kExportRecordMaxBytes);
    } catch (const RunError& e) {
        return cannotRead(e.message());
    }
    QJsonParseError parsed;
    const QJsonObject json = QJsonDocument::fromJson(bytes, &parsed).object();
    // Valid JSON that is not an object yields an empty object here and is caught below by the
    // missing document.
    if (parsed.error != QJsonParseError::NoError)
        return damaged(QStringLiteral("está dañada"));
    ExportRecord record;
    record.document = json.value(QStringLiteral("documento")).toString();
    // A missing size becomes -1, which never equals a real digest size, so such a note always
    // counts as a changed document.
    record.size = qint64(json.value(QStringLiteral("bytes")).toDouble(-1));
    // Records written before the digest was XXH3 hold an MD5.
    for (const auto kind : {ContentDigest::Kind::Xxh128, ContentDigest::Kind::Md5}) {
        const QJsonValue hash = json.value(QString::fromLatin1(ContentDigest::nameOf(kind)));
        if (hash.isString()) {
            record.hash = hash.toString().toLatin1();
            record.hashKind = kind;
            break;
        }
    }
    record.time = QDateTime::fromString(json.value(QStringLiteral("fecha")).toString(), Qt::ISODateWithMs);
    for (const QJsonValue& frame : json.value(QStringLiteral("marcos")).toArray())
        record.frames << frame.toString();
    // Only the path and the time are required; a missing hash or frames still gives a record.
    if (record.document.isEmpty() || !record.time.isValid())
        return damaged(QStringLiteral("le faltan el documento o la fecha"));
    return record;
}

QStringList doubtsAbout(const std::optional<ExportRecord>& record, const QString& document,
                        const DocumentDigest& digest, const QDateTime& solucTime, const ImportReport& report)
{
    QStringList doubts;
    if (record) {
        const QFileInfo chosen(document);
        const bool samePath = chosen.absoluteFilePath() == record->document;
        const bool sameContent
            = digest.size == record->size && digest.kind == record->hashKind && digest.hash == record->hash;
        // A moved but identical document (same bytes, new path) raises no doubt; only a different
        // path with different bytes is called another document.
        if (!samePath && !sameContent)
            doubts << QStringLiteral(
                          "Las tablas de Velmora se exportaron el %1 desde otro documento (%2), no desde %3. "
                          "Si la solución es de aquel documento, impórtela en él; si no, exporte este "
                          "documento y resuelva de nuevo el horario en Velmora.")
                          .arg(localTime(record->time), QDir::toNativeSeparators(record->document),
                               QDir::toNativeSeparators(chosen.absoluteFilePath()));
        else if (!sameContent)
            doubts << QStringLiteral("El documento %1 ha cambiado desde que se exportó el %2. Compruebe que la "
                                     "solución sigue valiendo; si no, exporte de nuevo y resuelva el horario en "
                                     "Velmora.")
                          .arg(QDir::toNativeSeparators(chosen.absoluteFilePath()), localTime(record->time));
        // This is positive when the export is later than SOLUC; for example, SOLUC at 10:00:00 and
        // an export at 10:00:03 gives 3 > 2 and a doubt, while 2 seconds is tolerated.
        if (solucTime.isValid() && solucTime.secsTo(record->time) > kClockSlackSeconds)
            doubts << QStringLiteral("La solución SOLUC (del %1) es anterior a la última exportación (del %2): "
                                     "Velmora todavía no ha resuelto el horario de estas tablas. Resuélvalo en "
                                     "Velmora antes de importar.")
                          .arg(localTime(solucTime), localTime(record->time));
    }
    // A few unmatched slots are allowed; the message names at most ten subject/group pairs.
    if (report.slotsWithoutLesson > kFewSlots)
        doubts << QStringLiteral("%1 franjas de SOLUC no encuentran su sesión en ASIGT (asignatura/grupo: %2): la "
                                 "solución puede ser de otras tablas. Exporte de nuevo y resuelva el horario en "
                                 "Velmora.")
                      .arg(report.slotsWithoutLesson)
                      .arg(report.pairsWithoutLesson.keys().mid(0, 10).join(QStringLiteral(", ")));
    return doubts;
}

} // namespace quintaro
