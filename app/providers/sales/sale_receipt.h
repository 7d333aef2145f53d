#pragma once
// What a recorded sale's receipt prints, built from the sale as the server answered it and the
// shop's settings, and the customer's package rights that belong on it. Used by the checkout
// after a sale is recorded.
#include "models/sales/sale.h"
#include "models/shared/receipt_content.h"

#include <QCoroTask>
#include <QDateTime>
#include <optional>

class SettingsProvider;

class SaleReceipt final
{
public:
    SaleReceipt() = delete;

    // "dd/MM/yyyy HH:mm" of the sale's time, or the current local time as
    // "yyyy-MM-dd HH:mm:ss.zzz" when the sale has none.
    static QString dateText(const Sale &sale, const QDateTime &now);
    static ReceiptContent build(const Sale &sale, const SettingsProvider &settings, const QDateTime &now);
    // The usable packages of the sale's customer that belong to a package promotion whose
    // discount the sale carries, with their rights; none when there are none or they cannot be
    // fetched. Makes no request when no discount comes from a package promotion.
    static QCoro::Task<std::optional<QJsonArray>> packageRights(Sale sale);
};
