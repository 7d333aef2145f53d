#pragma once
// The back-office page on which the shop chooses how the counter asks for QR payments
// ("/payment-integration-settings", administrators): the QR mode, the PromptPay id, the merchant
// apps' ids read from their own QR codes, the payment gateway's credentials (the key shown
// hidden, never logged) and the payment-socket client id. Owned by the navigator.
#include "providers/settings/payment_integration_state.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>

class AuthProvider;
class FormField;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SettingsProvider;
class TranslationProvider;

namespace core {
class AppScope;
}

class PaymentIntegrationSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentIntegrationSettingsScreen)

public:
    using App = PaymentIntegrationState::App;

    explicit PaymentIntegrationSettingsScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~PaymentIntegrationSettingsScreen() override;

    // What the page holds, for the tests that drive it.
    const std::optional<QString> &selectedMode() const { return m_mode; }
    const QString &promptPayKind() const { return m_promptPayKind; }
    bool isLoaded() const { return m_loaded; }
    bool isImportBusy(App app) const;
    std::optional<QString> importConfigText(App app) const;

    // The operations the buttons run, to their end.
    QCoro::Task<void> loadSettings();
    QCoro::Task<bool> saveVariable(QString name, QString value);
    QCoro::Task<void> saveQrMode();
    QCoro::Task<void> savePromptPayConfig();
    QCoro::Task<void> saveBeamPaymentConfig();
    QCoro::Task<void> saveSocketClientId();
    QCoro::Task<void> selectImage(App app);
    QCoro::Task<void> processImage(App app);
    QCoro::Task<void> readTypedPayload(QString payload);
    QCoro::Task<void> saveImportedConfig(App app);

private:
    struct Import
    {
        QByteArray image;
        bool busy = false;
        std::optional<PaymentIntegrationState::Fields> fields;
        std::optional<QString> configText;
        QLabel *picture = nullptr;
        QLabel *progress = nullptr;
        QLabel *fieldList = nullptr;
        QPushButton *pick = nullptr;
        QPushButton *save = nullptr;
    };

    QWidget *buildModePanel();
    QWidget *buildPromptPayPanel();
    QWidget *buildImportPanel(App app);
    QWidget *buildBeamPanel();
    QWidget *buildSocketPanel();
    void showModePanel();
    void refreshImport(App app);
    void updatePromptPayKind();
    bool canEdit() const;
    QCoro::Task<std::optional<QString>> askTypedPayload();
    void showMessage(const QString &text, int kind, int durationMs = 4000, bool closeAction = false);

    core::AppScope &m_scope;
    SettingsProvider &m_settings;
    AuthProvider &m_auth;
    TranslationProvider &m_translations;
    PaymentIntegrationState m_state;
    bool m_loadStarted = false;
    bool m_loaded = false;
    std::optional<QString> m_mode;
    QString m_promptPayKind = QStringLiteral("phone");
    std::map<App, Import> m_imports;

    QComboBox *m_modeBox = nullptr;
    QLabel *m_modeError = nullptr;
    QHash<QString, QWidget *> m_modePanels;
    QComboBox *m_kindBox = nullptr;
    FormField *m_promptPayId = nullptr;
    QPushButton *m_preview = nullptr;
    FormField *m_merchantId = nullptr;
    FormField *m_apiKey = nullptr;
    QLabel *m_beamSet = nullptr;
    FormField *m_systemId = nullptr;
    FormField *m_shopId = nullptr;
};
