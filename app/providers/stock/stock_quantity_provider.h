#pragma once
// The application-wide holder of the counter's stock on hand, created by the application root at
// its first use: the quantity of every product of the terminal's stock location, filled from the
// server at login, lowered by sales, kept in the encrypted store under "stock_quantities" and
// read back once when the program starts. A location may hold a million products, so the stored
// copy is read and written on workers, never on the UI thread: the saves one at a time in the
// order asked, only the newest of those waiting written; the read taken in only when no fill or
// wipe came while it ran, with the sales made meanwhile lowered in it.
#include "core/change_notifier.h"
#include "core/coalescing_worker.h"
#include "providers/stock/stock_quantity_fill.h"
#include "providers/stock/stock_quantity_map.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class StockQuantityProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockQuantityProvider)

public:
    // Deductions whose result lies in [kWarningFloor, 0] give an out-of-stock warning.
    static constexpr double kWarningFloor = -3.0;

    explicit StockQuantityProvider(QObject *parent = nullptr);
    ~StockQuantityProvider() override;

    const std::optional<QString> &error() const { return m_error; }
    qsizetype size() const { return m_quantities.size(); }

    // Replaces the whole map with the records' "product_id" and "current_quantity" (records
    // missing either are skipped; a repeated id keeps the last), then saves it. A record of the
    // wrong kind fails the whole fill: the error is kept and the map and its copy stay as they
    // were. Never throws.
    void loadStockQuantities(const QList<QJsonObject> &records);
    // The same with the records read already, as they arrived (StockQuantityFill).
    void loadStockQuantities(StockQuantityFill fill);
    // None when the product has no known quantity (which is not 0).
    std::optional<double> getStockQuantity(qint64 productId) const;
    // Lowers one product (the result may be negative), saves and notifies; none, and nothing
    // changed, when the product is not cached.
    std::optional<double> deductStock(qint64 productId, double quantity);
    // Lowers each entry ("productId", "quantity", "productName") in turn, then saves once and
    // notifies. A warning ({"productId", "productName", "remainingStock"}) for each result in
    // [-3, 0].
    QList<QJsonObject> deductMultipleStocks(const QList<QJsonObject> &entries);
    // The stored copy, read on a worker, replaces the map; a copy over 24.0 hours old or
    // unreadable is cleared. Read once: later calls (each rebuild of the root) do nothing.
    QCoro::Task<void> loadFromStorage();
    // Empties the map and deletes the stored copy (on the worker, after the saves asked before).
    void clearCache();
    // Completes once every save and delete asked before has ended.
    QCoro::Task<void> flushStore();

private:
    void _saveToStorage();
    std::optional<double> lower(qint64 productId, double quantity);

    StockQuantityMap m_quantities;
    std::optional<QString> m_error;
    core::CoalescingWorker m_store { QStringLiteral("StockQuantityProvider") };
    bool m_readAsked = false;
    // Counts the fills and wipes: a read that saw another count is older than the map.
    quint64 m_replacements = 0;
    // While the stored copy is read: the sales made meanwhile, lowered in it when it lands.
    bool m_reading = false;
    QList<std::pair<qint64, double>> m_lateSales;
};
