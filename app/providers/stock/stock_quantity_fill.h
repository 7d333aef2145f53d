#pragma once
// A fill of the counter's stock on hand read a record at a time as a location's stock arrives (on
// the thread that reads the answer), then handed whole to StockQuantityProvider: each record's
// "product_id" and "current_quantity" (a record missing either is skipped; a repeated id keeps the
// last), or, from the first record of the wrong kind on, why the fill failed.
#include "providers/stock/stock_quantity_map.h"

#include <QJsonObject>
#include <QString>
#include <optional>

class StockQuantityFill final
{
public:
    // Never throws: a failure is kept and every later record is passed over.
    void add(const QJsonObject &record);

    // Makes the stored copy's text of what was read, so that the save that takes the fill in
    // only joins it (a location may hold a line for each of a million products).
    void encode() { m_quantities.toJson(0); }

    const std::optional<QString> &failure() const { return m_failure; }
    qint64 records() const { return m_records; }
    StockQuantityMap takeQuantities() { return std::move(m_quantities); }

private:
    StockQuantityMap m_quantities;
    std::optional<QString> m_failure;
    qint64 m_records = 0;
};
