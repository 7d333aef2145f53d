/*
 * Sends the backup, restore and reset commands to the server and turns each answer into a result
 * or an exception, logging the outcome. The public command methods build the request and pass it
 * to a free coroutine, which owns it until the answer arrives. A backup comes back as bytes and a
 * file name in memory; nothing reaches the disk until the caller hands them to saveToDownloads.
 * File names taken from the server or from a caller are cleaned before they are used in a path.
 */
#include "services/settings/database_management_service.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"
#include "services/settings/database_reset_phrase.h"
#include "utils/download_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <exception>
#include <utility>

namespace {

const core::Logger kLog { QStringLiteral("DatabaseManagement") };

// The "data" object of a command's answer; a missing one fails like a missing member, and so
// does a refusal or an answer that is no JSON object.
QJsonObject dataObject(const ApiResponse &answer)
{
    return AnswerShape::dataObject(answer, QStringLiteral("the database command"));
}

// A backup answer carries the archive; a JSON refusal or a text or HTML page in its place is a
// failure, whatever the status said. Its text, when there is one.
std::optional<QString> notAnArchive(const ApiResponse &answer)
{
    // Lower case and a containment test let the check match whatever the header's spelling or
    // added parameters, as in "Application/JSON; charset=utf-8".
    const QByteArray type = answer.header("content-type").toLower();
    if (type.contains("json")) {
        // The backup request asks for raw bytes, so a JSON refusal has to be parsed here before
        // its text can be read.
        const QJsonObject body = QJsonDocument::fromJson(answer.rawBody).object();
        return AnswerShape::refusalText(body, QStringLiteral("The server's answer is not a backup file"));
    }
    if (type.startsWith("text/") || type.contains("html"))
        return QStringLiteral("The server's answer is not a backup file");
    // Any other content type, an empty one included, counts as an archive; the bytes themselves
    // are not examined.
    return std::nullopt;
}

// The console lines of a failed restore or reset: the message and, with an answer, its body.
void logCommandFailure(const std::exception_ptr &failure, const QString &what)
{
    // Rethrowing the captured failure lets this one helper sort it by type for both restore and
    // reset. The exception ends in this function; the callers then pass the original on with their
    // own `throw`.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiFailure &e) {
        kLog.line(core::mark::cross, what + QStringLiteral(" failed: ") + e.message());
        // A failure may come without an answer, so the response is tested before its body is read.
        if (e.response() && !e.response()->rawBody.isEmpty())
            kLog.detail(QStringLiteral("Error details: ") + e.response()->bodyText());
    } catch (...) {
        // Other failures reach the caller unchanged without a line of their own.
    }
}

// The answers are read by free coroutines that own their request: the service may be gone by the
// time an answer arrives.
QCoro::Task<BackupDownloadResult> backupTask(QCoro::Task<ApiResponse> request)
{
    try {
        const ApiResponse answer = co_await std::move(request);
        if (const std::optional<QString> refusal = notAnArchive(answer)) {
            // The console gets an excerpt of the refusal, while the exception carries the whole
            // text for the caller.
            kLog.line(core::mark::cross, QStringLiteral("Backup failed: ") + consoleExcerpt(*refusal));
            throw AppError(*refusal);
        }
        BackupDownloadResult result;
        result.bytes = answer.rawBody;
        result.fileName = DatabaseManagementService::fileNameFromDisposition(answer.header("content-disposition"));
        // The name is empty when the header is missing, has no file name in the expected form, or
        // cleans down to nothing; the time-stamped default then takes its place.
        if (result.fileName.isEmpty())
            result.fileName = DatabaseManagementService::defaultBackupFileName();
        kLog.line(core::mark::check, QStringLiteral("Backup created successfully: ") + result.fileName);
        kLog.detail(QStringLiteral("File size: ") + QString::number(result.bytes.size()) + QStringLiteral(" bytes"));
        co_return result;
    } catch (const ApiFailure &e) {
        kLog.line(core::mark::cross, QStringLiteral("Backup failed: ") + e.message());
        throw;
    }
}

QCoro::Task<RestoreResult> restoreTask(QCoro::Task<ApiResponse> request)
{
    try {
        const ApiResponse answer = co_await std::move(request);
        // Reading the answer stays inside the try, so an answer without usable data goes through
        // the same logging helper and rethrow as a failed request.
        const RestoreResult result = RestoreResult::fromJson(dataObject(answer));
        kLog.line(core::mark::check, QStringLiteral("Database restored successfully"));
        kLog.detail(QStringLiteral("Shop: ") + result.shopName);
        kLog.detail(QStringLiteral("SQL File: ") + result.sqlFile);
        kLog.detail(QStringLiteral("Uploads Restored: ")
            + (result.uploadsRestored ? QStringLiteral("true") : QStringLiteral("false")));
        co_return result;
    } catch (...) {
        logCommandFailure(std::current_exception(), QStringLiteral("Restore"));
        throw;
    }
}

// Carries a failure found before any request was made into a task, so the caller meets it when
// awaiting, as it would a server failure. The co_return is never reached, but it makes this
// function a coroutine; without it the exception would leave restoreFromBackup at the call itself.
QCoro::Task<RestoreResult> failedRestore(std::exception_ptr failure)
{
    std::rethrow_exception(failure);
    co_return RestoreResult {};
}

