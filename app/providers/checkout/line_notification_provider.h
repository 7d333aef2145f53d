#pragma once
// The payment-notification listener: follows the shop setting "listen_line_notification",
// remembers the one payment the checkout waits for (300 seconds), and runs its confirmation once
// when a received amount matches within 0.01 baht. On this desktop the permission is never
// obtained, so listening never starts; the checkout and the customer QR dialog find it inactive.
// One for the whole application, created by the application root.
#include "core/change_notifier.h"
#include "services/checkout/line_notification_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

class SettingsProvider;

class LineNotificationProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineNotificationProvider)

public:
    explicit LineNotificationProvider(SettingsProvider *settings = nullptr, QObject *parent = nullptr);
    ~LineNotificationProvider() override;

    bool isPlatformSupported() const { return m_service.isPlatformSupported(); }
    bool isFeatureEnabled() const;
    bool hasPermission() const { return m_permission; }
    bool isListening() const { return m_listening; }
    // An expectation set less than 300 seconds ago.
    bool hasActiveExpectedPayment() const;
    const std::optional<double> &expectedAmount() const { return m_expectedAmount; }

    QCoro::Task<bool> startListening();
    QCoro::Task<void> stopListening();
    void setExpectedPayment(double amount, std::function<void()> onConfirmed);
    void clearExpectedPayment();
    void updateSettingsProvider(SettingsProvider *settings);
    void dispose();

    // The matcher every received amount goes through (public so a source can be wired in).
    void onPaymentReceived(double amount);

    static constexpr std::chrono::seconds kExpectationLifetime { 300 };

private:
    void onSettingsChanged();
    void logExpectation() const;

    LineNotificationService m_service;
    QPointer<SettingsProvider> m_settings;
    QMetaObject::Connection m_settingsConnection;
    QMetaObject::Connection m_subscription;
    bool m_listening = false;
    bool m_permission = false;
    std::optional<double> m_expectedAmount;
    std::function<void()> m_onConfirmed;
    std::optional<QDateTime> m_setAt;
};
