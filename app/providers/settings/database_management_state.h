#pragma once
// What the shop database page runs and says: the backup (its archive saved in the downloads
// folder), the restore from an archive, the wipe of the sales data behind its typed phrase, and
// the texts of their successes. A command still on its way when this object goes ends with its
// client (a failure) and touches nothing of it afterwards. Owned by the database page.
#include "models/shared/reset_result.h"
#include "models/shared/restore_result.h"
#include "services/settings/database_management_service.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class DatabaseManagementState final
{
public:
    // Each command's end: its result, or the failure's text.
    struct Backup
    {
        std::optional<QString> savedName; // the saved file's name
        QString failure;
    };
    struct Restore
    {
        std::optional<RestoreResult> result;
        QString failure;
    };
    struct Reset
    {
        std::optional<ResetResult> result;
        QString failure;
    };

    QCoro::Task<Backup> backup() const;
    QCoro::Task<Restore> restore(QString path, QString name) const;
    QCoro::Task<Reset> reset() const;

    // The phrase the wipe's last confirmation asks for, and whether the typed text is it (exactly:
    // case counts and nothing is trimmed).
    static QString resetPhrase();
    static bool isResetPhrase(const QString &typed);
    // The success snack bars' texts.
    static QString restoredText(const RestoreResult &result);
    static QString resetText(const ResetResult &result);

private:
    // Writes the archive under one safe file-name component inside the downloads folder: its path.
    static QString saveFile(const QByteArray &bytes, const QString &fileName);

    DatabaseManagementService m_service;
};
