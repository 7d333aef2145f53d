/*
 * Loads one quotation by its id and keeps it beside its loading, error and printing flags. load
 * calls no listeners itself, so its awaited result is the caller's cue to redraw.
 */
#include "providers/quotations/quotation_detail_state.h"

#include "services/api/api_exceptions.h"

#include <QPointer>

QuotationDetailState::QuotationDetailState(qint64 id, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_id(id)
{
}

bool QuotationDetailState::startPrinting()
{
    if (!m_quotation || m_printing)
        return false;
    m_printing = true;
    return true;
}

QCoro::Task<bool> QuotationDetailState::load()
{
    const QPointer<QuotationDetailState> alive(this);
    m_loading = true;
    m_error.reset();
    try {
        Quotation loaded = co_await m_service.getQuotation(m_id);
        // The state may be destroyed during the wait, so no member is touched before this check.
        if (!alive)
            co_return false;
        m_quotation = std::move(loaded);
        m_loading = false;
        co_return true;
    } catch (...) {
        if (!alive)
            co_return false;
        // A quotation read earlier stays in place beside the new error.
        m_error = QStringLiteral("ไม่สามารถโหลดข้อมูลได้: ") + describeCurrentFailure();
        m_loading = false;
    }
    co_return false;
}
