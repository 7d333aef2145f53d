#include "routes/sale_calculation_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "router.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace standin {

namespace {

constexpr double kRate = 7.0;

double cents(double value)
{
    return std::round(value * 100) / 100;
}

QHttpServerResponse calculate(const RequestContext &context)
{
    const QJsonValue items = context.jsonBody().value_or(QJsonObject()).value(u"items");
    if (!items.isArray())
        return JsonReply::badRequest(QStringLiteral("items is required"));
    QJsonArray lines;
    double subtotal = 0;
    double tax = 0;
    double quantity = 0;
    for (const QJsonValue &value : items.toArray()) {
        const QJsonObject item = value.toObject();
        if (!item.value(u"product_id").isDouble())
            return JsonReply::badRequest(QStringLiteral("product_id is required"));
        const double q = item.value(u"quantity").toDouble();
        const double price = item.value(u"price").toDouble();
        const double lineTotal = cents(q * price);
        const double lineSubtotal = cents(lineTotal / (1 + kRate / 100));
        subtotal += lineSubtotal;
        tax += lineTotal - lineSubtotal;
        quantity += q;
        lines.append(QJsonObject { { QStringLiteral("product_id"), item.value(u"product_id") },
            { QStringLiteral("quantity"), q }, { QStringLiteral("price"), price },
            { QStringLiteral("line_total"), lineTotal },
            { QStringLiteral("tax_amount"), cents(lineTotal - lineSubtotal) },
            { QStringLiteral("line_subtotal"), lineSubtotal } });
    }
    const QJsonObject summary { { QStringLiteral("subtotal"), cents(subtotal) }, { QStringLiteral("tax"), cents(tax) },
        { QStringLiteral("total"), cents(subtotal + tax) }, { QStringLiteral("item_count"), lines.size() },
        { QStringLiteral("total_quantity"), quantity } };
    return JsonReply::success(QJsonObject { { QStringLiteral("items"), lines }, { QStringLiteral("summary"), summary },
        { QStringLiteral("vat_info"),
            QJsonObject {
                { QStringLiteral("rate"), kRate }, { QStringLiteral("mode"), QStringLiteral("inclusive") } } } });
}

} // namespace

void SaleCalculationRoutes::install(Router &router)
{
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/sales/calculate"),
        [](const RequestContext &context) -> QHttpServerResponse { return calculate(context); });
}

} // namespace standin
