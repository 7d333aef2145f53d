/*
 * Holds the filters and supplier choices of the purchase order list, fetches its pages and runs
 * cancellations. A filter change stores the filters and returns to page 1; a separate load() then
 * makes m_list call fetch(), which turns the filters of that moment into a request through the
 * order provider. Changes of m_list are passed on as changes of this object, so listeners need one
 * connection. The coroutines check guarded pointers after each wait, since the screen may close
 * meanwhile. Texts, tones and date ranges are worked out by static functions without stored state.
 */
#include "providers/purchasing/purchase_order_list_state.h"

#include "core/console_log.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/purchasing/supplier_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"

namespace {

// The console lines keep the name of the page they speak for.
const core::Logger kLog { QStringLiteral("PurchaseOrderListScreen") };

// An unset day stays absent instead of becoming an empty text, so the request can leave that
// filter out.
std::optional<QString> orderDayParam(const std::optional<QDate> &day)
{
    return day ? std::optional<QString>(datetime::toDateParam(*day)) : std::nullopt;
}

const QDate kFirstPickable(2020, 1, 1);

} // namespace

// A start date without an end counts 0 here although any() is already true; a status with a full
// date range counts 2.
int PurchaseOrderListState::Filters::activeCount() const
{
    return (status ? 1 : 0) + (supplierId ? 1 : 0) + (startDate && endDate ? 1 : 0);
}

void PurchaseOrderListState::Filters::pickStart(QDate day)
{
    startDate = day;
    // A start on the end date itself keeps the end: with an end of 5 March, picking 5 March gives
    // a one-day range, while 6 March clears the end.
    if (endDate && day > *endDate)
        endDate.reset();
}