QCoro::Task<ResetResult> resetTask(QCoro::Task<ApiResponse> request)
{
    try {
        const ApiResponse answer = co_await std::move(request);
        const ResetResult result = ResetResult::fromJson(dataObject(answer));
        kLog.line(core::mark::check, QStringLiteral("Reset completed successfully"));
        kLog.detail(QStringLiteral("Tables truncated: ") + QString::number(result.tablesTruncated));
        kLog.detail(QStringLiteral("Sequences reset: ") + QString::number(result.sequencesReset));
        kLog.detail(QStringLiteral("Performed by: ") + result.performedBy);
        co_return result;
    } catch (...) {
        // Catches everything so that the helper sees each failure; the bare `throw` afterwards
        // keeps the exception's original type for the caller.
        logCommandFailure(std::current_exception(), QStringLiteral("Reset"));
        throw;
    }
}

} // namespace

DatabaseManagementService::DatabaseManagementService()
    : BaseApiService(QStringLiteral("DatabaseManagementService"))
{
}

QCoro::Task<BackupDownloadResult> DatabaseManagementService::createBackup() const
{
    kLog.line(core::mark::package, QStringLiteral("Creating backup..."));
    RequestOptions options;
    // The answer is an archive and must arrive as unchanged bytes, which backupTask copies into
    // the result. The command also gets its own receive timeout.
    options.rawBytes = true;
    options.receiveTimeout = kBackupTimeout;
    return backupTask(post(QStringLiteral("/database/backup"), QJsonValue(), options));
}

// This is a plain function, not a coroutine: the file is opened and read in full before it
// returns. The path is therefore not needed once the upload is under way, and the file may change
// or vanish without affecting it.
QCoro::Task<RestoreResult> DatabaseManagementService::restoreFromBackup(QString filePath, QString fileName) const
{
    kLog.line(core::mark::refresh, QStringLiteral("Starting database restore..."));
    kLog.detail(QStringLiteral("File: ") + fileName);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString message = QStringLiteral("Cannot read the backup file: ") + file.errorString();
        kLog.line(core::mark::cross, QStringLiteral("Restore failed: ") + message);
        return failedRestore(std::make_exception_ptr(AppError(message)));
    }
    RequestOptions options;
    options.receiveTimeout = kRestoreTimeout;
    // The whole archive is held in memory as one form part. It is sent under the given `fileName`,
    // which need not match the last part of `filePath`.
    QList<MultipartField> parts { MultipartField::file(
        QStringLiteral("file"), fileName, file.readAll(), QByteArrayLiteral("application/zip")) };
    return restoreTask(upload(QStringLiteral("/database/restore"), std::move(parts), QStringLiteral("POST"), options));
}

QCoro::Task<ResetResult> DatabaseManagementService::resetTransactions() const
{
    kLog.line(core::mark::wastebasket, QStringLiteral("Resetting all transactions..."));
    // The confirmation phrase is added here without asking anyone, so any question to the user has
    // to come before this call.
    const QJsonObject body { { QStringLiteral("confirm_token"), resetConfirmationPhrase() } };
    return resetTask(post(QStringLiteral("/database/reset-transactions"), body));
}

QString DatabaseManagementService::resetConfirmationPhrase()
{
    return QString::fromLatin1(database_reset::kConfirmPhrase);
}

// For attachment; filename="shop.zip" the pattern captures shop.zip, and the quotes are optional.
// A header with only the filename*= form does not match, because the equals sign must follow
// "filename" directly, and gives an empty name. Callers take empty to mean that no name was
// offered.
QString DatabaseManagementService::fileNameFromDisposition(const QByteArray &header)
{
    if (header.isEmpty())
        return {};
    static const QRegularExpression pattern(QStringLiteral("filename=\"?([^\"]+)\"?"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(header));
    if (!match.hasMatch())
        return {};
    // The name comes from the server, so it is cleaned before anyone builds a path from it.
    return safeFileName(match.captured(1));
}

QString DatabaseManagementService::safeFileName(const QString &name)
{
    return downloadfiles::safeFileName(name);
}

// The number is the clock's milliseconds since the epoch: at 1700000000000 the name is
// database_backup_1700000000000.zip. Backups made at different milliseconds thus get different
// names.
QString DatabaseManagementService::defaultBackupFileName()
{
    return QStringLiteral("database_backup_") + QString::number(core::Clock::nowMsecsSinceEpoch())
        + QStringLiteral(".zip");
}

QString DatabaseManagementService::downloadsFolder()
{
    return downloadfiles::downloadsFolder(false);
}

void DatabaseManagementService::setDownloadsFolderProvider(std::function<QString()> provider)
{
    downloadfiles::setDownloadsFolderProvider(std::move(provider));
}

// Returns the full path written, or throws AppError when the folder, the name's place or the write
// fails. A file of the same name already in the folder is replaced.
QString DatabaseManagementService::saveToDownloads(const QByteArray &bytes, const QString &fileName)
{
    const QString folder = downloadsFolder();
    // mkpath creates missing parent folders too and succeeds when the folder already exists, so
    // only an unknown or uncreatable folder fails.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw AppError(QStringLiteral("Cannot access downloads directory"));
    // Cleaned here as well, since the name may come from a caller and not from createBackup. A
    // name with nothing left after cleaning gets the default one.
    QString name = safeFileName(fileName);
    if (name.isEmpty())
        name = defaultBackupFileName();
    const QDir dir(folder);
    // cleanPath resolves any ".." first, so the check below compares the real parent: a name like
    // ../x.zip would land one folder up and be refused.
    const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
    // The cleaned name has no separators, but check where it lands all the same.
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(dir.absolutePath()))
        throw AppError(QStringLiteral("Refusing to write outside the downloads directory"));
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
    // leaves an older file of that name intact.
    QSaveFile file(path);
    // The order matters: commit is reached only after every byte was accepted. A short write, for
    // example on a full disk, stops before it, and the temporary file is discarded with the
    // object.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
    return path;
}
