/*
 * Keeps one sale's detail data current across coroutine calls: it reads the sale, hands it on for
 * printing, and attaches a customer before reading it again. Loading and printing each set their
 * flag, notify, suspend, then clear the flag and notify again. The object can be destroyed while a
 * call is suspended, so each coroutine holds a QPointer to it and tests that before touching a
 * member again.
 */
#include "providers/sales/sale_detail_state.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/sales/refund_state.h"
#include "providers/sales/sales_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

namespace {
// The console lines keep the name of the page they speak for.
const core::Logger kLog { QStringLiteral("SaleDetailScreen") };
} // namespace

// The weighed products are read once, here; a reload of the sale does not refresh them.
SaleDetailState::SaleDetailState(SalesProvider &sales, qint64 saleId, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_sales(sales)
    , m_saleId(saleId)
    // Only whether a line's product is weighed is read from the stored catalogue.
    , m_weighed(RefundState::loadWeighedProducts())
{
}

QCoro::Task<void> SaleDetailState::_loadSaleDetails()
{
    const QPointer<SaleDetailState> alive(this);
    m_loading = true;
    m_error.reset();
    notifyListeners();
    try {
        const Sale sale = co_await m_sales.getSaleById(m_saleId);
        if (!alive)
            co_return;
        m_sale = sale;
    } catch (...) {
        // Taken while the exception is still being handled, since the call has no other access to
        // it. m_sale is left alone, so after a failed reload the earlier sale and the error are
        // both set.
        const QString text = describeCurrentFailure();
        if (!alive)
            co_return;
        m_error = QStringLiteral("Failed to load sale details: ") + text;
    }
    m_loading = false;
    notifyListeners();
}

QCoro::Task<SaleReprint::Notice> SaleDetailState::_printReceipt(QPointer<PrintSettingsProvider> printSettings,
    QPointer<PrinterProvider> printers, QPointer<SettingsProvider> settings)
{
    const QPointer<SaleDetailState> alive(this);
    m_printing = true;
    notifyListeners();
    // A copy, so a reload that replaces m_sale during the print leaves the receipt as it was.
    const Sale sale = *m_sale;
    const QDateTime now = core::Clock::now();
    const SaleReprint::Notice notice = co_await SaleReprint::printReceipt(sale, printSettings, printers, settings, now);
    if (!alive)
        co_return notice;
    m_printing = false;
    notifyListeners();
    co_return notice;
}

QCoro::Task<Outcome> SaleDetailState::_assignCustomerToSale(Customer customer)
{
    if (!m_sale || !m_sale->id)
        co_return Outcome {};
    const QPointer<SaleDetailState> alive(this);
    const qint64 saleId = *m_sale->id;
    try {
        const Sale updated = co_await m_sales.assignCustomerToSale(customer.id, saleId);
        if (!alive)
            co_return Outcome {};
        // The reload keeps its own failure in m_error instead of throwing, so the assignment still
        // ends as a success when only the reading back fails.
        co_await _loadSaleDetails();
        if (!alive)
            co_return Outcome {};
        QString text = QStringLiteral("ระบุลูกค้า \"") + customer.name + QStringLiteral("\" สำเร็จ");
        if (updated.pointsEarned && *updated.pointsEarned > 0)
            text += QStringLiteral("\n🎉 ลูกค้าได้รับคะแนน ") + numfmt::formatFixed(*updated.pointsEarned, 2)
                + QStringLiteral(" แต้ม");
        co_return Outcome { true, text };
    } catch (...) {
        const QString text = describeCurrentFailure();
        kLog.failure(QStringLiteral("Error assigning customer: ") + text);
        co_return Outcome { false, QStringLiteral("เกิดข้อผิดพลาด: ") + text };
    }
}
