#pragma once
// The application-wide holder of the shop's payment methods: the loaded active list for the
// back office, and the create, update, switch and delete calls, each followed by a refresh of the
// stored list the checkout reads. Created once by the application root.
#include "core/change_notifier.h"
#include "models/settings/payment_method.h"
#include "services/settings/payment_method_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class PaymentMethodProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentMethodProvider)

public:
    explicit PaymentMethodProvider(QObject *parent = nullptr);

    // Loads the active list. Never throws: a failure keeps the list and only notifies.
    QCoro::Task<void> fetchActivePaymentMethods();
    QList<PaymentMethod> activePaymentMethods() const;
    const QList<PaymentMethod> &paymentMethods() const { return m_paymentMethods; }
    bool isLoading() const { return m_isLoading; }

    // Passed through from the service; the holder's state does not change.
    QCoro::Task<QList<PaymentMethod>> getActivePaymentMethods();
    QCoro::Task<QList<PaymentMethod>> getPaymentMethods(std::optional<bool> isActive = std::nullopt);

    // Each refreshes the stored list afterwards and throws the server's failure unchanged.
    QCoro::Task<PaymentMethod> createPaymentMethod(int displayOrder, bool isActive, QString name);
    QCoro::Task<PaymentMethod> updatePaymentMethod(qint64 id, bool isActive, std::optional<QString> name = std::nullopt,
        std::optional<int> displayOrder = std::nullopt);
    QCoro::Task<PaymentMethod> togglePaymentMethodStatus(qint64 id, bool isActive);
    QCoro::Task<void> deletePaymentMethod(qint64 id);

private:
    // GET "/payment-methods/all" into the stored list; failures are only logged.
    QCoro::Task<void> refreshStoredList();

    PaymentMethodService m_service;
    QList<PaymentMethod> m_paymentMethods;
    bool m_isLoading = false;
};
