/*
 * Builds the card on which the Telegram token and chat id are edited, and saves the pair as one
 * setting. The page puts stored values in through fill(), while redraw() opens or locks the form
 * by what the host's canManage() answers. A press on save runs submit(), which marks wrong entries
 * through validate() and only then starts the coroutine that checks the permission, packs both
 * values into JSON and hands them to the host. The host does the storing and reports its outcome;
 * the card adds its own success message.
 */
#include "screens/settings/settings_telegram_card.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "models/settings/telegram_config.h"
#include "screens/settings/settings_card_host.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

const core::Logger kLog { QStringLiteral("SettingsTelegramCard") };

const QColor kSettingsTelegramBlue(AppTheme::kPrimary);
const QColor kSettingsTelegramOrange(AppTheme::kWarning);
// Shared by the message under the token entry and the snack bar of the save, so both show the same
// pattern. It is display text only; the checks look for nothing but the colon.
const QString kTokenForm = QStringLiteral("123456:ABC-DEF1234");

// A label with an icon beside it, then the entry, then the note and the entry's message.
QLineEdit *labelledEntry(QVBoxLayout *layout, QWidget *parent, const QString &icon, const QString &label,
    const QString &note, const QString &hint, const QString &objectName)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::kGap);
    row->addWidget(settingsui::iconLabel(icon, AppTheme::kIconSize, kSettingsTelegramBlue, parent));
    row->addWidget(settingsui::heading(label, AppTheme::kBodyPx, parent, false), 1);
    layout->addLayout(row);
    auto *entry = new QLineEdit(parent);
    entry->setObjectName(objectName);
    entry->setPlaceholderText(hint);
    layout->addWidget(entry);
    layout->addWidget(settingsui::note(note, AppTheme::kSmallPx, parent));
    // The message label is left to the caller, which has to add it to the layout straight after
    // this call for it to land under the right entry.
    return entry;
}

} // namespace

SettingsTelegramCard::SettingsTelegramCard(SettingsCardHost &host, QWidget *parent)
    : QFrame(parent)
    , m_host(host)
{
    auto *layout = settingsui::cardLayout(this, QStringLiteral("telegramCard"));

    auto *top = new QHBoxLayout;
    top->setSpacing(AppTheme::kGapMedium);
    top->addWidget(settingsui::tintedIcon(QStringLiteral("send"), kSettingsTelegramBlue, QString(), this));
    top->addWidget(settingsui::heading(QStringLiteral("ตั้งค่า Telegram Bot"), AppTheme::kSubtitlePx, this), 1);
    layout->addLayout(top);
    layout->addWidget(settingsui::note(QStringLiteral("สำหรับส่งการแจ้งเตือนผ่าน Telegram Bot"), AppTheme::kBodyPx, this));

    m_token = labelledEntry(layout, this, QStringLiteral("key"), QStringLiteral("Bot Token"),
        QStringLiteral("API Token ที่ได้จาก @BotFather"), QStringLiteral("123456789:ABCdefGHIjklMNOpqrSTUvwxYZ"),
        QStringLiteral("telegramTokenEntry"));
    // Password mode changes only what is drawn: text() still returns the real token, which
    // validation and saving rely on.
    m_token->setEchoMode(QLineEdit::Password);
    m_tokenMessage = settingsui::fieldMessage(this, QStringLiteral("telegramTokenError"));
    layout->addWidget(m_tokenMessage);
    m_chatId = labelledEntry(layout, this, QStringLiteral("chat"), QStringLiteral("Chat ID"),
        QStringLiteral("Chat ID ของกลุ่มหรือช่องที่จะส่งข้อความ"), QStringLiteral("-1001234567890"),
        QStringLiteral("telegramChatIdEntry"));
    m_chatIdMessage = settingsui::fieldMessage(this, QStringLiteral("telegramChatIdError"));
    layout->addWidget(m_chatIdMessage);
    // textEdited fires when the user types but not on setText(), so typing clears the message
    // under that entry while fill() leaves it as it is.
    connect(m_token, &QLineEdit::textEdited, this, [this] { settingsui::setFieldError(m_token, m_tokenMessage, {}); });
    connect(
        m_chatId, &QLineEdit::textEdited, this, [this] { settingsui::setFieldError(m_chatId, m_chatIdMessage, {}); });

    m_notice = new QFrame(this);
    m_notice->setObjectName(QStringLiteral("telegramLockNotice"));
    AppTheme::setVariant(m_notice, QStringLiteral("panel"), QStringLiteral("warning"));
    auto *noticeRow = new QHBoxLayout(m_notice);
    // The icon and text are children of the notice frame, so redraw() shows or hides all of it
    // with one setVisible().
    noticeRow->addWidget(
        settingsui::iconLabel(QStringLiteral("lock"), AppTheme::kIconSize, kSettingsTelegramOrange, m_notice));
    auto *noticeText = new QLabel(QStringLiteral("เฉพาะ Admin และ Manager เท่านั้นที่แก้ไขได้"), m_notice);
    AppTheme::setVariant(noticeText, QStringLiteral("warning"));
    noticeText->setWordWrap(true);
    noticeRow->addWidget(noticeText, 1);
    layout->addWidget(m_notice);

    m_save
        = settingsui::wideButton(QStringLiteral("บันทึก"), QStringLiteral("save"), this, QStringLiteral("telegramSave"));
    connect(m_save, &QPushButton::clicked, this, &SettingsTelegramCard::submit);
    layout->addWidget(m_save);
    // Runs last because it touches both entries, the notice and the save button, which must exist
    // by then.
    redraw();
}