PurchaseOrderListState::PurchaseOrderListState(
    PurchaseOrderProvider &orders, SupplierProvider &suppliers, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_orders(&orders)
    , m_supplierHolder(&suppliers)
    , m_list([this](PageRequest request) { return fetch(std::move(request)); })
{
    // Set before the signal is connected, so this first change is not passed on while the object
    // is still being built.
    m_list.setLoading(true); // the list loads as it opens
    connect(&m_list, &core::ChangeNotifier::changed, this, &core::ChangeNotifier::notifyListeners);
}

void PurchaseOrderListState::setFilters(Filters filters)
{
    m_filters = std::move(filters);
    // The old page number belonged to the old result; page 5 may not exist under narrower filters.
    m_list.setPage(1);
    notifyListeners();
}

// Parts come in a fixed order: status, supplier, dates. With no part set, the bare prefix is
// returned.
QString PurchaseOrderListState::filterBarText(const Filters &filters, const QList<Supplier> &suppliers)
{
    QStringList parts;
    if (filters.status) {
        const QString &status = *filters.status;
        QString label;
        if (status == u"draft")
            label = QStringLiteral("ร่าง");
        else if (status == u"confirmed")
            label = QStringLiteral("ยืนยันแล้ว");
        else if (status == u"received")
            label = QStringLiteral("รับสินค้าแล้ว");
        parts << QStringLiteral("สถานะ \"") + label + u'"';
    }
    if (filters.supplierId) {
        // Stays in place while the suppliers are not loaded yet, or when the chosen id is not
        // among them.
        QString name = QStringLiteral("ไม่ทราบ");
        for (const Supplier &supplier : suppliers)
            if (supplier.id == *filters.supplierId) {
                name = supplier.name;
                break;
            }
        parts << QStringLiteral("ซัพพลายเออร์ \"") + name + u'"';
    }
    // Same rule as activeCount(): a single date is not shown as a range.
    if (filters.startDate && filters.endDate)
        parts << QStringLiteral("วันที่ ") + datetime::formatDate(*filters.startDate) + u'-'
                + datetime::formatDate(*filters.endDate);
    return QStringLiteral("กรองตาม: ") + parts.join(QStringLiteral(" • "));
}

QCoro::Task<PaginationResponse<PurchaseOrder>> PurchaseOrderListState::fetch(PageRequest request) const
{
    return m_orders->getPurchaseOrders(request.page, request.perPage, queryOf(m_filters));
}

// Each date is passed on by itself, so a start without an end still goes into the request.
PurchaseOrderFilters PurchaseOrderListState::queryOf(const Filters &filters)
{
    return PurchaseOrderFilters { filters.status, filters.supplierId, orderDayParam(filters.startDate),
        orderDayParam(filters.endDate) };
}

QCoro::Task<PagedListBase::Reply> PurchaseOrderListState::load()
{
    return m_list.load();
}

QCoro::Task<void> PurchaseOrderListState::loadSuppliers()
{
    // Both pointers live in the coroutine's frame, so they can be tested after the wait even if
    // this object is gone.
    const QPointer<PurchaseOrderListState> alive(this);
    const QPointer<SupplierProvider> holder = m_supplierHolder;
    if (!holder)
        co_return;
    try {
        co_await holder->loadSuppliers();
    } catch (...) {
        // The earlier m_suppliers stay as they were after a failure.
        if (alive)
            kLog.failure(QStringLiteral("Error loading suppliers: ") + describeCurrentFailure());
        co_return;
    }
    if (!alive || !holder)
        co_return;
    m_suppliers = holder->suppliers();
    notifyListeners();
}

QCoro::Task<Outcome> PurchaseOrderListState::cancelOrder(qint64 id)
{
    const QPointer<PurchaseOrderListState> alive(this);
    const QPointer<PurchaseOrderProvider> orders = m_orders;
    // A second call while one cancellation runs returns an empty outcome and sends nothing.
    if (!orders || m_cancelling)
        co_return Outcome {};
    m_cancelling = true;
    notifyListeners();
    std::optional<QString> failure;
    try {
        co_await orders->cancelPurchaseOrder(id);
    } catch (...) {
        // The text is taken inside the handler, while the exception is still current; the message
        // is put together after the flag is lowered.
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return Outcome {};
    // Lowered on success and failure alike, otherwise isBusy() would stay true. The list is not
    // reloaded here.
    m_cancelling = false;
    notifyListeners();
    if (failure)
        co_return Outcome { false, QStringLiteral("ไม่สามารถยกเลิกใบสั่งซื้อได้: ") + *failure };
    co_return Outcome { true, QStringLiteral("ยกเลิกใบสั่งซื้อสำเร็จ") };
}

QString PurchaseOrderListState::statusText(const QString &status)
{
    // Going through statusTone() keeps text and colour in step: "Draft" gives the draft text,
    // while an unknown "Pending" leaves the switch and is returned unchanged.
    switch (statusTone(status)) {
    case Tone::draft:
        return QStringLiteral("ร่าง");
    case Tone::confirmed:
        return QStringLiteral("ยืนยันแล้ว");
    case Tone::received:
        return QStringLiteral("รับสินค้าแล้ว");
    case Tone::cancelled:
        return QStringLiteral("ยกเลิก");
    case Tone::other:
        break;
    }
    return status;
}

PurchaseOrderListState::Tone PurchaseOrderListState::statusTone(const QString &status)
{
    const QString lower = status.toLower();
    if (lower == u"draft")
        return Tone::draft;
    if (lower == u"confirmed")
        return Tone::confirmed;
    if (lower == u"received")
        return Tone::received;
    if (lower == u"cancelled")
        return Tone::cancelled;
    return Tone::other;
}

bool PurchaseOrderListState::canCancel(const PurchaseOrder &order)
{
    return order.status.toLower() == u"draft";
}

QString PurchaseOrderListState::cancelQuestion(const QString &orderNumber)
{
    return QStringLiteral("คุณต้องการยกเลิกใบสั่งซื้อ ") + orderNumber + QStringLiteral(" ใช่หรือไม่?");
}

// With today 10 May 2024 and no dates set, it opens on 10 May 2024 and ends on 10 May 2025; an end
// date of 31 May 2024 would make that the last day.
PurchaseOrderListState::PickRange PurchaseOrderListState::startPickRange(const Filters &filters, QDate today)
{
    return PickRange { filters.startDate.value_or(today), kFirstPickable,
        filters.endDate.value_or(today.addDays(365)) };
}

// pickEnd() stores a day unchecked, so the lower bound given here is what keeps the end from
// falling before the start.
PurchaseOrderListState::PickRange PurchaseOrderListState::endPickRange(const Filters &filters, QDate today)
{
    return PickRange { filters.endDate.value_or(filters.startDate.value_or(today)),
        filters.startDate.value_or(kFirstPickable), today.addDays(365) };
}
