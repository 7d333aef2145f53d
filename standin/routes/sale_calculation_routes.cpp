/*
 * Works out the figures of a cart without writing anything to the database. The handler finds the
 * connection by name, reads the shop's rates once through SaleFigures, then looks up each line's
 * product to split its amount into net and VAT. The rounded line figures feed the bill's sums, so
 * the summary agrees with the lines listed beside it. One line without a numeric product id
 * refuses the whole request.
 */
#include "routes/sale_calculation_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/sale_figures.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

namespace standin {

namespace {

// Whether the product is taxed: its "use_tax", or taxed when the shop does not know it.
bool taxedProduct(QSqlDatabase &db, const QJsonValue &productId)
{
    QSqlQuery query(db);
    // A failed query ends in true just as a missing row does; a stored NULL converts to 0 and so
    // leaves the product untaxed.
    if (!ResourceSql::run(query, QStringLiteral("SELECT use_tax FROM products WHERE id = ?"), { productId.toVariant() })
        || !query.next())
        return true;
    return query.value(0).toInt() != 0;
}

QHttpServerResponse calculate(QSqlDatabase &db, const RequestContext &context)
{
    // Without a JSON body this reads from an empty object and is refused below; an empty array
    // passes and gives a summary of zeros.
    const QJsonValue items = context.jsonBody().value_or(QJsonObject()).value(u"items");
    if (!items.isArray())
        return JsonReply::badRequest(QStringLiteral("items is required"));
    const SaleFigures::Rates rates = SaleFigures::ratesOf(db);
    const double r = rates.rate / 100;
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
        const double amount = money(q * price);
        double lineSubtotal = amount;
        double lineTax = 0;
        if (taxedProduct(db, item.value(u"product_id"))) {
            // At 7 %, an amount of 100.00 splits into 93.46 and 6.54 when prices include tax, and
            // becomes 100.00 plus 7.00 when they do not. Taking the included VAT as what the net
            // leaves keeps the two adding up to the amount.
            lineSubtotal = rates.pricesIncludeTax ? money(amount / (1 + r)) : amount;
            lineTax = rates.pricesIncludeTax ? money(amount - lineSubtotal) : money(amount * r);
        }
        subtotal += lineSubtotal;
        tax += lineTax;
        quantity += q;
        lines.append(QJsonObject { { QStringLiteral("product_id"), item.value(u"product_id") },
            { QStringLiteral("quantity"), q }, { QStringLiteral("price"), price },
            { QStringLiteral("line_total"), money(lineSubtotal + lineTax) }, { QStringLiteral("tax_amount"), lineTax },
            { QStringLiteral("line_subtotal"), lineSubtotal } });
    }
    // Rounded again to drop the drift of adding doubles. Two lines of 2 and 3 units give an
    // item_count of 2 and a total_quantity of 5.
    const QJsonObject summary { { QStringLiteral("subtotal"), money(subtotal) }, { QStringLiteral("tax"), money(tax) },
        { QStringLiteral("total"), money(subtotal + tax) }, { QStringLiteral("item_count"), lines.size() },
        { QStringLiteral("total_quantity"), quantity } };
    return JsonReply::success(QJsonObject { { QStringLiteral("items"), lines }, { QStringLiteral("summary"), summary },
        { QStringLiteral("vat_info"),
            QJsonObject { { QStringLiteral("rate"), rates.rate },
                { QStringLiteral("mode"),
                    rates.pricesIncludeTax ? QStringLiteral("inclusive") : QStringLiteral("exclusive") } } } });
}

} // namespace

void SaleCalculationRoutes::install(StandinServer &server)
{
    const QString connection = server.connectionName();
    server.router().addRoute(HttpMethod::Post, QStringLiteral("/api/sales/calculate"),
        [connection](const RequestContext &context) -> QHttpServerResponse {
            // Looked up on each request; false keeps Qt from opening a connection that is closed.
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return calculate(db, context);
        });
}

} // namespace standin
