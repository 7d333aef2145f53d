#pragma once
// The administrator's page for the shop database: make a backup and save it in the downloads
// folder, restore the database from a backup archive, and wipe the sales data (twice confirmed,
// the second time by typing the agreed phrase). Pushed as a page of its own from the settings
// page. Each button is disabled only while its own command runs.
#include "providers/settings/database_management_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <optional>

namespace core {
class AppScope;
}
class QFrame;
class QLabel;
class QPushButton;

class DatabaseManagementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseManagementScreen)

public:
    explicit DatabaseManagementScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~DatabaseManagementScreen() override;

    bool isBackupBusy() const { return m_backupBusy; }
    bool isRestoreBusy() const { return m_restoreBusy; }
    bool isResetBusy() const { return m_resetBusy; }
    const std::optional<QString> &lastBackupFileName() const { return m_lastBackupName; }
    QString lastBackupText() const; // the last-backup card's lines; empty while it is hidden

    // "d/M/yyyy HH:mm" (day, month and year unpadded).
    static QString formatBackupTime(const QDateTime &time);

private:
    // The steps the buttons run.
    void _performBackup();
    QCoro::Task<void> _performRestore();
    QCoro::Task<void> _performReset();

    QWidget *_buildWarningBanner();
    QWidget *_buildBackupSection();
    QWidget *_buildRestoreSection();
    QWidget *_buildResetSection();
    QWidget *_buildLastBackupInfo();
    // The last question before a reset: true once the reset phrase was typed and confirmed.
    QCoro::Task<bool> _askResetPhrase();

    QCoro::Task<void> runBackup();
    QCoro::Task<void> runRestore(QString path, QString name);
    QCoro::Task<void> runReset();
    void chooseRestoreFile();
    void setBackupBusy(bool busy);
    void setRestoreBusy(bool busy);
    void setResetBusy(bool busy);
    void refreshLastBackup();

    DatabaseManagementState m_state;
    QPushButton *m_backupButton = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QFrame *m_lastBackupCard = nullptr;
    QLabel *m_lastBackupLabel = nullptr;
    bool m_backupBusy = false;
    bool m_restoreBusy = false;
    bool m_resetBusy = false;
    std::optional<QString> m_lastBackupName;
    std::optional<QDateTime> m_lastBackupTime;
};
