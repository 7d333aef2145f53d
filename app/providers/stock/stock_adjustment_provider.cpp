/*
 * Runs the server operations and the local edits on count sheets and tells the listeners what came
 * of them. The loads and writes call begin(), await the service and end in new state or in fail(),
 * sharing one loading flag and one error text. Create, update and confirm pass their request to
 * storeWritten(), which keeps the answered sheet and reloads the list; delete takes the same steps
 * without a sheet to keep. The provider may be destroyed during a wait, so coroutines that use
 * members afterwards test a QPointer first. Local edits change a copy of the items and put it back
 * through replaceItems().
 */
#include "providers/stock/stock_adjustment_provider.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"
#include "services/api/write_answer.h"

#include <QPointer>
#include <QUuid>

namespace {

const core::Logger kLog { QStringLiteral("StockAdjustmentProvider") };

// Builds the log text up to the failure itself, which fail() appends directly, hence the closing
// colon and space: id 42 gives "❌ Error loading adjustment 42: ".
QString idText(const QString &before, qint64 id)
{
    return before + QString::number(id) + QStringLiteral(": ");
}

} // namespace

StockAdjustmentProvider::StockAdjustmentProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

// Clears the previous error in the same notification that raises the flag, so listeners don't see
// an old failure beside a new request.
void StockAdjustmentProvider::begin()
{
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
}

// Ends an operation begun with begin(). The error, the kept exception and the lowered flag are all
// set before the one notification, so listeners read a finished state. confirmAdjustment() later
// reads m_lastFailure to tell a refusal from a lost answer.
void StockAdjustmentProvider::fail(const QString &prefix, const QString &consoleText, const std::exception_ptr &failure)
{
    const QString text = describeFailure(failure);
    m_error = prefix + text;
    m_lastFailure = failure;
    kLog.given(consoleText + text);
    m_isLoading = false;
    notifyListeners();
}

