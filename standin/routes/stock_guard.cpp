/*
 * Tests quantities taken from requests and compares what a move would take with the rows of
 * location_stock. It only reads: the caller carries out the move itself, and the query it passes
 * in is reused for each lookup, so an earlier result on it is lost.
 */
#include "routes/stock_guard.h"

#include "json_reply.h"
#include "resource_sql.h"
#include "route_kit.h"

#include <cmath>

namespace standin {

namespace {

// Quantities closer than this count as equal (12.3 taken from 12.3 held leaves nothing short).
constexpr double kShortfallTolerance = 1e-9;

QString stockGuardQuantityText(double quantity)
{
    // Twelve significant digits hide binary rounding, so 0.1 + 0.2 is shown as 0.3, while 1e9 is
    // still written out in full.
    return QString::number(quantity, 'g', 12);
}

} // namespace

bool StockGuard::boundedQuantity(const QJsonValue &value)
{
    return finiteNumber(value) && std::fabs(value.toDouble()) <= kMaxQuantity;
}

double StockGuard::onHand(QSqlQuery &query, qint64 location, qint64 product)
{
    ResourceSql::run(query,
        QStringLiteral("SELECT quantity FROM location_stock WHERE stock_location_id = ? AND product_id = ?"),
        { location, product });
    return query.next() ? query.value(0).toDouble() : 0.0;
}

std::optional<QHttpServerResponse> StockGuard::refuseShortfall(
    QSqlQuery &query, qint64 location, const QMap<qint64, double> &taken)
{
    // QMap iterates by ascending key, so of several short products the one with the lowest id is
    // reported.
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        const double held = onHand(query, location, it.key());
        if (it.value() <= held + kShortfallTolerance)
            continue;
        ResourceSql::run(query, QStringLiteral("SELECT name FROM products WHERE id = ?"), { it.key() });
        const QString name = query.next() ? query.value(0).toString() : QString::number(it.key());
        return JsonReply::failure(HttpStatus::Conflict,
            QStringLiteral("สินค้า ") + name + QStringLiteral(" มีในคลังไม่พอ: มีอยู่ ") + stockGuardQuantityText(held)
                + QStringLiteral(" ต้องการ ") + stockGuardQuantityText(it.value()));
    }
    return std::nullopt;
}

} // namespace standin
