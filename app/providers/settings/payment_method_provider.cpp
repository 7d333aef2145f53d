/*
 * Holds the payment methods that listeners show and passes edits on to the server. Loading the
 * held list notifies listeners, while the other calls hand their results straight to the caller.
 * After each successful create, update, toggle or delete, the list is fetched again and written to
 * device storage; the one held in memory stays as it was. A failed edit is thrown to the caller
 * before that refresh starts.
 */
#include "providers/settings/payment_method_provider.h"

#include "core/console_log.h"
#include "services/storage/storage_service.h"

#include <QPointer>

namespace {
const core::Logger kLog { QStringLiteral("PaymentMethodProvider") };
}

PaymentMethodProvider::PaymentMethodProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<void> PaymentMethodProvider::fetchActivePaymentMethods()
{
    QPointer<PaymentMethodProvider> self(this);
    m_isLoading = true;
    notifyListeners();
    try {
        QList<PaymentMethod> methods = co_await m_service.getActivePaymentMethods();
        // The provider can be destroyed during the wait, so self is tested before any member is
        // used, here and in the handler.
        if (!self)
            co_return;
        m_paymentMethods = std::move(methods);
        notifyListeners();
    } catch (...) {
        if (!self)
            co_return;
        // The previous list stays after a failure, and control goes on below to end the loading
        // state.
        notifyListeners();
    }
    m_isLoading = false;
    notifyListeners();
}

QList<PaymentMethod> PaymentMethodProvider::activePaymentMethods() const
{
    QList<PaymentMethod> active;
    for (const PaymentMethod &method : m_paymentMethods)
        if (method.isActive)
            active.append(method);
    return active;
}

// Answers the caller directly and leaves the held list and its listeners alone; a failure is
// thrown.
QCoro::Task<QList<PaymentMethod>> PaymentMethodProvider::getActivePaymentMethods()
{
    co_return co_await m_service.getActivePaymentMethods();
}

QCoro::Task<QList<PaymentMethod>> PaymentMethodProvider::getPaymentMethods(std::optional<bool> isActive)
{
    co_return co_await m_service.getPaymentMethods(isActive);
}

QCoro::Task<PaymentMethod> PaymentMethodProvider::createPaymentMethod(int displayOrder, bool isActive, QString name)
{
    const QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("is_active"), isActive },
        { QStringLiteral("display_order"), displayOrder } };
    PaymentMethod created = co_await m_service.createPaymentMethod(body);
    co_await refreshStoredList();
    co_return created;
}

QCoro::Task<PaymentMethod> PaymentMethodProvider::updatePaymentMethod(
    qint64 id, bool isActive, std::optional<QString> name, std::optional<int> displayOrder)
{
    // is_active goes with every update, while name and display_order are left out of the body when
    // not given, not sent as null.
    QJsonObject body { { QStringLiteral("is_active"), isActive } };
    if (name)
        body.insert(QStringLiteral("name"), *name);
    if (displayOrder)
        body.insert(QStringLiteral("display_order"), *displayOrder);
    PaymentMethod updated = co_await m_service.updatePaymentMethod(id, body);
    co_await refreshStoredList();
    co_return updated;
}

QCoro::Task<PaymentMethod> PaymentMethodProvider::togglePaymentMethodStatus(qint64 id, bool isActive)
{
    QJsonObject body;
    body.insert(QStringLiteral("is_active"), isActive);
    PaymentMethod updated = co_await m_service.updatePaymentMethod(id, body);
    co_await refreshStoredList();
    co_return updated;
}

QCoro::Task<void> PaymentMethodProvider::deletePaymentMethod(qint64 id)
{
    co_await m_service.deletePaymentMethod(id);
    co_await refreshStoredList();
}

QCoro::Task<void> PaymentMethodProvider::refreshStoredList()
{
    // The edit is already done on the server, so a failed refresh is logged and swallowed;
    // otherwise callers would take a finished edit for a failed one.
    try {
        const QList<PaymentMethod> all = co_await m_service.getAllPaymentMethods();
        // Reached only after the fetch has succeeded, so a failed fetch leaves the stored copy
        // untouched.
        StorageService::saveList(StorageService::Family::PaymentMethods, all);
        kLog.given(core::mark::disk,
            QStringLiteral("Updated payment methods cache: ") + QString::number(all.size()) + QStringLiteral(" items"));
    } catch (const std::exception &e) {
        kLog.given(core::mark::warning,
            QStringLiteral("Failed to update payment methods cache: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        kLog.given(core::mark::warning, QStringLiteral("Failed to update payment methods cache: unknown failure"));
    }
}
