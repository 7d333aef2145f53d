#pragma once
// The payment-notification socket: tells the notification server which receiver (the shop's
// "payment_socket_client_id") to report, and calls back when a reported amount equals the amount
// due in whole satang (after rounding, so 249.995 pays 250.00 and 6.991 never pays 7.00). Owned
// by the checkout, which connects it when a QR payment is added in any mode but the gateway's. A
// matching amount completes at most once per expectation. The frame carries nothing but the
// amount, so every terminal waiting for the same amount of the same receiver takes it.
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

class WebSocketPaymentService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebSocketPaymentService)

public:
    explicit WebSocketPaymentService(QObject *parent = nullptr);
    ~WebSocketPaymentService() override;

    // Opens the socket, sends {"message_type":"init","receiver":…} once it is open and arms the
    // 300-second limit. False when the socket could not be opened. Never throws.
    QCoro::Task<bool> connect(QString receiverId, std::function<void()> onPaymentReceived, double expectedAmount);
    // Sends "close" for the receiver, closes the socket and forgets the expectation. Never throws.
    QCoro::Task<void> disconnect();

    bool isConnected() const { return m_connected; }
    const std::optional<QString> &receiverId() const { return m_receiverId; }

    // Tests shorten the 300-second limit and the wait for the socket to open.
    void setTimingsForTests(std::chrono::milliseconds limit, std::chrono::milliseconds openTimeout);

    // Whether a reported amount pays the expected one: the same whole satang after rounding. A
    // reported amount that is not finite, below zero or beyond any transfer never pays.
    static bool amountsMatch(double received, double expected);
    static constexpr double kMaxReportedAmount = 100'000'000.0;

private:
    void handleMessage(const QString &text);
    void send(const QString &messageType);

    std::unique_ptr<QWebSocket> m_socket;
    QPointer<QTimer> m_timer;
    bool m_connected = false;
    std::optional<QString> m_receiverId;
    std::optional<double> m_expectedAmount;
    std::function<void()> m_onPaymentReceived;
    bool m_matched = false;
    quint64 m_generation = 0;
    std::chrono::milliseconds m_limit { 300'000 };
    std::chrono::milliseconds m_openTimeout { 30'000 };
};
