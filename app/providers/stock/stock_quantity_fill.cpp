/*
 * Collects stock quantities by product id from single records, and stops reading at the first
 * failure while still counting.
 */
#include "providers/stock/stock_quantity_fill.h"

#include "core/json_reader.h"
#include "services/api/failure_text.h"

void StockQuantityFill::add(const QJsonObject &record)
{
    // Counted before the failure test, so records() includes those skipped or passed over.
    ++m_records;
    if (m_failure)
        return;
    try {
        const core::JsonReader reader(record, QStringLiteral("stock quantity"));
        const std::optional<qint64> id = reader.maybeInt(QStringLiteral("product_id"));
        const std::optional<double> quantity = reader.maybeDouble(QStringLiteral("current_quantity"));
        if (id && quantity)
            m_quantities.insert(*id, *quantity);
    } catch (...) {
        m_failure = describeCurrentFailure();
    }
}
