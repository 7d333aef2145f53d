#pragma once
// The source of payment amounts read from LINE payment notifications. This desktop cannot read
// other programs' notifications, so the service reports itself unsupported and never starts;
// the stream of amounts exists so the listener's rules hold wherever a source is added.
// Owned by LineNotificationProvider.
#include <QCoroTask>
#include <QObject>

class LineNotificationService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineNotificationService)

public:
    explicit LineNotificationService(QObject *parent = nullptr);

    bool isPlatformSupported() const { return false; }
    bool isInitialized() const { return m_initialized; }
    // Warns "Not initialized, call initialize() first" and answers false on this desktop.
    QCoro::Task<bool> startListening();
    QCoro::Task<void> stopListening();
    void dispose();

Q_SIGNALS:
    // The payment stream: one amount in baht per notification.
    void paymentReceived(double amount);

private:
    bool m_initialized = false;
};
