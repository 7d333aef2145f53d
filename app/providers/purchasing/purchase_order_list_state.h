#pragma once
// What the purchase order list decides and asks for: the four filters (status, supplier, start and
// end date) and what they read as in the filter bar and its badge, the page of orders they give
// (only the latest request's answer is shown; a failure empties the list), the active suppliers
// the filter offers, the status texts and tones of a card, which orders may be cancelled, and the
// cancellation with the message it ends with. Owned by the purchase order list screen.
#include "core/change_notifier.h"
#include "models/purchasing/purchase_order.h"
#include "models/purchasing/supplier.h"
#include "providers/shared/outcome.h"
#include "providers/shared/paged_list.h"
#include "services/purchasing/purchase_order_service.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class PurchaseOrderProvider;
class SupplierProvider;

class PurchaseOrderListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseOrderListState)

public:
    struct Filters
    {
        std::optional<QString> status; // "draft", "confirmed" or "received"
        std::optional<qint64> supplierId;
        std::optional<QDate> startDate;
        std::optional<QDate> endDate;
        bool operator==(const Filters &) const = default;

        bool any() const { return status || supplierId || startDate || endDate; }
        // One for a status, one for a supplier, one for the date range only when both ends are set.
        int activeCount() const;
        // A start after the end date clears the end date.
        void pickStart(QDate day);
        void pickEnd(QDate day) { endDate = day; }
    };
    // Where a date picker opens and what it offers.
    struct PickRange
    {
        QDate initial;
        QDate first;
        QDate last;
    };
    // The colour family of a status on the cards.
    enum class Tone { draft, confirmed, received, cancelled, other };

    PurchaseOrderListState(PurchaseOrderProvider &orders, SupplierProvider &suppliers, QObject *parent = nullptr);

    PagedList<PurchaseOrder> &list() { return m_list; }
    const PagedList<PurchaseOrder> &list() const { return m_list; }
    const Filters &filters() const { return m_filters; }
    // New filters: back to page 1. Does not load.
    void setFilters(Filters filters);
    const QList<Supplier> &suppliers() const { return m_suppliers; }
    // The spinner stands for the list while a cancellation runs, too.
    bool isBusy() const { return m_list.isLoading() || m_cancelling; }

    // "กรองตาม: " and the set filters' parts joined by " • "; a supplier by its name among
    // `suppliers`, else "ไม่ทราบ".
    QString filterBarText() const { return filterBarText(m_filters, m_suppliers); }
    static QString filterBarText(const Filters &filters, const QList<Supplier> &suppliers);

    // The current page with the filters; unset filters are not sent.
    QCoro::Task<PagedListBase::Reply> load();
    // The supplier holder's active suppliers; a failure only reaches the console.
    QCoro::Task<void> loadSuppliers();
    // Cancels the order through the holder; a failure reads "ไม่สามารถยกเลิกใบสั่งซื้อได้: " and
    // its text and keeps the list as it was. No message when the list went while it ran.
    QCoro::Task<Outcome> cancelOrder(qint64 id);

    // The filters as the list request carries them: the dates as "yyyy-MM-dd"; unset ones absent.
    static PurchaseOrderFilters queryOf(const Filters &filters);
    // Texts and tones compared ignoring case; another status shows as written, in grey.
    static QString statusText(const QString &status);
    static Tone statusTone(const QString &status);
    // Only a draft (in any case) offers the bin button.
    static bool canCancel(const PurchaseOrder &order);
    // "คุณต้องการยกเลิกใบสั่งซื้อ <number> ใช่หรือไม่?"
    static QString cancelQuestion(const QString &orderNumber);
    // The filter dialog's pickers: the start from 1 January 2020 up to the end date (else a year
    // after today); the end from the start date (else 1 January 2020) up to a year after today.
    static PickRange startPickRange(const Filters &filters, QDate today);
    static PickRange endPickRange(const Filters &filters, QDate today);

private:
    QCoro::Task<PaginationResponse<PurchaseOrder>> fetch(PageRequest request) const;

    QPointer<PurchaseOrderProvider> m_orders;
    QPointer<SupplierProvider> m_supplierHolder;
    Filters m_filters;
    QList<Supplier> m_suppliers;
    bool m_cancelling = false;
    PagedList<PurchaseOrder> m_list;
};
