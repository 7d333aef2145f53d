#pragma once
// The application-wide holder of purchase orders. It passes the list, detail, confirm, cancel and
// goods-receipt operations of its PurchaseOrderService through to the screens, keeping nothing of
// their results and letting every failure reach the caller. And it holds the one order being
// created or edited on the purchase-order form: number, supplier, date, lines (base units, cost
// per base unit, each line's total to the satang), VAT mode and the totals worked out from the
// rounded lines at the shop's VAT rate after every change, as the server keeps them;
// it merges a product added again into its plain line, checks the order and saves it as a new
// draft (POST) or over the draft being edited (PUT). A draft that failed to load leaves the order
// empty and saving off until a load succeeds, so no save overwrites a draft or posts stale lines.
// It notifies after every change of the order in progress. Lives as long as the application.
#include "core/change_notifier.h"
#include "models/products/product.h"
#include "models/purchasing/purchase_order.h"
#include "models/purchasing/supplier.h"
#include "models/shared/pagination.h"
#include "providers/shared/action_key.h"
#include "providers/shared/latest_request.h"
#include "services/purchasing/purchase_order_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <optional>

class SettingsProvider;

class PurchaseOrderProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseOrderProvider)

public:
    explicit PurchaseOrderProvider(QObject *parent = nullptr);
    ~PurchaseOrderProvider() override;

    // --- Pass-throughs.
    QCoro::Task<PaginationResponse<PurchaseOrder>> getPurchaseOrders(
        int page, int perPage, PurchaseOrderFilters filters = {});
    QCoro::Task<PurchaseOrder> getPurchaseOrder(qint64 id);
    // One "Idempotency-Key" per order until a definite answer.
    QCoro::Task<void> confirmPurchaseOrder(qint64 id);
    QCoro::Task<PurchaseOrder> cancelPurchaseOrder(qint64 id);
    QCoro::Task<QList<QJsonObject>> getReceivedDetails(qint64 id);
    // The receipt payload under `idempotencyKey`: the goods-receipt dialog keeps one key per
    // receipt, so the same receipt sent again after an unclear failure is received once.
    QCoro::Task<PurchaseOrder> confirmReceivedWithDetails(qint64 id, QJsonObject payload, QString idempotencyKey = {});

    // --- The order in progress.
    // The source of the VAT rate (7 without one); the form sets it before it loads an order.
    // Out of line: a QPointer takes its object only where the class is complete.
    void setSettingsProvider(SettingsProvider *settings);
    SettingsProvider *settingsProvider() const;

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &orderNumber() const { return m_orderNumber; }
    const std::optional<Supplier> &selectedSupplier() const { return m_selectedSupplier; }
    const QDateTime &orderDate() const { return m_orderDate; }
    const QList<PurchaseOrderItem> &items() const { return m_items; }
    double subtotal() const { return m_subtotal; }
    double tax() const { return m_tax; }
    double total() const { return m_total; }
    bool isTaxExclusive() const { return m_isTaxExclusive; }
    bool isEditing() const { return m_isEditing; }
    const std::optional<qint64> &editingOrderId() const { return m_editingOrderId; }
    // False after a draft failed to load, until a load succeeds or a new order is prepared.
    bool canSave() const { return !m_loadFailed; }

    // An empty new order with the server's next number (never fails; a failure goes to error()).
    QCoro::Task<void> initializeNewOrder();
    // A draft for editing; a failure (also an order that is not a draft) goes to error(), empties
    // the order in progress, keeps saving off, and reaches the caller.
    QCoro::Task<void> loadExistingOrder(qint64 orderId);
    void setSupplier(std::optional<Supplier> supplier);
    void setOrderDate(QDateTime date);
    void setIsTaxExclusive(bool exclusive);
    // Merges into the first plain line of the product (a line with no packaging name at all):
    // the quantities add up and the new cost replaces the old; otherwise appends a plain line.
    void addOrderItem(const Product &product, double quantity, double unitCost);
    // Line `index` takes the quantity in base units and the cost per base unit exactly as given
    // (a packaged line's base quantity is never worked back from its package count), and the
    // packaging values; an empty packaging name clears all three. An index out of range is ignored.
    void updateOrderItem(int index, double quantity, double unitCost,
        std::optional<QString> packagingName = std::nullopt, std::optional<double> pricePerPackage = std::nullopt,
        std::optional<double> quantityPerPackage = std::nullopt);
    void removeOrderItem(int index);
    // Checks and saves; true when the server kept it (the order in progress is then emptied).
    // While isLoading() it answers false at once, sending nothing: one save at a time, and none
    // of the lines shown before a preparation or load ends.
    // A new order's save keeps its "Idempotency-Key" and body until a definite answer: after an
    // unclear one (isOrderLocked) the next save sends that body again under that key.
    QCoro::Task<bool> createPurchaseOrder();
    bool isOrderLocked() const { return m_createKey.isUnclear(); }
    void clearNewOrder();

    // The body createPurchaseOrder sends for the order in progress.
    QJsonObject orderBody() const;
    // The first check the order in progress fails, or none.
    std::optional<QString> saveProblem() const;

private:
    double vatRate() const;
    void _calculateTotals();
    QCoro::Task<void> _loadSupplierFromId(qint64 supplierId);
    // The order in progress emptied, without notifying.
    void emptyOrder();

    PurchaseOrderService m_service;
    QPointer<SettingsProvider> m_settings;
    bool m_isLoading = false;
    ActionKey m_createKey; // the new order's save
    QJsonObject m_sentBody; // what that save sent
    QHash<qint64, ActionKey> m_confirmKeys;
    std::optional<QString> m_error;
    QString m_orderNumber;
    std::optional<Supplier> m_selectedSupplier;
    QDateTime m_orderDate;
    QList<PurchaseOrderItem> m_items;
    double m_subtotal = 0;
    double m_tax = 0;
    double m_total = 0;
    bool m_isTaxExclusive = true;
    bool m_isEditing = false;
    std::optional<qint64> m_editingOrderId;
    std::optional<QString> m_editingNotes; // the edited draft's own notes, sent back with it
    bool m_loadFailed = false;
    LatestRequest m_loadTicket; // only the latest preparation or load fills the order
};
