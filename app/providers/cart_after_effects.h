#pragma once
// What follows a recorded sale, step by step: the customer's credit topped up or deducted, the
// packages the sale sold, the package rights it used (with those an earlier sale could not send),
// and the stock-on-hand cache with its low-stock messages. Each step answers the names of what
// failed; none throws. A part of CartProvider, run by the pending sale.
#include "models/promotion.h"
#include "models/sale.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CartProvider;
class CustomerPackageService;
class CustomerService;
struct PackageUsageRequest;

class CartAfterEffects final
{
public:
    explicit CartAfterEffects(CartProvider &cart);
    ~CartAfterEffects();

    void ensureServices();
    QCoro::Task<QStringList> creditTopUp(Sale sale);
    QCoro::Task<QStringList> creditDeduction(Sale sale);
    QCoro::Task<QStringList> customerPackages(Sale sale, bool hadCustomer);
    QCoro::Task<QStringList> packageRights(Sale sale);
    QCoro::Task<QStringList> stockDeduction(QList<CartItem> lines);

    // A shop setting that holds "enabled" (in any case).
    bool settingOn(const QString &name) const;
    // A line that tops up the customer's credit, a payment from it, by their names.
    static bool isCreditTopUpLine(const CartItem &item);
    static bool isCreditPayment(const Payment &payment);
    // The stored promotions that sell a package.
    static QList<Promotion> packagePromotions();
    static std::optional<qint64> parseInt(const QJsonValue &value);
    static std::optional<double> parseDouble(const QJsonValue &value);

private:
    static QCoro::Task<QStringList> _sendUnsentPackageUsage(
        std::shared_ptr<CustomerPackageService> service, qint64 customerId, std::optional<qint64> saleId);
    static PackageUsageRequest _packageUsageRequest(const QJsonObject &record, qint64 saleId);
    QCoro::Task<void> _sendTelegramOutOfStockAlert(QList<QJsonObject> warnings);

    CartProvider &m_cart;
    std::shared_ptr<CustomerService> m_customerService;
    std::shared_ptr<CustomerPackageService> m_packageService;
};
