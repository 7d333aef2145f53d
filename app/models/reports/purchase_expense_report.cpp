/*
 * Maps the purchase expense answer to records and back, with the shared grouped-report functions
 * handling the outer frame. Its rows differ from strictly read ones in two fields: the group key
 * accepts any JSON kind, and the barcode may be absent. Sums and averages are taken over as sent.
 */
#include "models/reports/purchase_expense_report.h"

#include "models/reports/report_fields.h"

#include <QJsonArray>

using namespace reportfields;

PurchaseExpenseSummary PurchaseExpenseSummary::fromJson(const QJsonObject &json)
{
    PurchaseExpenseSummary s;
    s.totalExpense = amount(json, QStringLiteral("total_expense"));
    s.totalQuantity = count(json, QStringLiteral("total_quantity"));
    s.totalPurchases = count(json, QStringLiteral("total_purchases"));
    s.averageExpensePerGroup = amount(json, QStringLiteral("average_expense_per_group"));
    return s;
}

QJsonObject PurchaseExpenseSummary::toJson() const
{
    return { { QStringLiteral("total_expense"), totalExpense }, { QStringLiteral("total_quantity"), totalQuantity },
        { QStringLiteral("total_purchases"), totalPurchases },
        { QStringLiteral("average_expense_per_group"), averageExpensePerGroup } };
}

PurchaseExpenseDataItem PurchaseExpenseDataItem::fromJson(const QJsonObject &json)
{
    PurchaseExpenseDataItem item;
    // Goes around the strict readers, so a number, a text or a missing key is accepted here
    // without a throw. The key stays a text from then on: 7 is read as "7", and toJson writes the
    // string "7".
    item.groupKey = anyText(json.value(QStringLiteral("group_key")));
    item.label = text(json, QStringLiteral("label"));
    item.barcode = maybeText(json, QStringLiteral("barcode"));
    item.totalQuantity = count(json, QStringLiteral("total_quantity"));
    item.totalExpense = amount(json, QStringLiteral("total_expense"));
    item.purchaseCount = count(json, QStringLiteral("purchase_count"));
    item.averageExpensePerPurchase = amount(json, QStringLiteral("average_expense_per_purchase"));
    return item;
}

QJsonObject PurchaseExpenseDataItem::toJson() const
{
    QJsonObject json { { QStringLiteral("group_key"), groupKey }, { QStringLiteral("label"), label },
        { QStringLiteral("total_quantity"), totalQuantity }, { QStringLiteral("total_expense"), totalExpense },
        { QStringLiteral("purchase_count"), purchaseCount },
        { QStringLiteral("average_expense_per_purchase"), averageExpensePerPurchase } };
    // Tests whether a barcode is set, not whether it has characters: an empty text that was read
    // is written again.
    if (barcode)
        json.insert(QStringLiteral("barcode"), *barcode);
    return json;
}

PurchaseExpenseReport PurchaseExpenseReport::fromJson(const QJsonObject &json)
{
    // The default must be passed here because the shared reader assigns reportType even when the
    // key is missing, which replaces the struct's own initial value.
    return readGroupedReport<PurchaseExpenseReport>(json, QStringLiteral("purchase_expense"));
}

QJsonObject PurchaseExpenseReport::toJson() const
{
    return writeGroupedReport(*this);
}