QString SettingsTelegramCard::tokenError() const
{
    return settingsui::shownMessage(m_tokenMessage, this);
}

QString SettingsTelegramCard::chatIdError() const
{
    return settingsui::shownMessage(m_chatIdMessage, this);
}

void SettingsTelegramCard::fill(const QString &token, const QString &chatId)
{
    m_token->setText(token);
    m_chatId->setText(chatId);
}

// Asks the host for the permission on every call and keeps no copy, so a changed role reaches the
// form only when this runs again. The notice is the reverse of the enabled state: it shows exactly
// when editing is locked.
void SettingsTelegramCard::redraw()
{
    const bool allowed = m_host.canManage();
    m_token->setEnabled(allowed);
    m_chatId->setEnabled(allowed);
    m_save->setEnabled(allowed);
    m_notice->setVisible(!allowed);
}

// Works out both messages before setting either, so a form with two mistakes marks both entries at
// once. Surrounding spaces don't count: "   " is an empty token, "123456" fails for lack of a
// colon, and "123456:ABC" passes. The chat id only has to be non-empty. An empty message clears
// the earlier one and counts as valid.
bool SettingsTelegramCard::validate()
{
    const QString token = m_token->text().trimmed();
    QString tokenMessage;
    if (token.isEmpty())
        tokenMessage = QStringLiteral("กรุณากรอก Bot Token");
    else if (!token.contains(u':'))
        tokenMessage = QStringLiteral("Bot Token ต้องมีรูปแบบ: ") + kTokenForm;
    const QString chatMessage = m_chatId->text().trimmed().isEmpty() ? QStringLiteral("กรุณากรอก Chat ID") : QString();
    settingsui::setFieldError(m_token, m_tokenMessage, tokenMessage);
    settingsui::setFieldError(m_chatId, m_chatIdMessage, chatMessage);
    return tokenMessage.isEmpty() && chatMessage.isEmpty();
}

void SettingsTelegramCard::submit()
{
    if (!validate())
        return;
    core::runDetached(_saveTelegramConfig(), QStringLiteral("SettingsScreen"));
}

QCoro::Task<void> SettingsTelegramCard::_saveTelegramConfig()
{
    // Taken before the co_await, since the card can be destroyed while the save is under way.
    auto alive = core::aliveGuard(this);
    // submit() does not look at the role, and the button's state dates from the last redraw(), so
    // the permission is asked for again here, before anything is sent.
    if (!m_host.canManage()) {
        core::showSnack(this,
            QStringLiteral(
                "⚠️ คุณไม่มีสิทธิ์แก้ไขการตั้งค่า Telegram (เฉพาะ "
                "Admin "
                "และ "
                "Manager)"),
            Kind::Error, 4000);
        co_return;
    }
    // The entries are read and trimmed anew, and the rules of validate() are applied again with
    // snack bars instead of field messages. Here the first failing rule ends the save, so at most
    // one message appears.
    const QString token = m_token->text().trimmed();
    const QString chatId = m_chatId->text().trimmed();
    if (token.isEmpty()) {
        core::showSnack(this, QStringLiteral("กรุณากรอก Telegram Bot Token"), Kind::Warning, 4000);
        co_return;
    }
    if (chatId.isEmpty()) {
        core::showSnack(this, QStringLiteral("กรุณากรอก Telegram Chat ID"), Kind::Warning, 4000);
        co_return;
    }
    if (!token.contains(u':')) {
        core::showSnack(this,
            QStringLiteral("⚠️ Telegram Bot Token ต้องมีรูปแบบ: ") + kTokenForm,
            Kind::Error, 4000);
        co_return;
    }
    const TelegramConfig config(token, chatId);
    // The record's text form masks the token.
    kLog.given(core::mark::outbox, QStringLiteral("Sending Telegram config: ") + config.toString());
    // Both values travel as one JSON text under one name, so the token and chat id are never
    // stored apart from each other.
    const bool saved = co_await m_host.saveVariable(QStringLiteral("telegram_config"), config.toJsonString());
    // The guard is tested first because nothing of the card may be touched once it is gone. On a
    // false result the host has already shown the error, so a second message would only repeat it.
    if (!alive || !saved)
        co_return;
    core::showSnack(this, QStringLiteral("✅ บันทึกการตั้งค่า Telegram สำเร็จ"), Kind::Success, 3000);
}
