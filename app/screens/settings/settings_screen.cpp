#include "screens/settings/settings_screen.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "models/settings/customer_screen_config.h"
#include "models/settings/telegram_config.h"
#include "providers/login/auth_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/settings/database_management_screen.h"
#include "screens/settings/settings_card_widgets.h"
#include "screens/settings/settings_customer_display_card.h"
#include "screens/settings/settings_data_management_card.h"
#include "screens/settings/settings_feature_switch_card.h"
#include "screens/settings/settings_language_card.h"
#include "screens/settings/settings_logo_card.h"
#include "screens/settings/settings_points_card.h"
#include "screens/settings/settings_telegram_card.h"
#include "screens/settings/settings_text_card.h"
#include "screens/settings/settings_vat_card.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/app_drawer.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using TE = TranslationExtension;
using Kind = core::SnackBarHost::Kind;

namespace {

const core::Logger kLog { QStringLiteral("SettingsScreen") };

// The plain text settings, in their order of appearance (the page places them among the others).
SettingsTextCardOptions textCardOptions(const QString &name)
{
    if (name == u"shop_name")
        return { name, QStringLiteral("shop_name"), {}, {}, false, 0, 1 };
    if (name == u"shop_address")
        return { name, QStringLiteral("shop_address"), {}, {}, false, 0, 3 };
    if (name == u"shop_phone_number")
        return { name, QStringLiteral("phone_number"), {}, {}, false, 0, 1 };
    if (name == u"tax_id")
        return { name, QStringLiteral("tax_id_label"), {}, {}, false, 0, 1 };
    if (name == u"camera_rtsp_url")
        return { name, {}, QStringLiteral("Camera RTSP URL"),
            QStringLiteral("URL สำหรับเชื่อมต่อกล้อง CCTV (เช่น rtsp://user:pass@ip:554/Streaming/tracks/101)"), false, 0,
            1 };
    if (name == u"scale_prefix")
        return { name, {}, QStringLiteral("ตัวเลขนำหน้าบาร์โค้ดเครื่องชั่ง"),
            QStringLiteral("ตัวเลข 2 หลักนำหน้าของบาร์โค้ดสินค้าชั่งน้ำหนัก (เช่น 21)"), true, 2, 1 };
    return { name, {}, QStringLiteral("IP Address ของเครื่องชั่งสำหรับพิมพ์สติกเกอร์"),
        QStringLiteral("ระบุ IP Address ของเครื่องชั่งที่ใช้พิมพ์สติกเกอร์ (เช่น 192.168.1.100)"), false, 0, 1 };
}

// The failure dialog of a load: closed only by its own buttons.
class LoadErrorDialog final : public QDialog
{
public:
    explicit LoadErrorDialog(QWidget *parent)
        : QDialog(parent)
    {
    }
    void closeByButton()
    {
        m_byButton = true;
        done(QDialog::Accepted);
    }

protected:
    void reject() override
    {
        // Escape and the window's close button do not dismiss it.
        if (m_byButton)
            QDialog::reject();
    }

private:
    bool m_byButton = false;
};

QLabel *line(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

SettingsScreen::SettingsScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("SettingsScreen"));
    m_scaffold = PageScaffold::fill(this, TE::tr(QStringLiteral("settings")), PageScaffold::Options { false, false });
    m_scaffold->setObjectName(QStringLiteral("settingsScaffold"));
    buildTitleBar();

    m_body = new QStackedWidget(m_scaffold->body());
    m_scaffold->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    m_scaffold->bodyLayout()->addWidget(m_body);

    m_loadingPage = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addWidget(
        listpage::makeBusyBar(m_loadingPage, QStringLiteral("settingsProgress")), 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingPage);
    m_failurePage = buildFailurePanel();
    m_body->addWidget(m_failurePage);
    m_body->addWidget(buildColumn());

    m_drawer = new AppDrawer(this);

