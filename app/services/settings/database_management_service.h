#pragma once
// The REST client of the shop database's three administrator commands: make a backup archive and
// hand its bytes over, restore the database from such an archive, and wipe the sales data while
// keeping the master data. Its callers receive the HTTP client's own failures (ApiFailure), not
// the mapped user messages. Also saves a backup into the user's downloads folder, under a file
// name reduced to one safe component.
#include "models/shared/backup_download_result.h"
#include "models/shared/reset_result.h"
#include "models/shared/restore_result.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

class DatabaseManagementService final : public BaseApiService
{
public:
    DatabaseManagementService();

    // POST "/database/backup"; the answer's bytes and the name from its "Content-Disposition"
    // (or "database_backup_<ms>.zip"). Waits up to 600 s for the answer.
    QCoro::Task<BackupDownloadResult> createBackup() const;
    // POST "/database/restore" with the file at `filePath` as the multipart field "file", sent
    // under `fileName`. Waits up to 900 s. A file that cannot be read fails with AppError.
    QCoro::Task<RestoreResult> restoreFromBackup(QString filePath, QString fileName) const;
    // POST "/database/reset-transactions" with {"confirm_token": the confirmation phrase}.
    QCoro::Task<ResetResult> resetTransactions() const;

    static QString resetConfirmationPhrase();
    static constexpr std::chrono::seconds kBackupTimeout { 600 };
    static constexpr std::chrono::seconds kRestoreTimeout { 900 };

    // ---- Backup file names ----
    // The name a "Content-Disposition" value gives (filename=, quoted or bare), reduced by
    // safeFileName; empty when the header has none or nothing usable remains.
    static QString fileNameFromDisposition(const QByteArray &header);
    // One file-name component of `name` (downloadfiles::safeFileName).
    static QString safeFileName(const QString &name);
    // "database_backup_" + milliseconds since the epoch (core::Clock) + ".zip".
    static QString defaultBackupFileName();

    // ---- The downloads folder ----
    // The user's downloads folder; empty when the platform has none (downloadfiles::downloadsFolder
    // without the documents fallback).
    static QString downloadsFolder();
    // Tests: where downloadsFolder() looks instead of the platform (an empty answer means none);
    // an empty function returns to the platform. Every downloads folder of the program follows it.
    static void setDownloadsFolderProvider(std::function<QString()> provider);
    // Writes the bytes to downloadsFolder() + "/" + safeFileName(fileName) (an unusable name gets
    // the default name), replacing a file of that name; the path written. Fails with AppError
    // ("Cannot access downloads directory", or the write failure).
    static QString saveToDownloads(const QByteArray &bytes, const QString &fileName);
};
