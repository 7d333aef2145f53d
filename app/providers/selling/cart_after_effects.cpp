/*
 * Carries out what follows a recorded sale: credit top-ups and deductions, customer packages,
 * package rights, the stock figures and the out-of-stock message. The steps that write through the
 * customer services derive a key for each call from the sale's key, repeat a failed call under
 * that key while _sendAgain allows it, and pass a final failure to keptafter::ended with a
 * description of the call. They return texts for what did not go through, and an empty list also
 * when a step did not apply. ensureServices, which settleKept runs, must come before them, because
 * they use the services without creating them.
 */
#include "providers/selling/cart_after_effects.h"

#include "core/console_log.h"
#include "models/customers/customer_package.h"
#include "models/selling/pending_sale.h"
#include "providers/selling/cart_host.h"
#include "providers/selling/cart_state.h"
#include "providers/selling/kept_after_effects.h"
#include "providers/settings/settings_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "services/api/api_exceptions.h"
#include "services/api/write_failure.h"
#include "services/customers/customer_package_service.h"
#include "services/customers/customer_service.h"
#include "services/settings/telegram_service.h"
#include "services/storage/pending_write_store.h"
#include "services/storage/storage_service.h"
#include "utils/number_format.h"

#include <QJsonArray>

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("CartProvider") };
// The member of a package-usage record that holds the key it is sent under.
const QLatin1String kPackageUsageKeyMember("idempotency_key");

} // namespace

CartAfterEffects::CartAfterEffects(CartHost &host)
    : m_host(host)
{
}

CartAfterEffects::~CartAfterEffects() = default;

bool CartAfterEffects::isCreditTopUpLine(const CartItem &item)
{
    // The product name alone marks a top-up line, so renaming the product to something without
    // either phrase stops the top-up.
    const QString name = item.productName.toLower();
    return name.contains(QLatin1String("credit balance")) || name.contains(QStringLiteral("เครดิตลูกค้า"));
}

bool CartAfterEffects::isCreditPayment(const Payment &payment)
{
    // The whole phrase is needed: a method named just "Credit Balance" does not count as a credit
    // payment, although a product of that name counts as a top-up.
    const QString name = payment.methodName.toLower();
    return name.contains(QLatin1String("customer credit balance")) || name.contains(QStringLiteral("ตัดเครดิตลูกค้า"));
}

QList<Promotion> CartAfterEffects::packagePromotions()
{
    QList<Promotion> found;
    for (const Promotion &promotion : StorageService::loadList<Promotion>(StorageService::Family::Promotions)) {
        // Only promotions of type 8 in the stored list are kept; customerPackages matches the sold
        // products against these.
        if (promotion.promotionType == 8)
            found.append(promotion);
    }
    return found;
}

