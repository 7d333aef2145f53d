#pragma once
// The settings page's card for the Telegram bot that carries the shop's notices: its token and
// chat id, stored together as "telegram_config". Only an admin or a manager can edit or save it;
// the token is typed hidden and never reaches the console in the clear. Owned by the settings page.
#include <QCoroTask>
#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class SettingsCardHost;

class SettingsTelegramCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsTelegramCard)

public:
    explicit SettingsTelegramCard(SettingsCardHost &host, QWidget *parent = nullptr);

    QString tokenError() const;
    QString chatIdError() const;

    // Fills both entries from the stored setting's text (both empty when it is unreadable).
    void fill(const QString &token, const QString &chatId);
    void redraw();
    // The save button: validates the form and, when valid, runs the save.
    void submit();

private:
    QCoro::Task<void> _saveTelegramConfig();
    bool validate();

    SettingsCardHost &m_host;
    QLineEdit *m_token = nullptr;
    QLabel *m_tokenMessage = nullptr;
    QLineEdit *m_chatId = nullptr;
    QLabel *m_chatIdMessage = nullptr;
    QWidget *m_notice = nullptr;
    QPushButton *m_save = nullptr;
};
