/*
 * Runs the transfer requests as coroutines and keeps their results in one list, one error text and
 * one loading flag. A coroutine that uses members after a wait checks a QPointer to itself first,
 * because the holder may be destroyed while the request runs. Failures are caught into an
 * exception_ptr and handled after the handler, where further waits are allowed. Update, delete and
 * confirm send through _tryWrite, which leaves the flag up on success, so each of them lowers it
 * after its own last step.
 */
#include "providers/stock/stock_transfer_provider.h"

#include "services/api/api_exceptions.h"
#include "services/api/write_answer.h"

#include <QPointer>
#include <QUuid>

StockTransferProvider::StockTransferProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

void StockTransferProvider::setLoading(bool loading)
{
    m_isLoading = loading;
    notifyListeners();
}

void StockTransferProvider::setError(const std::exception_ptr &failure)
{
    m_error = describeFailure(failure);
    m_lastFailure = failure;
    notifyListeners();
}

bool StockTransferProvider::shouldIncludeInList(const StockTransfer &transfer) const
{
    return !m_statusFilter || transfer.status == *m_statusFilter;
}

// Works on parts of the described text, and the 500 case comes first, so a text that holds both
// 500 and 404 gets the longer setup message.
QString StockTransferProvider::loadErrorText(const QString &failure)
{
    if (failure.contains(u"500") || failure.contains(u"INTERNAL_SERVER_ERROR"))
        return QStringList { QStringLiteral("ระบบ Stock Transfer ยังไม่พร้อมใช้งาน"), QString(),
            QStringLiteral("กรุณาติดต่อผู้ดูแลระบบเพื่อติดตั้ง API Endpoint:"), QStringLiteral("- GET /api/stock-transfers"),
            QStringLiteral("- POST /api/stock-transfers"), QStringLiteral("- PUT /api/stock-transfers/:id"),
            QStringLiteral("- DELETE /api/stock-transfers/:id") }
            .join(u'\n');
    if (failure.contains(u"404"))
        return QStringLiteral("ไม่พบ API Endpoint\nกรุณาติดตั้ง Stock Transfer API ที่ Backend");
    return failure;
}

QCoro::Task<void> StockTransferProvider::loadStockTransfers(bool refresh)
{
    const QPointer<StockTransferProvider> alive(this);
    if (refresh) {
        m_currentPage = 1;
        m_transfers.clear();
    }
    setLoading(true);
    m_error.reset();
    const int page = m_currentPage;
    // A load that a later one overtook (a refresh during a next page) changes nothing.
    const quint64 ticket = m_listRequests.begin();
    std::exception_ptr failure;
    try {
        StockTransferPage answer = co_await m_service.getStockTransfers(page, m_statusFilter);
        if (!alive || !m_listRequests.isLatest(ticket))
            co_return;
        // Assigned, not appended, so a transfer that createStockTransfer prepended during the wait
        // is not listed beside the answer's copy of it.
        if (refresh)
            m_transfers = std::move(answer.transfers);
        else
            m_transfers.append(answer.transfers);
        m_pagination = answer.pagination;
        notifyListeners();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || !m_listRequests.isLatest(ticket))
        co_return;
    // With two pages loaded, loadNextPage raises m_currentPage to 3; a failure puts it back to 2,
    // so the next call asks for page 3 again and not for page 4.
    if (failure) {
        m_error = loadErrorText(describeFailure(failure));
        // The page that failed is asked for again by the next load.
        if (!refresh && m_currentPage == page && page > 1)
            --m_currentPage;
        notifyListeners();
    }
    setLoading(false);
}

QCoro::Task<void> StockTransferProvider::loadNextPage()
{
    // The loading test keeps a double call from raising m_currentPage twice and skipping a page.
    // The flag is shared, so a running write blocks paging as well.
    if (!m_pagination || !m_pagination->hasNext() || m_isLoading)
        co_return;
    ++m_currentPage;
    co_await loadStockTransfers(false);
}

QCoro::Task<void> StockTransferProvider::setStatusFilter(std::optional<QString> status)
{
    if (status == m_statusFilter)
        co_return;
    // Stored before the load, which reads it for its request; a load still running under the old
    // filter is then overtaken and its answer dropped.
    m_statusFilter = std::move(status);
    co_await loadStockTransfers(true);
}