std::optional<qint64> CartAfterEffects::parseInt(const QJsonValue &value)
{
    // A JSON number loses its fraction, so 12.9 gives 12, while text must be a whole number: " 12
    // " gives 12 and "12.9" gives nothing. Null, booleans and other kinds also give nothing.
    if (value.isDouble())
        return qint64(std::trunc(value.toDouble()));
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> CartAfterEffects::parseDouble(const QJsonValue &value)
{
    // Accepts a number or numeric text such as " 1.5 "; anything else gives nothing, which leaves
    // the fallback to the caller.
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

bool CartAfterEffects::settingOn(const QString &name) const
{
    // A missing settings provider or a missing value counts as off; the word itself is compared
    // without case, so "Enabled" is on.
    const SettingsProvider *settings = m_host.settingsProvider();
    if (!settings)
        return false;
    const std::optional<QString> value = settings->getSettingValue(name);
    return value && value->toLower() == u"enabled";
}

QString CartAfterEffects::stepKey(const QString &saleKey, const char *step, int number)
{
    // Without a sale key there is no step key either, since a bare step and number would be the
    // same for different sales. With sale key K, step "earlier_package_usage" and number 2 the
    // result is "K-earlier_package_usage-2".
    if (saleKey.isEmpty())
        return {};
    return saleKey + QLatin1Char('-') + QLatin1String(step) + QLatin1Char('-') + QString::number(number);
}

QCoro::Task<QStringList> CartAfterEffects::settleKept()
{
    // The services have to exist before settleAll receives them, and the later steps of the sale
    // rely on them too.
    ensureServices();
    QStringList left = co_await keptafter::settleAll(m_customerService, m_packageService);
    co_return left;
}

bool CartAfterEffects::_sendAgain(const std::exception_ptr &failure, int attempt)
{
    // Attempts count from 1, so kAttempts is the total number of sends and not the number of
    // repeats. A failure for which nothingApplied is true ends the loop at once, whatever attempts
    // are left.
    return attempt < kAttempts && !WriteFailure::nothingApplied(failure);
}

QCoro::Task<QStringList> CartAfterEffects::creditTopUp(Sale sale, QString saleKey)
{
    QStringList failed;
    if (!sale.customerId)
        co_return failed;
    // The local shared pointer keeps the service alive while this coroutine is suspended in a
    // request, even if the member is released meanwhile.
    const std::shared_ptr<CustomerService> service = m_customerService;
    int number = 0;
    for (const CartItem &line : std::as_const(sale.items)) {
        // Payments must not be empty because the call below takes the method of the first one.
        if (!isCreditTopUpLine(line) || sale.payments.isEmpty())
            continue;
        // The number rises only for top-up lines, so a top-up in third place behind two ordinary
        // products still gets 1. The key is made outside the attempt loop, so repeats of one line
        // carry the same key and another line gets a different one.
        const QString key = stepKey(saleKey, PendingSale::kCreditTopUp, ++number);
        const QString description = QStringLiteral("Credit top-up from sale #") + sale.billNumber.value_or(QString());
        for (int attempt = 1;; ++attempt) {
            try {
                // The full line total is credited under the first payment's method, even when the
                // sale was paid in several ways.
                co_await service->topUpCredit(
                    *sale.customerId, line.total(), sale.payments.first().methodId, sale.id, description, key);
                break;
            } catch (const std::exception &failure) {
                if (_sendAgain(std::current_exception(), attempt))
                    continue;
                kLog.failure(QStringLiteral("Credit top-up failed: ") + describeFailure(failure));
                // Holds the call's arguments as plain JSON, so it no longer depends on the sale
                // object. A sale without an id is written as null and not left out.
                const QJsonObject call { { QStringLiteral("kind"), QStringLiteral("credit_top_up") },
                    { QStringLiteral("customer_id"), *sale.customerId }, { QStringLiteral("amount"), line.total() },
                    { QStringLiteral("payment_method_id"), sale.payments.first().methodId },
                    { QStringLiteral("sale_id"), sale.id ? QJsonValue(*sale.id) : QJsonValue() },
                    { QStringLiteral("description"), description } };
                failed << keptafter::ended(std::current_exception(), QStringLiteral("เติม credit balance"), key, call,
                    QStringLiteral("เติม credit balance ") + numfmt::formatGrouped(line.total())
                        + QStringLiteral(" บาท (") + sale.billNumber.value_or(QString()) + u')');
                break;
            }
        }
    }
    co_return failed;
}

QCoro::Task<QStringList> CartAfterEffects::creditDeduction(Sale sale, QString saleKey)
{
    QStringList failed;
    if (!sale.customerId)
        co_return failed;
    const std::shared_ptr<CustomerService> service = m_customerService;
    int number = 0;
    for (const Payment &payment : std::as_const(sale.payments)) {
        if (!isCreditPayment(payment))
            continue;
        // Each credit payment is deducted on its own: two of 100 and 50 make two calls, numbered 1
        // and 2, and a failure of the first does not stop the second.
        const QString key = stepKey(saleKey, PendingSale::kCreditDeduction, ++number);
        const QString description = QStringLiteral("Payment for sale #") + sale.billNumber.value_or(QString());
        for (int attempt = 1;; ++attempt) {
            try {
                co_await service->deductCredit(*sale.customerId, payment.amount, description, sale.id, key);
                break;
            } catch (const std::exception &failure) {
                if (_sendAgain(std::current_exception(), attempt))
                    continue;
                kLog.failure(QStringLiteral("Credit deduction failed: ") + describeFailure(failure));
                const QJsonObject call { { QStringLiteral("kind"), QStringLiteral("credit_deduction") },
                    { QStringLiteral("customer_id"), *sale.customerId }, { QStringLiteral("amount"), payment.amount },
                    { QStringLiteral("sale_id"), sale.id ? QJsonValue(*sale.id) : QJsonValue() },
                    { QStringLiteral("description"), description } };
                failed << keptafter::ended(std::current_exception(), QStringLiteral("หัก credit balance"), key, call,
                    QStringLiteral("หัก credit balance ") + numfmt::formatGrouped(payment.amount)
                        + QStringLiteral(" บาท (") + sale.billNumber.value_or(QString()) + u')');
                break;
            }
        }
    }
    co_return failed;
}

QCoro::Task<QStringList> CartAfterEffects::customerPackages(Sale sale, bool hadCustomer, QString saleKey)
{
    QStringList failed;
    // All three are needed: the customer on the sale, the caller's word that there was one, and
    // the setting switched on.
    if (!sale.customerId || !hadCustomer || !settingOn(QStringLiteral("cart_check_promotion_product")))
        co_return failed;
    const QList<Promotion> promotions = packagePromotions();
    const std::shared_ptr<CustomerPackageService> service = m_packageService;
    int number = 0;
    for (const CartItem &line : std::as_const(sale.items)) {
        // The first promotion in stored order that sells this product is used; a second one for
        // the same product is not looked at.
        const auto promotion = std::find_if(promotions.cbegin(), promotions.cend(),
            [&line](const Promotion &p) { return p.sellProductId && *p.sellProductId == line.productId; });
        if (promotion == promotions.cend())
            continue;
        // One package is made per whole unit: a quantity of 2.7 makes two, and 0.5 or a negative
        // quantity makes none.
        const qint64 count = qint64(std::trunc(line.quantity));
        for (qint64 i = 0; i < count; ++i) {
            // The number runs on across lines: quantities 2 and 1 on two matching lines give the
            // numbers 1, 2 and 3, so no two packages of a sale share a key.
            const QString key = stepKey(saleKey, PendingSale::kCustomerPackages, ++number);
            for (int attempt = 1;; ++attempt) {
                try {
                    co_await service->createCustomerPackage(*sale.customerId, promotion->id, key);
                    break;
                } catch (const std::exception &failure) {
                    if (_sendAgain(std::current_exception(), attempt))
                        continue;
                    kLog.failure(QStringLiteral("Customer package creation failed: ") + describeFailure(failure));
                    const QJsonObject call { { QStringLiteral("kind"), QStringLiteral("customer_package") },
                        { QStringLiteral("customer_id"), *sale.customerId },
                        { QStringLiteral("promotion_id"), promotion->id } };
                    failed << keptafter::ended(std::current_exception(), QStringLiteral("สร้างแพ็คเกจลูกค้า"), key, call,
                        QStringLiteral("สร้างแพ็คเกจลูกค้า (") + sale.billNumber.value_or(QString()) + u')');
                    break;
                }
            }
        }
    }
    co_return failed;
}

QCoro::Task<QStringList> CartAfterEffects::packageRights(Sale sale, QString saleKey)
{
    QStringList failed;
    const std::shared_ptr<CustomerPackageService> service = m_packageService;
    // Rights that an earlier sale of this customer used but could not send go first.
    if (sale.customerId)
        failed << co_await _sendUnsentPackageUsage(service, *sale.customerId, sale.id, saleKey);
    const std::optional<QJsonObject> record = StorageService::loadPackageUsageTemp();
    if (!record)
        co_return failed;
    const QJsonArray usage = record->value(u"usage_items").toArray();
    // A record without any usage has nothing to send, so it is dropped here and does not come up
    // again with the next sale.
    if (usage.isEmpty()) {
        StorageService::clearPackageUsageTemp();
        co_return failed;
    }
    // Rights chosen for another customer (or a record without its customer) are never taken
    // from this sale's customer.
    const std::optional<qint64> owner = parseInt(record->value(u"customer_id"));
    // On a mismatch the stored record is left as it is; this path neither clears it nor moves it
    // to the unsent list.
    if (!owner || !sale.customerId || *owner != *sale.customerId) {
        kLog.warning(QStringLiteral("Package usage skipped: it was chosen for another customer"));
        co_return failed;
    }
    // The sale used these rights: whatever becomes of the post, they are this sale's, and so is
    // the key they are sent under, now or with the customer's next sale.
    QJsonObject used = *record;
    // Null marks a sale without an id. When such a record is sent later, _packageUsageRequest
    // falls back to the id of the sale that sends it.
    used.insert(kUsedInRecordedSale, sale.id ? QJsonValue(*sale.id) : QJsonValue(QJsonValue::Null));
    const QString key = stepKey(saleKey, PendingSale::kPackageUsage, 1);
    // An empty key is not stored, because _sendUnsentPackageUsage takes a missing or empty member
    // as the sign to make one.
    if (!key.isEmpty())
        used.insert(kPackageUsageKeyMember, key);
    // These two decide what happens to the record below: `sent` means the server took it, `kept`
    // that keptafter still holds it for sending. With both false, as for a sale without an id, it
    // goes to the unsent list.
    bool sent = false;
    bool kept = false;
    if (sale.id) {
        const std::optional<qint64> packageId = parseInt(record->value(u"package_id"));
        const PackageUsageRequest request = _packageUsageRequest(used, *sale.id);
        for (int attempt = 1;; ++attempt) {
            try {
                co_await service->usePackage(packageId.value_or(0), request, key);
                sent = true;
                break;
            } catch (const std::exception &failure) {
                if (_sendAgain(std::current_exception(), attempt))
                    continue;
                kLog.failure(QStringLiteral("Package usage failed: ") + describeFailure(failure));
                // Left open, it is kept with its key and sent again at the next start, as the
                // other after-effects are; refused, it waits for the customer's next sale.
                const QJsonObject call { { QStringLiteral("kind"), QStringLiteral("package_usage") },
                    { QStringLiteral("customer_id"), *sale.customerId },
                    { QStringLiteral("package_id"), packageId.value_or(0) },
                    { QStringLiteral("request"), request.toJson() } };
                const QString entry = keptafter::ended(std::current_exception(), QStringLiteral("ใช้สิทธิ์แพ็คเกจ"), key,
                    call, QStringLiteral("ใช้สิทธิ์แพ็คเกจ (") + sale.billNumber.value_or(QString()) + u')');
                // The entry returned by ended tells whether the call is still waiting there.
                // Adding such a call to the unsent list as well would put the same usage forward
                // from two places.
                kept = keptafter::isAwaiting(entry);
                failed << entry;
                break;
            }
        }
    }
    try {
        // Not sent nor kept: kept apart for the customer's next sale, where no later choice of
        // rights can replace it.
        if (!sent && !kept) {
            // The list is loaded afresh because _sendUnsentPackageUsage may have rewritten it
            // earlier in this step.
            QJsonArray unsent = StorageService::loadUnsentPackageUsage();
            unsent.append(used);
            StorageService::saveUnsentPackageUsage(unsent);
        }
        // Clearing comes after the save: if the save throws, this line is not reached and the
        // temporary record is still there.
        StorageService::clearPackageUsageTemp();
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Package usage record not settled: ") + describeFailure(failure));
    }
    co_return failed;
}

PackageUsageRequest CartAfterEffects::_packageUsageRequest(const QJsonObject &record, qint64 saleId)
{
    PackageUsageRequest request;
    // The sale recorded in the usage wins over the sale being processed, so rights sent late are
    // still booked on the sale that used them.
    request.saleId = parseInt(record.value(kUsedInRecordedSale)).value_or(saleId);
    for (const QJsonValue &item : record.value(u"usage_items").toArray())
        request.products.append({ parseInt(item[u"product_id"]).value_or(0), parseDouble(item[u"qty"]).value_or(0) });
    return request;
}

QCoro::Task<QStringList> CartAfterEffects::_sendUnsentPackageUsage(
    std::shared_ptr<CustomerPackageService> service, qint64 customerId, std::optional<qint64> saleId, QString saleKey)
{
    int number = 0;
    QStringList failed;
    const QJsonArray unsent = StorageService::loadUnsentPackageUsage();
    QJsonArray left;
    // The stored list is rewritten only after at least one record went out; otherwise `left` would
    // hold the same records as before.
    bool changed = false;
    for (const QJsonValue &value : unsent) {
        const QJsonObject record = value.toObject();
        const std::optional<qint64> owner = parseInt(record.value(u"customer_id"));
        const std::optional<qint64> usedIn = parseInt(record.value(kUsedInRecordedSale));
        // Passed over unchanged are records without a readable customer, those of other customers,
        // and those for which neither the record nor the current sale gives a sale id. The last
        // test means the 0 used as a fallback below never reaches the request.
        if (!owner || *owner != customerId || (!usedIn && !saleId)) {
            left.append(value);
            continue;
        }
        // Its own key when it has one; an older record's is made of this sale's key.
        QString key = record.value(kPackageUsageKeyMember).toString();
        if (key.isEmpty())
            key = stepKey(saleKey, "earlier_package_usage", ++number);
        // Unlike the current sale's usage, each earlier record gets a single attempt; after a
        // failure it stays in the list for a later sale.
        try {
            const std::optional<qint64> packageId = parseInt(record.value(u"package_id"));
            co_await service->usePackage(packageId.value_or(0), _packageUsageRequest(record, saleId.value_or(0)), key);
            changed = true;
            kLog.success(QStringLiteral("Package usage of an earlier sale sent"));
        } catch (const std::exception &failure) {
            kLog.failure(QStringLiteral("Package usage of an earlier sale failed again: ") + describeFailure(failure));
            failed << QStringLiteral("ใช้สิทธิ์แพ็คเกจ");
            left.append(value);
        }
    }
    if (changed) {
        try {
            StorageService::saveUnsentPackageUsage(left);
        } catch (const std::exception &failure) {
            kLog.failure(QStringLiteral("Unsent package usage not updated: ") + describeFailure(failure));
        }
    }
    co_return failed;
}

QCoro::Task<QStringList> CartAfterEffects::stockDeduction(QList<CartItem> lines)
{
    QStringList failed;
    const std::optional<CartUiContext> context = m_host.uiContext();
    // Nothing suspends between this check and deductMultipleStocks, so the context found alive
    // here is still the one used there.
    if (!context || !context->isAlive() || !context->stockQuantities || !settingOn(QStringLiteral("show_pos_stock")))
        co_return failed;
    QList<QJsonObject> entries;
    for (const CartItem &line : std::as_const(lines)) {
        // Lines with no product type or with type 1 are deducted; lines of other types are left
        // out, and if no line remains the step ends without a failure.
        if (!line.productType || *line.productType == 1)
            entries.append({ { QStringLiteral("productId"), line.productId },
                { QStringLiteral("quantity"), line.actualStockDeduction() },
                { QStringLiteral("productName"), line.productName } });
    }
    if (entries.isEmpty())
        co_return failed;
    try {
        // The lines go in one call, and the products it returns are those to warn about, each with
        // its name and remaining stock.
        const QList<QJsonObject> warnings = context->stockQuantities->deductMultipleStocks(entries);
        if (!warnings.isEmpty())
            co_await _sendTelegramOutOfStockAlert(warnings);
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Stock deduction failed: ") + describeFailure(failure));
        failed << QStringLiteral("ตัดสต็อก");
    }
    co_return failed;
}

QCoro::Task<void> CartAfterEffects::_sendTelegramOutOfStockAlert(QList<QJsonObject> warnings)
{
    // The guarded pointer is read before the first message is awaited, so the settings object may
    // go away while messages are being sent.
    const QPointer<SettingsProvider> settings = m_host.settingsProvider();
    if (!settings)
        co_return;
    // The setting is read once; the messages go one after another.
    const std::optional<QString> config = settings->getSettingValue(QStringLiteral("telegram_config"));
    for (const QJsonObject &warning : std::as_const(warnings)) {
        // The product name is escaped because characters such as < or & in it would otherwise be
        // read as HTML markup.
        const QString text = QStringLiteral("สินค้า ")
            + TelegramService::escapeHtml(warning.value(u"productName").toString())
            + QStringLiteral(" หมดสต็อกแล้ว กรุณาเติมสินค้า (คงเหลือ: ")
            + numfmt::formatFixed(warning.value(u"remainingStock").toDouble(), 0) + QStringLiteral(" ชิ้น)");
        co_await TelegramService::sendMessageWithConfig(text, config);
    }
}

void CartAfterEffects::ensureServices()
{
    // Each service is made once and then reused, so calling this again changes nothing and
    // pointers already copied by running steps stay the same.
    if (!m_customerService)
        m_customerService = std::make_shared<CustomerService>();
    if (!m_packageService)
        m_packageService = std::make_shared<CustomerPackageService>();
}