    connect(&settings(), &core::ChangeNotifier::changed, this, &SettingsScreen::redraw);
    connect(&auth(), &core::ChangeNotifier::changed, this, &SettingsScreen::redraw);
    if (m_scope.isRegistered<TranslationProvider>())
        connect(&m_scope.get<TranslationProvider>(), &core::ChangeNotifier::changed, this, &SettingsScreen::redraw);
    redraw();

    // After the first frame: the list, then the logo, neither waiting for the other.
    core::afterFrame(this, [this] {
        core::runDetached(_loadSettings(), kLog.className());
        core::runDetached(m_logoCard->_loadLogo(), kLog.className());
    });
}

SettingsScreen::~SettingsScreen() = default;

AuthProvider &SettingsScreen::auth()
{
    return m_scope.get<AuthProvider>();
}

SettingsProvider &SettingsScreen::settings()
{
    return m_scope.get<SettingsProvider>();
}

// ---- Building --------------------------------------------------------------------------------

void SettingsScreen::buildTitleBar()
{
    // The leading area holds the full-screen menu's button in place of the back button.
    m_menuButton = m_scaffold->addLeadingAction(QStringLiteral("apps"), QStringLiteral("เมนูทั้งหมด"), 100);
    m_menuButton->setObjectName(QStringLiteral("settingsMenuButton"));
    connect(m_menuButton, &QToolButton::clicked, this, [this] { FullScreenMenuOverlay::show(this); });
}

