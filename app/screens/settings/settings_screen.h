#pragma once
// The back-office page on which an admin or manager edits the shop settings the server stores by
// name: one long scrolling column of cards (plain texts, language, logo, points, VAT, feature
// switches, Telegram, customer display, devices, and for admins the database page). It reads and
// writes through the settings holder, except the logo and the idle picture, which go through its
// own settings client. Created by the "/settings" route; released when the route closes.
#include "providers/settings/settings_page_state.h"
#include "screens/settings/settings_card_host.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace core {
class AppScope;
}

class AppDrawer;
class PageScaffold;
class QDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class SettingsCustomerDisplayCard;
class SettingsDataManagementCard;
class SettingsFeatureSwitchCard;
class SettingsLanguageCard;
class SettingsLogoCard;
class SettingsPointsCard;
class SettingsTelegramCard;
class SettingsTextCard;
class SettingsVatCard;
class TranslationProvider;

class SettingsScreen final : public QWidget, public SettingsCardHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    // What the body shows: the progress indicator, the failure panel or the column of cards.
    enum class Body { Loading, Failure, Column };
    Q_ENUM(Body)

    explicit SettingsScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~SettingsScreen() override;

    // ---- The cards' host
    // Updates one setting through the holder; a green snack bar names the setting on success, a
    // red one carries the holder's error otherwise. Never throws.
    QCoro::Task<bool> saveVariable(QString name, QString value) override;
    AuthProvider &auth() override;
    SettingsProvider &settings() override;
    SettingsPageState &pageState() override { return m_pageState; }
    void redraw() override;

    // "Try again" of the failure panel and dialog: loads the holder again from the server, which
    // also clears an error left by a failed save.
    void retry();

    // ---- What the page shows, for the route and for tests
    Body body() const;
    QString failureText() const;
    bool isLoadedFlag() const { return m_loaded; }
    // Object names of the column's cards shown, top to bottom.
    QStringList shownCards() const;

    // The "logo_url" setting as loaded (no card shows it).
    QString logoUrlText() const { return m_logoUrlText; }

private:
    // Fills the entries from the holder's list, loading it first when it has not loaded yet (or,
    // forced, loading it again from the server). Runs once until "try again" clears the flag.
    QCoro::Task<void> _loadSettings(bool forceRefresh = false);
    // The failure dialog of a load that threw; a missing shop offers the logout.
    void _showErrorDialog(const QString &message);
    void buildTitleBar();
    QWidget *buildFailurePanel();
    QWidget *buildColumn();
    void fillFrom(const QList<ShopSettings> &list);
    void openDatabaseManagement();
    void logOutFromDialog();

    core::AppScope &m_scope;
    SettingsPageState m_pageState;
    bool m_loaded = false;
    QString m_logoUrlText;

    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_menuButton = nullptr;
    AppDrawer *m_drawer = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_failurePage = nullptr;
    QLabel *m_failureText = nullptr;
    QPushButton *m_tryAgain = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_heading = nullptr;
    QList<QWidget *> m_cards; // the column's cards in order
    QHash<QString, SettingsTextCard *> m_textCards;
    QHash<QString, SettingsFeatureSwitchCard *> m_switchCards;
    SettingsLanguageCard *m_languageCard = nullptr;
    SettingsLogoCard *m_logoCard = nullptr;
    SettingsPointsCard *m_pointsCard = nullptr;
    SettingsVatCard *m_vatCard = nullptr;
    SettingsTelegramCard *m_telegramCard = nullptr;
    SettingsCustomerDisplayCard *m_customerDisplayCard = nullptr;
    SettingsDataManagementCard *m_dataCard = nullptr;
    QPointer<QDialog> m_errorDialog;
};
