// The automatic promotions over a cart: {"items": [...], "discounts": [...], "promotions": [...],
// "now": "...", "gross_total": n} as the cart and the promotion cache hold them. Every discount
// line a pass makes is a finite amount of at least 0, the manual lines stay, and where the lines
// it does not make leave the bill above zero the pass never takes it below zero.
#include "fuzz_support.h"

#include "core/json_reader.h"
#include "services/selling/auto_promotion_engine.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

ORDELO_FUZZ_INIT

namespace {

template <typename T> QList<T> readable(const QJsonValue &list)
{
    QList<T> out;
    for (const QJsonValue &element : list.toArray()) {
        try {
            out.append(T::fromJson(element.toObject()));
        } catch (const core::JsonError &) {
        }
    }
    return out;
}

// The types of the promotions the engine works out; a line of another type (or of none) is one
// it must leave as it is.
bool isAutomaticType(const std::optional<qint64> &type)
{
    return type && (*type == 2 || *type == 3 || *type == 4 || *type == 6 || *type == 7);
}

// The satang of the lines the cashier gave (no promotion, no type), and of every line not
// automatic.
qint64 manualSatang(const QList<Discount> &discounts)
{
    qint64 total = 0;
    for (const Discount &discount : discounts)
        if (discount.promotionId == 0 && !discount.promotionType)
            total += numfmt::toSatang(discount.amount);
    return total;
}

qint64 otherSatang(const QList<Discount> &discounts)
{
    qint64 total = 0;
    for (const Discount &discount : discounts)
        if (!isAutomaticType(discount.promotionType))
            total += numfmt::toSatang(discount.amount);
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytesOf(data, size));
    if (!document.isObject())
        return 0;
    const QJsonObject json = document.object();
    AutoPromotionInput input;
    input.items = readable<CartItem>(json.value(u"items"));
    input.discounts = readable<Discount>(json.value(u"discounts"));
    input.promotions = readable<Promotion>(json.value(u"promotions"));
    input.now = datetime::parseIso(json.value(u"now").toString());
    if (!input.now.isValid())
        input.now = QDateTime(QDate(2025, 6, 4), QTime(12, 30));
    const double gross = json.value(u"gross_total").toDouble();
    input.grossTotal = std::isfinite(gross) && gross > 0 && gross < 1e12 ? gross : 0;
    input.productName = [](qint64) { return std::optional<QString>(); };
    input.groupName = input.productName;
    input.categoryName = input.productName;

    const AutoPromotionResult result = AutoPromotionEngine::run(input);
    qint64 all = 0;
    for (const Discount &discount : result.discounts) {
        fuzz::check(std::isfinite(discount.amount), "a discount is a finite amount");
        if (isAutomaticType(discount.promotionType))
            fuzz::check(discount.amount >= 0, "an automatic discount is at least 0",
                QString::number(discount.amount) + u' ' + discount.description);
        all += numfmt::toSatang(discount.amount);
    }
    fuzz::check(manualSatang(result.discounts) == manualSatang(input.discounts), "the manual discounts stay");
    const qint64 grossSatang = numfmt::toSatang(input.grossTotal);
    // With no promotion cached no pass runs: the lines stay as they came.
    if (!input.promotions.isEmpty() && otherSatang(result.discounts) <= grossSatang)
        fuzz::check(all <= grossSatang, "the discounts never take the bill below zero",
            QString::number(all) + QStringLiteral(" satang of ") + QString::number(grossSatang));
    return 0;
}
