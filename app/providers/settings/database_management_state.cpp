/*
 * Runs the backup, restore and wipe commands of the shop database and words their results for the
 * user. Each command catches every exception and turns it into the failure text of its outcome, so
 * the caller inspects the outcome instead of catching. The optional part of an outcome is filled
 * only after the whole command has succeeded.
 */
#include "providers/settings/database_management_state.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"

#include <QFileInfo>

namespace {

const core::Logger kLog { QStringLiteral("DatabaseManagementScreen") };

} // namespace

QCoro::Task<DatabaseManagementState::Backup> DatabaseManagementState::backup() const
{
    Backup outcome;
    try {
        const BackupDownloadResult archive = co_await m_service.createBackup();
        // Download and saving share one try block, so savedName is set only once the file is
        // written. The name comes from the path written, not from the one the archive proposed.
        outcome.savedName = QFileInfo(saveFile(archive.bytes, archive.fileName)).fileName();
    } catch (...) {
        outcome.failure = describeFailure(std::current_exception());
    }
    co_return outcome;
}

// The path and name are taken by value, so they stay valid while the restore is waiting.
QCoro::Task<DatabaseManagementState::Restore> DatabaseManagementState::restore(QString path, QString name) const
{
    Restore outcome;
    try {
        outcome.result = co_await m_service.restoreFromBackup(path, name);
    } catch (...) {
        outcome.failure = describeFailure(std::current_exception());
    }
    co_return outcome;
}

// The typed phrase is not compared here: the caller checks it with isResetPhrase before starting
// this.
QCoro::Task<DatabaseManagementState::Reset> DatabaseManagementState::reset() const
{
    Reset outcome;
    try {
        outcome.result = co_await m_service.resetTransactions();
    } catch (...) {
        outcome.failure = describeFailure(std::current_exception());
    }
    co_return outcome;
}

QString DatabaseManagementState::resetPhrase()
{
    return DatabaseManagementService::resetConfirmationPhrase();
}

bool DatabaseManagementState::isResetPhrase(const QString &typed)
{
    return typed == resetPhrase();
}

QString DatabaseManagementState::restoredText(const RestoreResult &result)
{
    return QStringLiteral("✅ กู้คืนข้อมูลสำเร็จ!\n\nร้านค้า: ") + result.shopName + QStringLiteral("\nไฟล์ SQL: ")
        + result.sqlFile + QStringLiteral("\nไฟล์อัปโหลด: ")
        + (result.uploadsRestored ? QStringLiteral("กู้คืนแล้ว") : QStringLiteral("ไม่มี"));
}

QString DatabaseManagementState::resetText(const ResetResult &result)
{
    return QStringLiteral("✅ ล้างข้อมูลสำเร็จ!\n\nตารางที่ล้าง: ") + QString::number(result.tablesTruncated)
        + QStringLiteral("\nลำดับที่รีเซ็ต: ") + QString::number(result.sequencesReset) + QStringLiteral("\nดำเนินการโดย: ")
        + result.performedBy;
}

QString DatabaseManagementState::saveFile(const QByteArray &bytes, const QString &fileName)
{
    try {
        const QString path = DatabaseManagementService::saveToDownloads(bytes, fileName);
        kLog.given(core::mark::check, QStringLiteral("File saved to: ") + path);
        return path;
    } catch (const AppError &e) {
        kLog.given(core::mark::cross, QStringLiteral("Error saving file: ") + e.message());
        // Rethrown unchanged after the console line, so that backup can describe the original
        // failure.
        throw;
    }
}
