#pragma once
// The installer's console, opened by the login screen after a staff code was verified: it switches
// the device to an on-premises server on the shop's network (stores the local-mode record, can
// write the server's configuration file, then ends the process so the next start runs in local
// mode), and it shows and wipes what the device keeps in its two stores. Opened with open(); the
// opener awaits finished(). Ending the process goes through a replaceable handler.
#include "core/ui/snack_bar_host.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class CacheContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class LocalModeDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalModeDialog)

public:
    explicit LocalModeDialog(QWidget *parent = nullptr);
    ~LocalModeDialog() override;

    // The database-name field's check: none when acceptable, else the message.
    static std::optional<QString> validateDatabaseName(const QString &text);

    // Where the on-premises server's configuration file is written: "C:\pos_data\server_config.json"
    // on Windows, the application-data folder elsewhere (where that drive does not exist).
    static QString serverConfigFilePath();

    // What ends the process after the create action (exit code 0). Empty: QCoreApplication::exit.
    // Tests replace it so the test runner keeps running.
    using ExitHandler = std::function<void(int code)>;
    static void setExitHandler(ExitHandler handler);
    static constexpr int kExitDelayMs = 1500;

    // The application-wide holders the wipe clears; without one only the stores are wiped.
    void setCacheContext(CacheContext *context) { m_cacheContext = context; }

    bool isCreating() const { return m_creating; }
    bool isClearing() const { return m_clearing; }
    QString apiUrlError() const;
    QString databaseNameError() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // None when the address points into the local network (localhost, 10/8, 127/8,
    // 172.16-31/12, 192.168/16), else the message to show. Port and path are not examined.
    static std::optional<QString> _validateLocalApiUrl(const QString &text);
    // The actions, as their buttons run them.
    void _handleCreate();
    QCoro::Task<void> _handleClearCache();
    void _handleViewCachedData();

    QWidget *buildConfigurationTab();
    QWidget *buildClearCacheTab();
    bool validateForm();
    void writeServerConfig(const QString &apiBaseUrl, const QString &databaseName) const;
    void setCreating(bool creating);
    void setClearing(bool clearing);
    void runClear();

    CacheContext *m_cacheContext = nullptr;
    bool m_creating = false;
    bool m_clearing = false;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_apiUrl = nullptr;
    QLineEdit *m_databaseName = nullptr;
    QLabel *m_apiUrlError = nullptr;
    QLabel *m_databaseNameError = nullptr;
    QCheckBox *m_createConfig = nullptr;
    QPushButton *m_createButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_viewButton = nullptr;
};
