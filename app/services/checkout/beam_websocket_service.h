#pragma once
// The payment gateway's relay socket for one QR payment at a time: asks the relay to create a QR
// for the amount, hands the QR text back, and reports the customer's payment. Owned by the
// checkout (one per screen), which connects it when a gateway QR payment is added and
// disconnects it when it closes. A QR made for another amount than the one asked for is refused;
// a success counts only with the (non-empty) payment id of the QR shown for this connection and
// the amount due to the satang, and only once; the API key never reaches the console.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QWebSocket;

class BeamWebSocketService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BeamWebSocketService)

public:
    struct Callbacks
    {
        std::function<void()> onConnected;
        std::function<void(const QString &message)> onError;
        std::function<void()> onPaymentSuccess;
        std::function<void(const QString &qrCode, const QString &paymentId, double amount)> onQRCreated;
    };

    explicit BeamWebSocketService(QObject *parent = nullptr);
    ~BeamWebSocketService() override;

    // Opens the relay socket, sends "create_qr" once it is connected and arms the time-out. A
    // failure to connect calls onError ("ไม่สามารถเชื่อมต่อ Beam Payment: …") and throws AppError.
    QCoro::Task<void> connect(double amount, QString apiKey, QString description, QString merchantId,
        QString referenceId, Callbacks callbacks);
    // Closes the socket and forgets the callbacks; nothing when not connected.
    QCoro::Task<void> disconnect();

    // Both non-empty; a false answer names the empty value on the console.
    static bool isBeamConfigValid(const std::optional<QString> &merchantId, const std::optional<QString> &apiKey);

    bool isConnected() const { return m_connected; }
    const std::optional<QString> &clientId() const { return m_clientId; }

    // Tests shorten the 300-second wait for the payment, the 1-second close after a success and
    // the wait for the socket to open.
    void setTimingsForTests(std::chrono::milliseconds paymentTimeout, std::chrono::milliseconds closeDelay,
        std::chrono::milliseconds openTimeout);

private:
    void handleMessage(const QString &text);
    void handleQrCreated(const QJsonObject &message);
    void handlePaymentSuccess(const QJsonObject &message);
    void reportError(const QString &message);
    void closeNow();

    std::unique_ptr<QWebSocket> m_socket;
    QPointer<QTimer> m_timeout;
    bool m_connected = false;
    std::optional<QString> m_clientId;
    std::optional<QString> m_paymentId; // of the QR shown for this connection
    qint64 m_dueSatang = 0; // the amount the QR was asked for
    bool m_paid = false;
    quint64 m_generation = 0; // one per connection, so late work never touches a newer one
    Callbacks m_callbacks;
    std::chrono::milliseconds m_paymentTimeout { 300'000 };
    std::chrono::milliseconds m_closeDelay { 1'000 };
    std::chrono::milliseconds m_openTimeout { 30'000 };
};
