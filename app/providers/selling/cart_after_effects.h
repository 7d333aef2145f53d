#pragma once
// What follows a recorded sale, step by step: the customer's credit topped up or deducted, the
// packages the sale sold, the package rights it used (with those an earlier sale could not send),
// and the stock-on-hand cache with its low-stock messages. Each step answers the names of what
// failed; none throws. Every request of a step carries its own "Idempotency-Key", made from the
// sale's key, the step and the running number of its line, payment or package (stepKey), so a
// request sent again (an unclear answer, a restart before the step was noted) is applied once;
// an answer that leaves a request open is asked once more with the same key. A part of
// CartProvider, run by the pending sale.
#include "models/promotions/promotion.h"
#include "models/sales/sale.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CartHost;
class CustomerPackageService;
class CustomerService;
struct PackageUsageRequest;

class CartAfterEffects final
{
public:
    explicit CartAfterEffects(CartHost &host);
    ~CartAfterEffects();

    void ensureServices();
    QCoro::Task<QStringList> creditTopUp(Sale sale, QString saleKey);
    QCoro::Task<QStringList> creditDeduction(Sale sale, QString saleKey);
    QCoro::Task<QStringList> customerPackages(Sale sale, bool hadCustomer, QString saleKey);
    QCoro::Task<QStringList> packageRights(Sale sale, QString saleKey);
    QCoro::Task<QStringList> stockDeduction(QList<CartItem> lines);
    // The after-effects of earlier sales kept after an unclear answer, sent again with their keys
    // (keptafter::settleAll); answers those still not done.
    QCoro::Task<QStringList> settleKept();

    // A shop setting that holds "enabled" (in any case).
    bool settingOn(const QString &name) const;
    // A line that tops up the customer's credit, a payment from it, by their names.
    static bool isCreditTopUpLine(const CartItem &item);
    static bool isCreditPayment(const Payment &payment);
    // The stored promotions that sell a package.
    static QList<Promotion> packagePromotions();
    static std::optional<qint64> parseInt(const QJsonValue &value);
    static std::optional<double> parseDouble(const QJsonValue &value);
    // The key of the number-th request (from 1) of a step of the sale keyed `saleKey`; empty
    // when the sale has none.
    static QString stepKey(const QString &saleKey, const char *step, int number);
    // How many times a request whose answer left it open is sent, in all.
    static constexpr int kAttempts = 2;
    // The key a package-usage record gains once a recorded sale used its rights: the sale's id
    // (null when the server gave none). A record whose post failed is kept, with it, among the
    // unsent ones and sent when the customer's next sale completes, for the sale that used the
    // rights (that next sale when the server gave no id).
    static inline const QString kUsedInRecordedSale = QStringLiteral("used_in_sale_id");

private:
    static QCoro::Task<QStringList> _sendUnsentPackageUsage(std::shared_ptr<CustomerPackageService> service,
        qint64 customerId, std::optional<qint64> saleId, QString saleKey);
    // Whether a failed request is sent again (with its key): its answer left it open and it has
    // attempts left.
    static bool _sendAgain(const std::exception_ptr &failure, int attempt);
    static PackageUsageRequest _packageUsageRequest(const QJsonObject &record, qint64 saleId);
    QCoro::Task<void> _sendTelegramOutOfStockAlert(QList<QJsonObject> warnings);

    CartHost &m_host;
    std::shared_ptr<CustomerService> m_customerService;
    std::shared_ptr<CustomerPackageService> m_packageService;
};
