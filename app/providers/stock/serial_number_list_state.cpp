/*
 * Pages through the serial numbers by offset and gathers the answers into one list of groups. A
 * first page draws a new ticket, while a further page only remembers the current one, so a new
 * first page outdates both kinds of older request. Typing and clearing both end in a refreshing
 * first page.
 */
#include "providers/stock/serial_number_list_state.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"

#include <QPointer>
#include <QTimer>

SerialNumberListState::SerialNumberListState(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QString SerialNumberListState::totalsLine() const
{
    return QStringLiteral("ทั้งหมด: %1 Serial Numbers, %2 สินค้า").arg(m_totalSerials).arg(m_totalProducts);
}

std::optional<QString> SerialNumberListState::trimmedSearch() const
{
    // "  ab " searches for "ab"; blank text gives no value, so the request carries no search at
    // all.
    const QString trimmed = m_searchText.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QCoro::Task<void> SerialNumberListState::loadSerials(bool refresh)
{
    const QPointer<SerialNumberListState> alive(this);
    const quint64 ticket = m_latest.begin();
    if (refresh) {
        // The groups go before the answer comes, so a failed refresh shows the error over an empty
        // list.
        m_offset = 0;
        m_groups.clear();
        m_hasMore = true;
    }
    m_loading = true;
    m_error.reset();
    notifyListeners();
    std::optional<SerialNumberListResponse> page;
    std::optional<QString> failure;
    try {
        page = co_await m_service.getSerialNumbers(m_offset, trimmedSearch());
    } catch (...) {
        failure = describeCurrentFailure();
    }
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    if (page) {
        if (refresh)
            m_groups = page->products;
        else
            m_groups.append(page->products);
        // Totals come from first pages only; loadMore() leaves them as they are.
        m_totalProducts = page->totalProducts;
        m_totalSerials = page->totalSerials;
        m_hasMore = page->hasMore;
    } else {
        m_error = failure;
    }
    m_loading = false;
    m_loadingMore = false; // a further page of the list before this one no longer lands
    notifyListeners();
}

QCoro::Task<std::optional<QString>> SerialNumberListState::loadMore()
{
    if (m_loadingMore || !m_hasMore || m_loading)
        co_return std::nullopt;
    const QPointer<SerialNumberListState> alive(this);
    const quint64 firstPage = m_latest.current();
    m_loadingMore = true;
    // With a page size of 50, an offset of 50 would ask for 100, and a failure would put it back
    // to 50.
    const int asked = m_offset + SerialNumberService::kPageSize;
    m_offset = asked;
    notifyListeners();
    std::optional<SerialNumberListResponse> page;
    std::optional<QString> failure;
    try {
        page = co_await m_service.getSerialNumbers(asked, trimmedSearch());
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // A first page asked for meanwhile (a new search, a refresh) owns the list now.
    if (!alive || !m_latest.isLatest(firstPage))
        co_return std::nullopt;
    m_loadingMore = false;
    if (page) {
        m_groups.append(page->products);
        m_hasMore = page->hasMore;
        notifyListeners();
        co_return std::nullopt;
    }
    // Done only while the same first page is current; otherwise it would overwrite the 0 set by a
    // refresh.
    m_offset = asked - SerialNumberService::kPageSize; // asked again by the next scroll
    notifyListeners();
    co_return QString(QStringLiteral("โหลดข้อมูลเพิ่มเติมล้มเหลว: ") + failure.value_or(QString()));
}

void SerialNumberListState::setSearchText(const QString &text)
{
    m_searchText = text;
    // Each change starts its own timer: after "a" then "ab", the first finds other text and does
    // nothing. Passing `this` as context drops the call if the state is destroyed.
    QTimer::singleShot(kSearchPause, this, [this, text] {
        if (m_searchText == text)
            core::runDetached(loadSerials(true), QStringLiteral("SerialNumberListState"));
    });
}

QCoro::Task<void> SerialNumberListState::clearSearch()
{
    // Emptying the text also makes timers still waiting with typed text miss their comparison.
    m_searchText.clear();
    co_await loadSerials(true);
}