QCoro::Task<std::optional<StockTransfer>> StockTransferProvider::createStockTransfer(CreateStockTransferRequest request)
{
    const QPointer<StockTransferProvider> alive(this);
    setLoading(true);
    m_error.reset();
    std::optional<StockTransfer> created;
    std::exception_ptr failure;
    try {
        created = co_await m_service.createStockTransfer(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return std::nullopt;
    if (failure)
        setError(failure);
    else if (shouldIncludeInList(*created))
        m_transfers.prepend(*created);
    setLoading(false);
    co_return created;
}

QCoro::Task<bool> StockTransferProvider::_tryWrite(WriteRequest makeRequest)
{
    const QPointer<StockTransferProvider> alive(this);
    setLoading(true);
    m_error.reset();
    std::exception_ptr failure;
    try {
        // The request is made inside the try, so a throw while building it is handled like one
        // that comes out of the wait.
        co_await makeRequest();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (failure) {
        setError(failure);
        setLoading(false);
    }
    co_return !failure;
}

QCoro::Task<bool> StockTransferProvider::updateStockTransfer(qint64 id, UpdateStockTransferRequest request)
{
    const QPointer<StockTransferProvider> alive(this);
    // The request is sent before the first suspension, while this call's own copy still exists.
    const WriteRequest send = [this, id, &request] { return m_service.updateStockTransfer(id, std::move(request)); };
    const bool sent = co_await _tryWrite(send);
    if (!alive || !sent)
        co_return false;
    // The reload clears the error and may set its own, yet the result stays true because the
    // update itself went through.
    co_await loadStockTransfers(true);
    // Needed although the reload usually lowers the flag: one that a later load overtook returns
    // with it still up.
    if (alive)
        setLoading(false);
    co_return true;
}

QCoro::Task<bool> StockTransferProvider::deleteStockTransfer(qint64 id)
{
    const QPointer<StockTransferProvider> alive(this);
    const WriteRequest send = [this, id] { return m_service.deleteStockTransfer(id); };
    const bool sent = co_await _tryWrite(send);
    if (!alive || !sent)
        co_return false;
    // The row is dropped locally without a reload, so the pages already loaded stay in place.
    m_transfers.removeIf([id](const StockTransfer &transfer) { return transfer.id == id; });
    setLoading(false);
    co_return true;
}

QCoro::Task<bool> StockTransferProvider::confirmStockTransfer(qint64 id)
{
    const QPointer<StockTransferProvider> alive(this);
    const WriteRequest send = [this, id] {
        if (!m_confirmKeys.contains(id))
            m_confirmKeys.insert(id, QUuid::createUuid().toString(QUuid::WithoutBraces));
        return m_service.confirmStockTransfer(id, m_confirmKeys.value(id));
    };
    // A key kept from an earlier try means that try's answer never came.
    const bool unanswered = m_confirmKeys.contains(id);
    // Sent after the test above, because send stores a key itself and would make a first try look
    // like a repeated one.
    const bool sent = co_await _tryWrite(send);
    if (!alive)
        co_return false;
    if (!sent) {
        const bool settled = co_await settleRefusedConfirm(id, unanswered);
        co_return alive &&settled;
    }
    m_confirmKeys.remove(id);
    const bool listed = std::any_of(
        m_transfers.cbegin(), m_transfers.cend(), [id](const StockTransfer &transfer) { return transfer.id == id; });
    std::exception_ptr failure;
    if (listed) {
        try {
            StockTransfer fresh = co_await m_service.getStockTransferById(id);
            if (!alive)
                co_return true;
            // Searched again by id, because a refresh or a deletion may have changed the list
            // during the wait and no earlier position would hold.
            for (StockTransfer &transfer : m_transfers)
                if (transfer.id == id)
                    transfer = fresh;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return true;
        // The goods were moved: a failed read-back is told, but the confirmation stands.
        if (failure)
            setError(failure);
    }
    notifyListeners();
    setLoading(false);
    co_return true;
}

// Takes up the failure that _tryWrite has just left in m_lastFailure. Example: a first try loses
// its answer and keeps its key; the second sends the same key and gets a 409; the transfer read
// back is no longer a draft, so the result is true. Still a draft, or not readable, it counts as
// refused.
QCoro::Task<bool> StockTransferProvider::settleRefusedConfirm(qint64 id, bool unanswered)
{
    const QPointer<StockTransferProvider> alive(this);
    const std::exception_ptr refused = m_lastFailure;
    if (writeAnswerOf(refused) == WriteAnswer::Refused)
        m_confirmKeys.remove(id);
    // "Already confirmed" after a confirmation of ours whose answer was lost: it may be ours. The
    // transfer as the server has it decides; any other refusal keeps its error.
    if (!unanswered || writeStatusOf(refused) != 409)
        co_return false;
    std::optional<StockTransfer> fresh;
    try {
        // Asked of the service directly, because this class's own getStockTransferById would clear
        // the refusal's error and could put another in its place.
        fresh = co_await m_service.getStockTransferById(id);
    } catch (...) {
        fresh.reset();
    }
    if (!alive || !fresh || fresh->isDraft())
        co_return false;
    for (StockTransfer &transfer : m_transfers)
        if (transfer.id == id)
            transfer = *fresh;
    m_confirmKeys.remove(id);
    m_error.reset();
    m_lastFailure = nullptr;
    notifyListeners();
    co_return true;
}

// Neither raises the loading flag nor clears an older error; a success returns from inside the try
// without touching a member.
QCoro::Task<std::optional<QString>> StockTransferProvider::getNextTransferNumber()
{
    const QPointer<StockTransferProvider> alive(this);
    std::exception_ptr failure;
    try {
        co_return co_await m_service.getNextTransferNumber();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        setError(failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<StockTransfer>> StockTransferProvider::getStockTransferById(qint64 id)
{
    const QPointer<StockTransferProvider> alive(this);
    setLoading(true);
    m_error.reset();
    std::optional<StockTransfer> found;
    std::exception_ptr failure;
    try {
        found = co_await m_service.getStockTransferById(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return std::nullopt;
    if (failure)
        setError(failure);
    else
        notifyListeners();
    setLoading(false);
    co_return found;
}
