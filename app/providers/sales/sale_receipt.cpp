/*
 * Turns a recorded sale and the shop's settings into receipt content, and separately gathers the
 * package rights of the sale's customer. Building the content works straight from its arguments
 * without suspending. Gathering the rights first decides from the discounts and the stored
 * promotions whether anything needs fetching, then asks for the customer's packages and the detail
 * of each one that matches. Standard exceptions from those requests are logged and only leave
 * rights out, so they do not reach the caller.
 */
#include "providers/sales/sale_receipt.h"

#include "core/clock.h"

#include "core/console_log.h"
#include "models/promotions/promotion.h"
#include "providers/settings/settings_provider.h"
#include "services/customers/customer_package_service.h"
#include "services/storage/storage_service.h"
#include "utils/image_url_helper.h"
#include "utils/number_format.h"

#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace {

const core::Logger kLog { QStringLiteral("CheckoutScreen") };

std::optional<QString> receiptNonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// An invalid time counts as none. The sale's time is converted to the shop's time before
// formatting, while now is formatted just as it was passed.
QString SaleReceipt::dateText(const Sale &sale, const QDateTime &now)
{
    if (sale.createdAt && sale.createdAt->isValid())
        return core::Clock::inShop(*sale.createdAt).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

ReceiptContent SaleReceipt::build(const Sale &sale, const SettingsProvider &settings, const QDateTime &now)
{
    ReceiptContent receipt;
    receipt.dateText = dateText(sale, now);
    for (const CartItem &line : sale.items) {
        ReceiptItem item;
        item.name = line.productName;
        item.quantity = line.quantity;
        item.price = line.price;
        // The amount before any discount: 3 pieces at 20 show 60 whatever the sale took off,
        // because the discounts are listed separately further down.
        item.total = line.price * line.quantity;
        item.isWeight = line.isWeight;
        item.unit = line.packagingName;
        if (!line.serialNumbers.isEmpty())
            item.serialNumbers = line.serialNumbers;
        item.orderNote = line.orderNote;
        receipt.items.append(item);
    }
    const QString logo = settings.logo();
    if (!logo.isEmpty())
        receipt.logoUrl = ImageUrlHelper::getFullImageUrl(logo);
    // An empty bill number counts as missing: a sale with id 42 then shows "#42", and one without
    // an id "#0".
    receipt.billNumber = sale.billNumber && !sale.billNumber->isEmpty()
        ? *sale.billNumber
        : QStringLiteral("#") + QString::number(sale.id.value_or(0));
    receipt.subtotal = sale.amountBeforeVat();
    receipt.vatAmount = sale.tax;
    receipt.total = sale.total;
    receipt.shopAddress = receiptNonEmpty(settings.address());
    receipt.shopName = receiptNonEmpty(settings.getSettingValue(QStringLiteral("shop_name")).value_or(QString()));
    receipt.shopPhone = receiptNonEmpty(settings.phone());
    receipt.cashierName = sale.cashierName.value_or(QStringLiteral("ไม่ทราบ"));
    receipt.customerName = sale.customerName;
    receipt.customerPoints = sale.customerTotalPoints;
    receipt.vatRate = settings.vatRate();
    receipt.pointsEarned = sale.pointsEarned;
    // A refund's money goes out: its payments print negative, as its total does, so the payments
    // less the change still make the total.
    const bool paidBack = sale.isRefund || numfmt::toSatang(sale.total) < 0;
    QList<ReceiptPaymentLine> payments;
    // On a refund a payment of 107 becomes -107, and one already recorded as -107 stays so,
    // because abs drops the recorded sign first.
    for (const Payment &payment : sale.payments)
        payments.append({ payment.methodName, paidBack ? -std::abs(payment.amount) : payment.amount });
    receipt.payments = payments;
    receipt.changeAmount = sale.changeAmount;
    if (sale.isRefund && sale.debtReduced && numfmt::toSatang(*sale.debtReduced) > 0) {
        receipt.refundDebtReduced = *sale.debtReduced;
        // Without a recorded paid-out amount it is derived from the total, whatever its sign: -100
        // with 30 taken off the debt gives 70.
        receipt.refundPaidOut = sale.paidOut.value_or(numfmt::roundTo(std::abs(sale.total) - *sale.debtReduced, 2));
    }
    QList<ReceiptDiscountLine> discounts;
    for (const Discount &discount : sale.discounts)
        discounts.append({ discount.description, discount.amount });
    receipt.discounts = discounts;
    return receipt;
}

QCoro::Task<std::optional<QJsonArray>> SaleReceipt::packageRights(Sale sale)
{
    // Both are needed below: the discounts to find the promotions, the customer id to ask for the
    // packages.
    if (sale.discounts.isEmpty() || !sale.customerId)
        co_return std::nullopt;
    // A set, so two discounts of the same promotion count once; promotion ids of 0 or below are
    // left out.
    QSet<qint64> ids;
    for (const Discount &discount : std::as_const(sale.discounts)) {
        if (discount.promotionId > 0)
            ids.insert(discount.promotionId);
    }
    QSet<qint64> packagePromotions;
    for (const Promotion &promotion : StorageService::loadList<Promotion>(StorageService::Family::Promotions)) {
        // Type 8 is what counts as a package promotion here. The list comes from local storage, so
        // a sale without one returns before the first request.
        if (promotion.promotionType == 8 && ids.contains(promotion.id))
            packagePromotions.insert(promotion.id);
    }
    if (packagePromotions.isEmpty())
        co_return std::nullopt;
    const CustomerPackageService service;
    QList<CustomerPackage> packages;
    try {
        // Without the list there is nothing to match, so a failure here gives up all the rights,
        // while one in the loop below costs only its own package.
        packages = co_await service.getCustomerPackages(*sale.customerId);
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Package rights not fetched: ") + QString::fromUtf8(failure.what()));
        co_return std::nullopt;
    }
    QJsonArray entries;
    for (const CustomerPackage &package : std::as_const(packages)) {
        if (!package.useableStatus || !packagePromotions.contains(package.promotionId))
            continue;
        try {
            const CustomerPackage detail = co_await service.getCustomerPackageDetail(package.id);
            // A package without items adds no entry, so the receipt never gets a package name with
            // nothing under it.
            if (!detail.items || detail.items->isEmpty())
                continue;
            QJsonArray items;
            for (const CustomerPackageItem &item : *detail.items)
                items.append(QJsonObject { { QStringLiteral("productName"), item.productName.value_or(QString()) },
                    { QStringLiteral("qty"), item.qty } });
            entries.append(QJsonObject { { QStringLiteral("packageName"), detail.promotionName.value_or(QString()) },
                { QStringLiteral("items"), items } });
        } catch (const std::exception &failure) {
            kLog.failure(QStringLiteral("Package detail skipped: ") + QString::fromUtf8(failure.what()));
        }
    }
    // The result is either none or an array with at least one entry, never an empty array.
    if (entries.isEmpty())
        co_return std::nullopt;
    co_return entries;
}
