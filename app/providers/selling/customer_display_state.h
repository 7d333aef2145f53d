#pragma once
// The state of the customer display window: the last cart and gateway QR code that the counter
// sent, the idle picture's setting and its one-shot idle timer, and which of the display's modes
// is shown. Fed by the window's method calls ("cart_update", "beam_qr_code",
// "reload_idle_config"); reads the shop settings through the display's own SettingsProvider.
// Owned by the display window's root.
#include "core/change_notifier.h"
#include "models/settings/customer_screen_config.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>

class SettingsProvider;

class CustomerDisplayState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDisplayState)

public:
    // First match wins, in this order.
    enum class Mode { Loading, IdlePicture, GatewayQr, PromptPayQr, Empty, Cart };

    static constexpr int kGatewayExtraSeconds = 30;

    explicit CustomerDisplayState(SettingsProvider &settings, QObject *parent = nullptr);
    ~CustomerDisplayState() override;

    // Loads the shop settings after the first frame, then the idle setting and its timer.
    void start();
    // One call from the counter's window. A malformed argument throws before anything changes;
    // other method names are ignored.
    void handleMethodCall(const QString &method, const QString &argument);

    Mode mode() const;
    SettingsProvider &settings() const;
    bool isLoading() const { return m_loading; }
    bool isIdle() const { return m_idle; }
    const std::optional<QJsonObject> &cartData() const { return m_cartData; }
    const std::optional<QString> &beamQrCodeData() const { return m_beamQrCodeData; }
    const std::optional<double> &beamQrAmount() const { return m_beamQrAmount; }
    const std::optional<CustomerScreenConfig> &idleConfig() const { return m_idleConfig; }
    // The running idle timer's length; none when no timer runs.
    std::optional<int> idleTimerIntervalMs() const;
    // The cart's "paymentMethod", and its grand total for the PromptPay page (0 when missing).
    std::optional<QString> paymentMethod() const;
    double grandTotal() const;

Q_SIGNALS:
    // After each cart update: the line list moves to its last line.
    void scrollToEndRequested();

private:
    // True for a name that mentions "prompt" (any case) or "พร้อมเพย์".
    static bool _shouldShowPromptPayQR(const std::optional<QString> &methodName);

    QCoro::Task<void> _loadSettings();
    QCoro::Task<void> _reloadIdleConfig();
    void _loadIdleMediaConfig();
    void _startIdleTimer(int additionalSeconds = 0);
    void _cancelIdleTimer();
    void _resetIdleState(int additionalSeconds = 0);
    void _onCartUpdate(const QString &argument);
    void _onBeamQrCode(const QString &argument);

    QPointer<SettingsProvider> m_settings;
    std::optional<QJsonObject> m_cartData;
    bool m_loading = true;
    bool m_idle = false;
    std::optional<CustomerScreenConfig> m_idleConfig;
    std::optional<QString> m_beamQrCodeData;
    std::optional<double> m_beamQrAmount;
    QTimer m_idleTimer;
};
