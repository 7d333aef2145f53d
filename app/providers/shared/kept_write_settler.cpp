/*
 * Lists the kept slots once, then re-sends them one at a time, each awaited before the next
 * begins. The kind at the front of a slot picks the holder, whose coroutine either returns or
 * throws. A standard exception ends as a log line inside _settle, so one failed write does not
 * stop those after it. The running flag covers the whole pass, and the store is read again at the
 * end for the count.
 */
#include "providers/shared/kept_write_settler.h"

#include "core/console_log.h"
#include "providers/bookings/booking_provider.h"
#include "providers/customers/customer_provider.h"
#include "providers/expenses/expense_provider.h"
#include "providers/sales/sales_provider.h"
#include "providers/shifts/shift_provider.h"
#include "services/api/api_exceptions.h"
#include "services/storage/pending_write_store.h"

#include <QStringList>

namespace {

const core::Logger kLog { QStringLiteral("KeptWriteSettler") };

} // namespace

KeptWriteSettler::KeptWriteSettler(
    SalesProvider &sales, CustomerProvider &customers, ShiftProvider &shifts, QObject *parent)
    : QObject(parent)
    , m_sales(&sales)
    , m_customers(&customers)
    , m_shifts(&shifts)
{
}

QCoro::Task<int> KeptWriteSettler::settleAll()
{
    if (m_running)
        co_return -1;
    const QPointer<KeptWriteSettler> alive(this);
    m_running = true;
    // Only the slots are copied out, because each re-send below suspends and the store can change
    // in between.
    QStringList keptSlots;
    try {
        for (const PendingWrite &write : PendingWriteStore::kept())
            keptSlots.append(write.slot);
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Kept writes not read: ") + describeFailure(failure));
    }
    for (const QString &slot : std::as_const(keptSlots)) {
        co_await _settle(slot);
        // The settler may have been destroyed while the re-send was awaited; from then on
        // m_running must not be touched.
        if (!alive)
            co_return -1;
    }
    m_running = false;
    int left = 0;
    try {
        left = int(PendingWriteStore::kept().size());
    } catch (const std::exception &) {
        // When the store cannot be read for the count, the slots listed at the start stand in,
        // settled or not.
        left = int(keptSlots.size());
    }
    co_return left;
}

QCoro::Task<void> KeptWriteSettler::_settle(QString slot)
{
    // Each holder sends its own kind: the same request, key and body as its screen's re-send.
    try {
        // The kind is the text before the first colon: "manual_points:42" gives manual_points
        // here, and section 1 below gives the number 42.
        const QString kind = slot.section(u':', 0, 0);
        // A holder that is gone makes its condition false, so its write falls to the last branch
        // and is left as it is, without a log line.
        if (kind == u"debt_payment" && m_sales) {
            co_await m_sales->resendDebtPayment(slot);
        } else if (kind == u"manual_points" && m_customers) {
            co_await m_customers->resendKeptPoints(slot.section(u':', 1).toLongLong());
        } else if (kind == u"expense") {
            ExpenseProvider expenses;
            // This re-send reports failure by answering false, so the throw brings it to the same
            // warning as the other kinds.
            if (!co_await expenses.resendKeptExpense())
                throw AppError(expenses.error().value_or(QString()));
        } else if (kind == u"booking") {
            BookingProvider bookings;
            co_await bookings.resendKeptBooking();
        } else if (kind == u"drawer_cash" && m_shifts) {
            // The drawer's movement goes again as kept: the same body starts the kept write.
            const std::optional<PendingWrite> write = PendingWriteStore::load(slot);
            if (write)
                co_await m_shifts->addDrawerCashRecord(write->body.value(u"operation").toString(),
                    write->body.value(u"reason").toString(), slot.section(u':', 1).toLongLong(),
                    write->body.value(u"amount").toDouble());
        } else {
            // A sale's after-effects are the counter's: settled at its start, where a refusal is
            // shown to the cashier.
            co_return;
        }
        kLog.success(QStringLiteral("Kept write settled: ") + slot);
    } catch (const std::exception &failure) {
        kLog.warning(
            QStringLiteral("Kept write not settled: ") + slot + QStringLiteral(": ") + describeFailure(failure));
    }
}
