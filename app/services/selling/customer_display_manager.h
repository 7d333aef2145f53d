#pragma once
// The counter's side of the customer display: opens the display window through the program's
// window facility and sends it the cart ("cart_update") and the payment gateway's QR code
// ("beam_qr_code") as JSON texts {"type", "data"}. One per process; the cart takes it when it is
// made. It keeps only the id of the newest display window, never cleared: a window closed by
// hand still counts as open and later sends fail into the console.
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class CustomerDisplayManager final
{
    Q_DISABLE_COPY_MOVE(CustomerDisplayManager)

public:
    static CustomerDisplayManager &instance();

    static inline const QString kRoute = QStringLiteral("/customer_display");
    static inline const QString kTitle = QStringLiteral("Customer Display - จอแสดงผลลูกค้า");
    static inline const QString kCartUpdate = QStringLiteral("cart_update");
    static inline const QString kBeamQrCode = QStringLiteral("beam_qr_code");
    static inline const QString kReloadIdleConfig = QStringLiteral("reload_idle_config");
    static constexpr std::chrono::milliseconds kFirstCartDelay { 500 };

    const std::optional<int> &windowId() const { return m_windowId; }

    // Shows a failure over the screen that asked (text, milliseconds); it shows nothing once
    // that screen is gone.
    using ErrorNotice = std::function<void(const QString &text, int durationMs)>;

    // Opens one more display window, waits 500 ms and sends it `cart`. A failure is logged and,
    // when `showError` is given, shown through it as "ไม่สามารถเปิดจอลูกค้าได้: " + the failure.
    QCoro::Task<void> openCustomerDisplay(ErrorNotice showError, QJsonObject cart);
    // Silent without a window; a failed send is only logged.
    void sendCartUpdate(const QJsonObject &cart);
    // Without a window a warning line and nothing sent.
    void showBeamQRCode(const QString &qrCodeData, double amount);
    // The display window decides these by itself from the cart: each only writes a line.
    void showPayment();
    void hidePayment();
    void hideIdleScreen();
    void sendIdleConfig();
    // Nothing is probed: the window may also open on the counter's own monitor.
    bool isSecondaryDisplayAvailable() const { return true; }

    // The envelope {"type": method, "data": data} as one JSON text.
    static QString envelope(const QString &method, const QJsonObject &data);

    // A fresh process's state, for tests that run several "runs" in one executable.
    void resetForTests() { m_windowId.reset(); }

private:
    CustomerDisplayManager() = default;
    void _openDesktopWindow();
    void _send(const QString &method, const QJsonObject &data);

    std::optional<int> m_windowId;
};
