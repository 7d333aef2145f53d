/*
 * Joins the status filter to a paged list and turns a delete's exceptions into an outcome. The
 * list calls back into the provider with the filter held at that moment, and its changes are
 * passed on to this object's listeners.
 */
#include "providers/stock/stock_location_list_state.h"

#include "providers/stock/stock_location_provider.h"
#include "services/api/api_exceptions.h"

StockLocationListState::StockLocationListState(StockLocationProvider &provider, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_provider(&provider)
    , m_list([this](PageRequest request) {
        return m_provider->getStockLocations(
            isActiveOf(m_filter), request.perPage, request.page, request.searchOrNone());
    })
{
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + describeFailure(failure);
    });
    m_list.setLoading(true); // the first page is asked for as the screen opens
    connect(&m_list, &core::ChangeNotifier::changed, this, &core::ChangeNotifier::notifyListeners);
}

// Starts no request; the caller must call load(). The page goes back to 1 because a later page of
// the old filter may not exist under the new one.
void StockLocationListState::setFilter(StockLocationFilter filter)
{
    m_filter = filter;
    m_list.setPage(1);
}

QCoro::Task<PagedListBase::Reply> StockLocationListState::load()
{
    if (!m_provider)
        co_return PagedListBase::Reply::dropped;
    // The task runs as soon as it is created, so the notification below goes out with the request
    // begun and before its answer is awaited.
    QCoro::Task<PagedListBase::Reply> loading = m_list.load();
    notifyListeners();
    co_return co_await std::move(loading);
}

// A refusal has to be caught before the general handler, which would lose its related records.
QCoro::Task<StockLocationListState::DeleteOutcome> StockLocationListState::deleteLocation(qint64 id)
{
    using Ending = DeleteEnding;
    const QPointer<StockLocationListState> alive(this);
    if (!m_provider)
        co_return DeleteOutcome { Ending::dropped };
    DeleteOutcome outcome;
    try {
        co_await m_provider->deleteStockLocation(id);
        outcome = DeleteOutcome { Ending::deleted };
    } catch (const SmartDeleteException &refused) {
        outcome = DeleteOutcome { Ending::refused, refused.plainMessage(), refused.relatedRecords() };
    } catch (...) {
        outcome = DeleteOutcome { Ending::failed, describeCurrentFailure() };
    }
    // Only the ending changes when the screen's state is gone; the message and records stay.
    if (!alive)
        outcome = DeleteOutcome { Ending::dropped, outcome.message, outcome.relatedRecords };
    co_return outcome;
}

QString StockLocationListState::deleteQuestion(const QString &name)
{
    return QStringLiteral("คุณต้องการลบสถานที่เก็บสินค้า \"") + name + QStringLiteral("\" หรือไม่?");
}

// Message "M" with records A and B gives M, an empty line, the heading, then "• A" and "• B";
// without records it is just M.
QString StockLocationListState::refusalText(const QString &message, const QStringList &relatedRecords)
{
    QString text = message;
    if (!relatedRecords.isEmpty()) {
        text += QStringLiteral("\n\nเนื่องจากมีข้อมูลที่เกี่ยวข้อง:");
        for (const QString &record : relatedRecords)
            text += QStringLiteral("\n• ") + record;
    }
    return text;
}
