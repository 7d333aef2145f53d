#pragma once
// Sales posted to the stand-in the way the counter posts them, then moved to a chosen Bangkok
// time (the stand-in stamps a sale with the present moment), for the sales reports' tests.
#include "../api/api_test_support.h"
#include "services/sales/sale_service.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTimeZone>

#include <optional>

namespace reporttest {

struct Line
{
    qint64 productId = 1;
    double quantity = 1;
};

struct Posted
{
    qint64 id = 0;
    double total = 0;
    double tax = 0;
    double subtotal = 0;
};

// The price of a stand-in product.
inline double priceOf(standin::StandinServer &shop, qint64 productId)
{
    QSqlQuery query(shop.database());
    query.exec(QStringLiteral("SELECT price FROM products WHERE id = ") + QString::number(productId));
    return query.next() ? query.value(0).toDouble() : 0.0;
}

// Moves a recorded sale (and its record) to `bangkok`, a Thai wall-clock time.
inline bool moveSale(standin::StandinServer &shop, qint64 id, const QDateTime &bangkok)
{
    const QString stored
        = QDateTime(bangkok.date(), bangkok.time(), QTimeZone(7 * 3600)).toUTC().toString(Qt::ISODateWithMs);
    QSqlQuery query(shop.database());
    query.prepare(QStringLiteral("SELECT record FROM sales WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return false;
    QJsonObject record = QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object();
    record.insert(QStringLiteral("created_at"), stored);
    query.prepare(QStringLiteral("UPDATE sales SET created_at = ?, record = ? WHERE id = ?"));
    query.addBindValue(stored);
    query.addBindValue(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    query.addBindValue(id);
    return query.exec() && query.numRowsAffected() == 1;
}

// A run of SQL on the stand-in's database; the first value of the last statement, or none.
inline std::optional<qint64> sqlValue(standin::StandinServer &shop, const QString &sql)
{
    QSqlQuery query(shop.database());
    if (!query.exec(sql))
        return std::nullopt;
    return query.next() ? std::optional<qint64>(query.value(0).toLongLong()) : std::nullopt;
}

// A new terminal and a closed shift on it; the shift's id.
inline std::optional<qint64> shiftOnNewTerminal(standin::StandinServer &shop, const QString &terminal)
{
    QSqlQuery query(shop.database());
    query.prepare(
        QStringLiteral("INSERT INTO pos_terminals (name, description, stock_location_id, printer_name,"
                       " is_active, created_at, updated_at) VALUES (?, '', 1, NULL, 1, '2024-01-01T00:00:00.000Z',"
                       " '2024-01-01T00:00:00.000Z')"));
    query.addBindValue(terminal);
    if (!query.exec())
        return std::nullopt;
    const qint64 terminalId = query.lastInsertId().toLongLong();
    query.prepare(QStringLiteral("INSERT INTO shifts (pos_terminal_id, user_id, start_time, end_time, status,"
                                 " created_at, updated_at) VALUES (?, 1, '2024-01-01T00:00:00.000Z',"
                                 " '2024-03-01T00:00:00.000Z', 'closed', '2024-01-01T00:00:00.000Z',"
                                 " '2024-03-01T00:00:00.000Z')"));
    query.addBindValue(terminalId);
    if (!query.exec())
        return std::nullopt;
    return query.lastInsertId().toLongLong();
}

struct SaleSpec
{
    QList<Line> lines;
    qint64 methodId = 1;
    double discount = 0;
    std::optional<qint64> shiftId;
    std::optional<qint64> workerId;
    QDateTime at; // Bangkok wall-clock time
};

// Posts the sale with the session stored on the device and moves it to its time.
inline std::optional<Posted> post(standin::StandinServer &shop, const SaleSpec &spec)
{
    SaleRequest request;
    double total = 0;
    for (const Line &line : spec.lines) {
        CartItem item;
        item.productId = line.productId;
        item.quantity = line.quantity;
        item.price = priceOf(shop, line.productId);
        total += item.total();
        request.items.append(item);
    }
    if (spec.discount > 0) {
        Discount discount;
        discount.amount = spec.discount;
        discount.description = QStringLiteral("ส่วนลดท้ายบิล");
        request.hasDiscount = true;
        request.discountList = QList<Discount> { discount };
        total -= spec.discount;
    }
    request.total = total;
    request.receivedAmount = total;
    Payment payment;
    payment.methodId = spec.methodId;
    payment.amount = total;
    request.payments = { payment };
    request.shiftId = spec.shiftId;
    request.workerId = spec.workerId;
    // A closed shift takes no new sale: its bills are rung while it is open and it closes again.
    const auto setShiftStatus = [&shop, &spec](const QString &status) {
        if (spec.shiftId)
            sqlValue(
                shop, QStringLiteral("UPDATE shifts SET status = '%1' WHERE id = %2").arg(status).arg(*spec.shiftId));
    };
    std::optional<QString> status;
    if (spec.shiftId) {
        QSqlQuery query(shop.database());
        query.exec(QStringLiteral("SELECT status FROM shifts WHERE id = ") + QString::number(*spec.shiftId));
        if (query.next())
            status = query.value(0).toString();
    }
    if (status)
        setShiftStatus(QStringLiteral("open"));
    const auto outcome = tasktest::run(SaleService().createSale(request));
    if (status)
        setShiftStatus(*status);
    if (!outcome.value || !outcome.value->id || !moveSale(shop, *outcome.value->id, spec.at))
        return std::nullopt;
    return Posted { *outcome.value->id, outcome.value->total, outcome.value->tax, outcome.value->subtotal };
}

} // namespace reporttest