QCoro::Task<void> StockAdjustmentProvider::loadAdjustments(std::optional<QString> status)
{
    const QPointer<StockAdjustmentProvider> alive(this);
    // Stored before the request, so a later reload after a write uses this filter even when this
    // load fails.
    m_statusFilter = status;
    begin();
    // Only the latest list request's answer is shown: a chip tapped twice quickly shows the second.
    const quint64 ticket = m_listRequests.begin();
    std::exception_ptr failure;
    try {
        StockAdjustmentList list = co_await m_service.getStockAdjustments(status);
        if (!alive || !m_listRequests.isLatest(ticket))
            co_return;
        m_adjustments = std::move(list.data);
        m_isLoading = false;
        notifyListeners();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // An overtaken request ends silently, whether it succeeded or failed: it leaves the flag to
    // the newer one and can't put its error over the newer list.
    if (alive && m_listRequests.isLatest(ticket))
        fail(QStringLiteral("ไม่สามารถโหลดข้อมูลได้: "), QStringLiteral("❌ Error loading adjustments: "), failure);
}

QCoro::Task<void> StockAdjustmentProvider::loadAdjustmentById(qint64 id)
{
    const QPointer<StockAdjustmentProvider> alive(this);
    begin();
    std::exception_ptr failure;
    try {
        StockAdjustment adjustment = co_await m_service.getStockAdjustmentById(id);
        if (!alive)
            co_return;
        m_currentAdjustment = std::move(adjustment);
        m_isLoading = false;
        notifyListeners();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // With sheet 5 current and 7 asked for, keeping 5 would show the wrong sheet; an earlier copy
    // of 7 itself may stay.
    if (!m_currentAdjustment || m_currentAdjustment->id != id)
        m_currentAdjustment.reset();
    fail(QStringLiteral("ไม่สามารถโหลดรายละเอียดได้: "), idText(QStringLiteral("❌ Error loading adjustment "), id),
        failure);
}

// Reads the filter when the write has ended, so a filter chosen while the write was under way is
// the one reloaded.
QCoro::Task<void> StockAdjustmentProvider::reloadAfterWrite()
{
    co_await loadAdjustments(m_statusFilter);
}

// Expects begin() to have been called and the request to be running already, as a QCoro task
// starts when it is created. The texts are taken by value because they must outlive the wait.
QCoro::Task<bool> StockAdjustmentProvider::storeWritten(
    QCoro::Task<StockAdjustment> request, QString prefix, QString consoleText)
{
    const QPointer<StockAdjustmentProvider> alive(this);
    std::exception_ptr failure;
    try {
        StockAdjustment stored = co_await std::move(request);
        if (!alive)
            co_return false;
        // No notification here: the reload's begin() sends it, with the new sheet already in
        // place.
        m_currentAdjustment = std::move(stored);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (failure) {
        fail(prefix, consoleText, failure);
        co_return false;
    }
    // The result tells of the write alone. A failed reload still gives true and leaves its own
    // text in m_error. No member is used after this wait, so the pointer isn't tested again.
    co_await reloadAfterWrite();
    co_return true;
}

QCoro::Task<bool> StockAdjustmentProvider::createAdjustment(StockAdjustment adjustment)
{
    begin();
    QCoro::Task<StockAdjustment> request = m_service.createStockAdjustment(std::move(adjustment));
    const QString prefix = QStringLiteral("ไม่สามารถสร้างเอกสารได้: ");
    const QString consoleText = QStringLiteral("❌ Error creating adjustment: ");
    co_return co_await storeWritten(std::move(request), prefix, consoleText);
}

QCoro::Task<bool> StockAdjustmentProvider::updateAdjustment(qint64 id, StockAdjustment adjustment)
{
    begin();
    QCoro::Task<StockAdjustment> request = m_service.updateStockAdjustment(id, std::move(adjustment));
    const QString prefix = QStringLiteral("ไม่สามารถแก้ไขเอกสารได้: ");
    const QString consoleText = idText(QStringLiteral("❌ Error updating adjustment "), id);
    co_return co_await storeWritten(std::move(request), prefix, consoleText);
}

QCoro::Task<bool> StockAdjustmentProvider::deleteAdjustment(qint64 id)
{
    const QPointer<StockAdjustmentProvider> alive(this);
    begin();
    std::exception_ptr failure;
    try {
        co_await m_service.deleteStockAdjustment(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (failure) {
        fail(QStringLiteral("ไม่สามารถลบเอกสารได้: "), idText(QStringLiteral("❌ Error deleting adjustment "), id),
            failure);
        co_return false;
    }
    co_await reloadAfterWrite();
    co_return true;
}

// Traced for sheet 7: the first try stores a key and its answer is lost, so the key stays. The
// second try finds it, sends the same key and gets 409; the sheet is then loaded, and if it reads
// confirmed the result is true. A 409 on a first try gives false at once.
QCoro::Task<bool> StockAdjustmentProvider::confirmAdjustment(qint64 id)
{
    const QPointer<StockAdjustmentProvider> alive(this);
    begin();
    // A key kept from an earlier try means that try's answer never came.
    const bool unanswered = m_confirmKeys.contains(id);
    // Must come after `unanswered` is read, or every try would look like a repeat.
    if (!m_confirmKeys.contains(id))
        m_confirmKeys.insert(id, QUuid::createUuid().toString(QUuid::WithoutBraces));
    QCoro::Task<StockAdjustment> request = m_service.confirmStockAdjustment(id, m_confirmKeys.value(id));
    const QString prefix = QStringLiteral("ไม่สามารถยืนยันเอกสารได้: ");
    const QString consoleText = idText(QStringLiteral("❌ Error confirming adjustment "), id);
    const bool confirmed = co_await storeWritten(std::move(request), prefix, consoleText);
    if (!alive)
        co_return false;
    if (confirmed) {
        m_confirmKeys.remove(id);
        co_return true;
    }
    // Set by fail() inside storeWritten(): with the provider alive, false means that the request
    // failed.
    const std::exception_ptr refused = m_lastFailure;
    if (writeAnswerOf(refused) == WriteAnswer::Refused)
        m_confirmKeys.remove(id);
    // "Already confirmed" to a confirmation sent again after a lost answer may be our own: the sheet
    // as the server has it decides. Any other refusal keeps its error.
    if (!unanswered || writeStatusOf(refused) != 409)
        co_return false;
    // Kept aside because the load's begin() clears m_error, and a failed load would write its own
    // text there.
    const std::optional<QString> error = m_error;
    co_await loadAdjustmentById(id);
    if (!alive)
        co_return false;
    // Also covers a load that failed and left no current sheet; the user then sees the
    // confirmation's error, not the load's.
    if (!m_currentAdjustment || m_currentAdjustment->id != id || !m_currentAdjustment->isConfirmed()) {
        m_error = error;
        notifyListeners();
        co_return false;
    }
    m_confirmKeys.remove(id);
    m_error.reset();
    notifyListeners();
    co_return true;
}

QCoro::Task<void> StockAdjustmentProvider::loadNextNumber()
{
    const QPointer<StockAdjustmentProvider> alive(this);
    std::exception_ptr failure;
    try {
        QString number = co_await m_service.getNextAdjustmentNumber();
        if (!alive)
            co_return;
        // A failure leaves the number shown before in place.
        m_nextNumber = std::move(number);
        notifyListeners();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    const QString text = describeFailure(failure);
    m_error = QStringLiteral("ไม่สามารถดึงเลขที่เอกสารได้: ") + text;
    kLog.given(QStringLiteral("❌ Error loading next number: ") + text);
}

// Catches nothing and changes no state here, so the caller must handle a failure itself.
QCoro::Task<std::optional<StockLocationProduct>> StockAdjustmentProvider::getProductStock(
    qint64 locationId, qint64 productId)
{
    co_return co_await m_service.getProductStock(locationId, productId);
}

void StockAdjustmentProvider::startNewAdjustment(qint64 locationId, const QString &locationName)
{
    StockAdjustment draft;
    draft.stockLocationId = locationId;
    draft.locationName = locationName;
    m_currentAdjustment = std::move(draft);
    notifyListeners();
}

// Dereferences the current adjustment without a test: callers must have made sure there is one.
void StockAdjustmentProvider::replaceItems(QList<StockAdjustmentItem> items)
{
    m_currentAdjustment = m_currentAdjustment->copyWith(std::move(items));
    notifyListeners();
}

void StockAdjustmentProvider::addOrUpdateItem(const StockAdjustmentItem &line)
{
    if (!m_currentAdjustment)
        return;
    QList<StockAdjustmentItem> items = m_currentAdjustment->items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).productId == line.productId) {
            // Copied before the removal, which would invalidate a reference into the list. The
            // passed line's own quantity is not used: a count of 4 becomes 5 whatever `line`
            // holds.
            const StockAdjustmentItem counted = items.at(i).copyWith(items.at(i).countedQuantity + 1);
            items.removeAt(i);
            items.prepend(counted);
            replaceItems(std::move(items));
            return;
        }
    }
    items.prepend(line);
    replaceItems(std::move(items));
}

// Positions shift with each edit: changing index 2 of A, B, C gives C, A, B, so the next edit of C
// needs index 0. An index outside the list is ignored.
void StockAdjustmentProvider::updateItem(int index, const StockAdjustmentItem &line)
{
    if (!m_currentAdjustment || index < 0 || index >= m_currentAdjustment->items.size())
        return;
    QList<StockAdjustmentItem> items = m_currentAdjustment->items;
    items.removeAt(index);
    items.prepend(line);
    replaceItems(std::move(items));
}

void StockAdjustmentProvider::removeItem(int index)
{
    if (!m_currentAdjustment || index < 0 || index >= m_currentAdjustment->items.size())
        return;
    QList<StockAdjustmentItem> items = m_currentAdjustment->items;
    items.removeAt(index);
    replaceItems(std::move(items));
}

void StockAdjustmentProvider::updateNotes(const QString &notes)
{
    if (!m_currentAdjustment)
        return;
    // The items' argument is left empty so that only the notes are given; an empty text is still
    // passed as a value, not as none.
    m_currentAdjustment = m_currentAdjustment->copyWith(std::nullopt, std::optional<QString>(notes));
    notifyListeners();
}