QWidget *SettingsScreen::buildFailurePanel()
{
    auto *panel = new QWidget(m_body);
    panel->setObjectName(QStringLiteral("settingsFailurePanel"));
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch();
    layout->addWidget(
        settingsui::iconLabel(QStringLiteral("error"), 64, QColor(AppTheme::kAccentRed), panel), 0, Qt::AlignCenter);
    m_failureText = settingsui::heading(QString(), AppTheme::kSubtitlePx, panel, false);
    m_failureText->setObjectName(QStringLiteral("settingsFailureText"));
    m_failureText->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_failureText);
    m_tryAgain = new QPushButton(panel);
    m_tryAgain->setObjectName(QStringLiteral("settingsTryAgain"));
    m_tryAgain->setIcon(
        CustomIcons::materialIcon(QStringLiteral("refresh"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_tryAgain, &QPushButton::clicked, this, &SettingsScreen::retry);
    layout->addWidget(m_tryAgain, 0, Qt::AlignCenter);
    layout->addStretch();
    return panel;
}

QWidget *SettingsScreen::buildColumn()
{
    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("settingsColumn"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(m_scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(
        AppTheme::kPageMargin, AppTheme::kPageMargin, AppTheme::kPageMargin, AppTheme::kPageMargin);
    layout->setSpacing(AppTheme::kGapMedium);

    m_heading = settingsui::heading(QString(), AppTheme::kHeadlinePx, content);
    m_heading->setObjectName(QStringLiteral("settingsHeading"));
    layout->addWidget(m_heading);

    auto add = [this, layout](QWidget *card) {
        layout->addWidget(card);
        m_cards.append(card);
    };
    auto addText = [this, add, content](const QString &name) {
        auto *card = new SettingsTextCard(*this, textCardOptions(name), content);
        m_textCards.insert(name, card);
        add(card);
    };
    auto addSwitch = [this, add, content](const FeatureSwitchDef &def) {
        auto *card = new SettingsFeatureSwitchCard(*this, def, content);
        m_switchCards.insert(def.name, card);
        add(card);
    };

    addText(QStringLiteral("shop_name"));
    addText(QStringLiteral("shop_address"));
    addText(QStringLiteral("shop_phone_number"));
    m_languageCard = new SettingsLanguageCard(*this, content);
    add(m_languageCard);
    m_logoCard = new SettingsLogoCard(*this, content);
    add(m_logoCard);
    addText(QStringLiteral("tax_id"));
    m_pointsCard = new SettingsPointsCard(*this, content);
    add(m_pointsCard);
    m_vatCard = new SettingsVatCard(*this, content);
    add(m_vatCard);
    const QList<FeatureSwitchDef> &switches = SettingsFeatureSwitchCard::definitions();
    for (qsizetype i = 0; i < switches.size(); ++i) {
        addSwitch(switches.at(i));
        if (switches.at(i).name == u"instant_stock_mode") {
            m_telegramCard = new SettingsTelegramCard(*this, content);
            add(m_telegramCard);
        }
    }
    m_customerDisplayCard = new SettingsCustomerDisplayCard(*this, content);
    add(m_customerDisplayCard);
    addText(QStringLiteral("camera_rtsp_url"));
    addText(QStringLiteral("scale_prefix"));
    addText(QStringLiteral("label_scale_ip"));
    m_dataCard = new SettingsDataManagementCard(content);
    connect(m_dataCard, &SettingsDataManagementCard::activated, this, &SettingsScreen::openDatabaseManagement);
    add(m_dataCard);
    layout->addStretch();

    m_scroll->setWidget(content);
    return m_scroll;
}

// ---- Drawing ---------------------------------------------------------------------------------

SettingsScreen::Body SettingsScreen::body() const
{
    if (m_body->currentWidget() == m_loadingPage)
        return Body::Loading;
    if (m_body->currentWidget() == m_failurePage)
        return Body::Failure;
    return Body::Column;
}

QString SettingsScreen::failureText() const
{
    return m_failureText->text();
}

QStringList SettingsScreen::shownCards() const
{
    QStringList names;
    for (const QWidget *card : m_cards) {
        if (card->isVisibleTo(m_scroll->widget()))
            names.append(card->objectName());
    }
    return names;
}

void SettingsScreen::redraw()
{
    SettingsProvider &holder = settings();
    m_scaffold->setTitle(TE::tr(QStringLiteral("settings")));
    m_heading->setText(TE::tr(QStringLiteral("shop_settings")));
    m_tryAgain->setText(TE::tr(QStringLiteral("try_again")));
    if (holder.isLoading()) {
        m_body->setCurrentWidget(m_loadingPage);
    } else if (holder.error()) {
        m_failureText->setText(TE::tr(QStringLiteral("error")) + QStringLiteral(": ") + *holder.error());
        m_body->setCurrentWidget(m_failurePage);
    } else {
        m_body->setCurrentWidget(m_scroll);
    }

    for (SettingsTextCard *card : std::as_const(m_textCards))
        card->redraw();
    m_languageCard->redraw();
    m_logoCard->redraw();
    m_pointsCard->redraw();
    m_vatCard->redraw();
    for (SettingsFeatureSwitchCard *card : std::as_const(m_switchCards)) {
        card->redraw();
        const QString parent = card->definition().shownWhileEnabled;
        if (!parent.isEmpty())
            card->setVisible(m_switchCards.value(parent)->isOn());
    }
    m_telegramCard->redraw();
    m_customerDisplayCard->redraw();
    m_dataCard->setVisible(auth().isAdminRole());
}

// ---- Loading ---------------------------------------------------------------------------------

QCoro::Task<void> SettingsScreen::_loadSettings(bool forceRefresh)
{
    auto alive = core::aliveGuard(this);
    if (m_loaded) {
        kLog.given(core::mark::warning, QStringLiteral("Settings already loaded, skipping..."));
        co_return;
    }
    m_loaded = true;
    SettingsProvider *holder = &settings();
    try {
        if (forceRefresh) {
            kLog.given(core::mark::refresh, QStringLiteral("Settings Screen: โหลด settings ใหม่จาก server"));
            co_await holder->loadSettings(true);
        } else if (holder->isLoaded()) {
            kLog.given(core::mark::check,
                QStringLiteral("Settings Screen: ใช้ settings ที่โหลดไว้แล้ว (") + QString::number(holder->settings().size())
                    + QStringLiteral(" items)"));
        } else {
            kLog.given(core::mark::wrench, QStringLiteral("Settings Screen: โหลด settings ครั้งแรก"));
            co_await holder->loadSettings();
        }
    } catch (const std::exception &e) {
        const QString text = settingsui::failureText(e);
        kLog.given(core::mark::cross, QStringLiteral("Settings Screen: Error loading settings: ") + text);
        if (alive)
            _showErrorDialog(text);
        co_return;
    }
    if (!alive)
        co_return;
    fillFrom(holder->settings());
    redraw();
}

void SettingsScreen::fillFrom(const QList<ShopSettings> &list)
{
    for (const ShopSettings &setting : list) {
        const QString &name = setting.variableName();
        const QString &value = setting.variableValue();
        if (SettingsTextCard *card = m_textCards.value(name)) {
            card->setText(value);
        } else if (name == u"logo_url") {
            m_logoUrlText = value;
        } else if (name == u"points_per_unit") {
            m_pointsCard->setStoredText(value);
        } else if (name == u"vat_rate") {
            m_vatCard->setStoredRate(value);
        } else if (name == u"language") {
            m_languageCard->setSelectedLanguage(value);
        } else if (name == u"price_includes_tax") {
            m_vatCard->setPriceIncludesTax(value.toLower() == u"true" || value == u"1");
        } else if (name == u"customer_screen_config") {
            try {
                const CustomerScreenConfig config = CustomerScreenConfig::fromJsonString(value);
                m_customerDisplayCard->fill(config.time(), config.url());
            } catch (const std::exception &e) {
                kLog.given(QStringLiteral("Error parsing customer_screen_config: ") + settingsui::failureText(e));
            }
        } else if (name == u"telegram_config") {
            try {
                const TelegramConfig config = TelegramConfig::fromJsonString(value);
                m_telegramCard->fill(config.token(), config.chatId());
            } catch (const std::exception &e) {
                kLog.given(QStringLiteral("Error parsing telegram_config: ") + settingsui::failureText(e));
            }
        } else if (name == u"listen_line_notification") {
            continue;
        } else if (SettingsFeatureSwitchCard *card = m_switchCards.value(name)) {
            card->setValue(value);
        }
    }
    // Switches the server lacks take their defaults (the instant-stock switch is on).
    for (SettingsFeatureSwitchCard *card : std::as_const(m_switchCards)) {
        if (!card->value())
            card->setValue(card->definition().defaultValue);
    }
    // The address card shows the address the receipts print, whichever name the shop keeps it by.
    if (SettingsTextCard *card = m_textCards.value(QStringLiteral("shop_address")))
        card->setText(settings().address());
}

void SettingsScreen::retry()
{
    if (m_errorDialog)
        m_errorDialog->close();
    m_loaded = false;
    redraw();
    core::runDetached(_loadSettings(true), kLog.className());
}

// ---- Saving ----------------------------------------------------------------------------------

QCoro::Task<bool> SettingsScreen::saveVariable(QString name, QString value)
{
    auto alive = core::aliveGuard(this);
    SettingsProvider *holder = &settings();
    // The message names the card's setting, also where the shop's server keeps the address
    // under another name.
    const QString shownName = name;
    if (name == u"shop_address")
        name = holder->addressSettingName();
    bool saved = false;
    std::optional<QString> thrown;
    try {
        saved = co_await holder->updateSetting(name, value);
    } catch (const std::exception &e) {
        thrown = settingsui::failureText(e);
    } catch (...) {
        thrown = QStringLiteral("unknown failure");
    }
    if (!alive)
        co_return saved && !thrown;
    if (saved && !thrown) {
        // Built now, so a language just saved already shows in the new language.
        core::showSnack(
            this, TE::tr(QStringLiteral("save_success"), { { QStringLiteral("field"), shownName } }), Kind::Success);
        co_return true;
    }
    const QString reason = thrown ? *thrown : holder->error().value_or(QString());
    core::showSnack(this, TE::tr(QStringLiteral("error")) + QStringLiteral(": ") + reason, Kind::Error);
    co_return false;
}

// ---- Failure dialog and navigation -----------------------------------------------------------

void SettingsScreen::_showErrorDialog(const QString &message)
{
    if (m_errorDialog)
        m_errorDialog->deleteLater();
    const bool missingShop = message.contains(QLatin1String("SHOP_NOT_FOUND"))
        || message.contains(QLatin1String("Shop not found")) || message.contains(QStringLiteral("ไม่พบข้อมูลร้านค้า"));

    auto *dialog = new LoadErrorDialog(this);
    dialog->setObjectName(QStringLiteral("settingsErrorDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QHBoxLayout;
    title->addWidget(settingsui::iconLabel(QStringLiteral("error"), 28, QColor(AppTheme::kAccentRed), dialog));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [dialog, buttons](const QString &text, const QString &objectName) {
        auto *button = new QPushButton(text, dialog);
        button->setObjectName(objectName);
        buttons->addWidget(button);
        return button;
    };

    if (missingShop) {
        dialog->setWindowTitle(QStringLiteral("ไม่พบข้อมูลร้านค้า"));
        title->addWidget(settingsui::heading(QStringLiteral("ไม่พบข้อมูลร้านค้า"), AppTheme::kSubtitlePx, dialog), 1);
        layout->addLayout(title);
        layout->addWidget(line(QStringLiteral("ระบบไม่พบข้อมูลร้านค้าในฐานข้อมูล"), dialog));
        layout->addWidget(line(QStringLiteral("สาเหตุที่เป็นไปได้:"), dialog, true));
        layout->addWidget(line(QStringLiteral("• ยังไม่ได้ตั้งค่าข้อมูลร้านค้าในระบบ Backend"), dialog));
        layout->addWidget(line(QStringLiteral("• บัญชีผู้ใช้ไม่ได้เชื่อมโยงกับร้านค้า"), dialog));
        layout->addWidget(line(QStringLiteral("• Token หมดอายุหรือไม่ถูกต้อง"), dialog));
        auto *hint = new QFrame(dialog);
        hint->setObjectName(QStringLiteral("settingsErrorHint"));
        AppTheme::setVariant(hint, QStringLiteral("panel"), QStringLiteral("warning"));
        auto *hintRow = new QHBoxLayout(hint);
        hintRow->addWidget(
            settingsui::iconLabel(QStringLiteral("info"), AppTheme::kIconSize, QColor(AppTheme::kWarning), hint));
        hintRow->addWidget(line(QStringLiteral("กรุณาติดต่อผู้ดูแลระบบเพื่อตั้งค่าข้อมูลร้านค้า"), hint), 1);
        layout->addWidget(hint);
        QPushButton *logout = addButton(QStringLiteral("Logout"), QStringLiteral("settingsErrorLogout"));
        connect(logout, &QPushButton::clicked, this, [this, dialog] {
            dialog->closeByButton();
            logOutFromDialog();
        });
        QPushButton *close = addButton(QStringLiteral("ปิด"), QStringLiteral("settingsErrorClose"));
        connect(close, &QPushButton::clicked, dialog, &LoadErrorDialog::closeByButton);
    } else {
        dialog->setWindowTitle(TE::tr(QStringLiteral("error")));
        title->addWidget(settingsui::heading(TE::tr(QStringLiteral("error")), AppTheme::kSubtitlePx, dialog), 1);
        layout->addLayout(title);
        layout->addWidget(line(message, dialog));
        QPushButton *again = addButton(QStringLiteral("ลองใหม่"), QStringLiteral("settingsErrorRetry"));
        connect(again, &QPushButton::clicked, this, [this, dialog] {
            dialog->closeByButton();
            retry();
        });
    }
    layout->addLayout(buttons);
    m_errorDialog = dialog;
    dialog->open();
}

void SettingsScreen::logOutFromDialog()
{
    AuthProvider *session = &auth();
    std::function<QCoro::Task<void>()> logout = [session] { return session->logout(); };
    core::runDetached(FullScreenMenuOverlay::logOutThenOpenLogin(
                          QPointer<core::Navigator>(core::Navigator::of(this)), std::move(logout), kLog.className()),
        kLog.className());
}

void SettingsScreen::openDatabaseManagement()
{
    if (auto *navigator = core::Navigator::of(this))
        navigator->push(new DatabaseManagementScreen(m_scope));
}
