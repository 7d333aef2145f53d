#pragma once
// The REST client of the shop server's "/payment-methods": the active, all and filtered lists,
// create, update and the smart delete. Failures pass through handleError with the operation's
// Thai name and reach the caller.
#include "models/settings/payment_method.h"
#include "services/api/base_api_service.h"

#include <QJsonObject>
#include <QList>
#include <optional>

class PaymentMethodService final : public BaseApiService
{
public:
    PaymentMethodService();

    QCoro::Task<QList<PaymentMethod>> getActivePaymentMethods() const; // GET "/payment-methods"
    QCoro::Task<QList<PaymentMethod>> getAllPaymentMethods() const; // GET "/payment-methods/all"
    // "is_active" is sent only with a filter.
    QCoro::Task<QList<PaymentMethod>> getPaymentMethods(std::optional<bool> isActive = std::nullopt) const;
    // The created or updated record sits under "data" inside "data".
    QCoro::Task<PaymentMethod> createPaymentMethod(QJsonObject body) const;
    QCoro::Task<PaymentMethod> updatePaymentMethod(qint64 id, QJsonObject body) const;
    // A 409 with related records throws SmartDeleteException.
    QCoro::Task<void> deletePaymentMethod(qint64 id) const;

private:
    QCoro::Task<QList<PaymentMethod>> fetchList(
        QString op, QString filter, QString path, ApiQuery query, QString emptyText) const;
    QCoro::Task<PaymentMethod> write(
        QString op, QString method, QString path, QJsonObject body, QString emptyText) const;
};
