/*
 * Holds one shift state in memory and mirrors it to SecureStore under five keys. Ownership
 * answers, and a shift just opened, come in through updateFromOwnershipResult, which replaces the
 * fields, saves them and only then notifies; closing and clearing reset fields and remove the
 * keys. Server calls go through the owned ShiftService, with the loading flag raised around
 * opening and closing. Drawer movements take another road: PendingWriteStore keeps their key and
 * body per shift, so a repeat resends the same movement. Reports and history pass through without
 * touching the state.
 */
#include "providers/shifts/shift_provider.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/api/write_failure.h"
#include "services/shifts/shift_ownership_service.h"
#include "services/shifts/shift_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/pending_write_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonDocument>
#include <QTimer>

namespace {

const core::Logger kLog { QStringLiteral("ShiftProvider") };

using Keys = StorageService::Keys;

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Valid JSON of another shape is refused as well: "[1]" parses without error but is an array, so
// it throws. _loadFromStorage catches the error and drops the stored keys.
QJsonObject parseObject(const QString &text, const QString &key)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw core::JsonError(QStringLiteral("stored \"") + key + QStringLiteral("\" is not a JSON object"));
    return document.object();
}

// An absent value removes its key, so a restart can't bring back a shift, terminal or blocking
// user that the last save no longer had.
void writeOrRemove(const QString &key, const std::optional<QString> &value)
{
    if (value)
        SecureStore::write(key, *value);
    else
        SecureStore::remove(key);
}

} // namespace

ShiftProvider::ShiftProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_shiftService(std::make_unique<ShiftService>())
{
    QTimer::singleShot(0, this, &ShiftProvider::_loadFromStorage);
}

// Defaulted here rather than in the header because unique_ptr needs the complete ShiftService type
// to delete it, and the header only forward-declares it.
ShiftProvider::~ShiftProvider() = default;

void ShiftProvider::updateFromOwnershipResult(const ShiftOwnershipResult &result)
{
    m_ownershipStatus = result.status();
    m_blockingUsername = result.blockingUsername();
    m_userTerminal = result.terminal();
    m_lastUpdate = core::Clock::now();
    // Only an owner answer keeps its shift; with another status the shift becomes empty even if
    // the result carries one, and the save below then removes its stored copy.
    m_currentShift = result.status() == ShiftOwnershipStatus::owner ? result.shift() : std::nullopt;
    _saveToStorage();
    notifyListeners();
}

void ShiftProvider::clearShiftData()
{
    m_currentShift.reset();
    m_userTerminal.reset();
    m_blockingUsername.reset();
    m_lastUpdate.reset();
    m_ownershipStatus = ShiftOwnershipStatus::noShift;
    _clearStorage();
    notifyListeners();
}

void ShiftProvider::_loadFromStorage()
{
    try {
        if (const auto shift = SecureStore::read(Keys::currentShift))
            m_currentShift = Shift::fromJson(parseObject(*shift, Keys::currentShift));
        // An unknown status text falls back to noShift without throwing, unlike a malformed shift,
        // terminal or time, which ends the load and clears all five keys.
        if (const auto status = SecureStore::read(Keys::shiftStatus))
            m_ownershipStatus = shiftOwnershipStatusFromText(*status).value_or(ShiftOwnershipStatus::noShift);
        if (const auto terminal = SecureStore::read(Keys::userTerminal))
            m_userTerminal = POSTerminal::fromJson(parseObject(*terminal, Keys::userTerminal));
        m_blockingUsername = SecureStore::read(Keys::blockingUsername);
        if (const auto updated = SecureStore::read(Keys::lastUpdated)) {
            const QDateTime time = datetime::parseIso(*updated);
            if (!time.isValid())
                throw core::JsonError(QStringLiteral("stored \"last_updated\" is not an ISO-8601 time"));
            m_lastUpdate = time;
        }
        const bool canUsePos = m_ownershipStatus == ShiftOwnershipStatus::owner && m_currentShift.has_value();
        kLog.named(core::mark::phone,
            QStringLiteral("Loaded from storage - status: ") + shiftOwnershipStatusText(m_ownershipStatus)
                + QStringLiteral(", shift: ")
                + (m_currentShift ? QString::number(m_currentShift->id) : QStringLiteral("null"))
                + QStringLiteral(", canUsePOS: ") + (canUsePos ? QStringLiteral("true") : QStringLiteral("false")));
        notifyListeners();
    } catch (const std::exception &e) {
        kLog.named(core::mark::cross, QStringLiteral("Error loading from storage: ") + describeFailure(e));
        _clearStorage();
    }
}

void ShiftProvider::_saveToStorage() const
{
    try {
        writeOrRemove(Keys::currentShift,
            m_currentShift ? std::optional<QString>(compactJson(m_currentShift->toJson())) : std::nullopt);
        SecureStore::write(Keys::shiftStatus, shiftOwnershipStatusText(m_ownershipStatus));
        writeOrRemove(Keys::userTerminal,
            m_userTerminal ? std::optional<QString>(compactJson(m_userTerminal->toJson())) : std::nullopt);
        writeOrRemove(Keys::blockingUsername, m_blockingUsername);
        if (m_lastUpdate)
            SecureStore::write(Keys::lastUpdated, datetime::toIsoLocal(*m_lastUpdate));
    } catch (const std::exception &e) {
        kLog.named(core::mark::cross, QStringLiteral("Error saving to storage: ") + describeFailure(e));
    }
}

void ShiftProvider::_clearStorage() const
{
    try {
        for (const QString &key :
            { Keys::currentShift, Keys::shiftStatus, Keys::userTerminal, Keys::blockingUsername, Keys::lastUpdated })
            SecureStore::remove(key);
    } catch (const std::exception &e) {
        kLog.named(core::mark::cross, QStringLiteral("Error clearing storage: ") + describeFailure(e));
    }
}

void ShiftProvider::_setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    notifyListeners();
}

QCoro::Task<Shift> ShiftProvider::openShift(std::optional<QString> notes, double openingAmount)
{
    const auto alive = core::aliveGuard(this); // the service is the holder's own (see the catch)
    _setLoading(true);
    try {
        Shift shift = co_await m_shiftService->openShift(notes, openingAmount);
        // The held terminal is put into the result because updateFromOwnershipResult overwrites
        // m_userTerminal with the result's; leaving it out would lose the terminal on opening.
        ShiftOwnershipResult result = ShiftOwnershipResult::owner(shift, m_userTerminal);
        updateFromOwnershipResult(result);
        StorageService::saveShiftAccessGranted(shift.id);
        resetQueueCounter();
        if (m_context && m_context->isRegistered<ShiftOwnershipService>())
            m_context->get<ShiftOwnershipService>().clearCache();
        _setLoading(false);
        co_return shift;
    } catch (...) {
        kLog.given(QStringLiteral("   ❌ Error opening shift: ") + describeCurrentFailure());
        // If the provider was destroyed during the wait, its members are gone, so the failure is
        // passed on before notifyListeners() or _setLoading() touches them.
        if (!alive)
            throw;
        notifyListeners();
        _setLoading(false);
        throw;
    }
}

QCoro::Task<Shift> ShiftProvider::closeShift(qint64 shiftId, double closingAmount)
{
    // Tests only that some shift is current; shiftId is sent as given and isn't compared with the
    // current shift's id.
    if (!m_currentShift)
        throw AppError(QStringLiteral("No active shift to close"));
    const auto alive = core::aliveGuard(this);
    _setLoading(true);
    try {
        Shift closed = co_await m_shiftService->closeShift(shiftId, closingAmount);
        m_currentShift.reset();
        m_ownershipStatus = ShiftOwnershipStatus::noShift;
        m_lastUpdate = core::Clock::now();
        _clearStorage();
        StorageService::clearShiftAccessCache();
        notifyListeners();
        // Runs after the state is emptied and the listeners are told. Both pointers must be set,
        // though only the cache context is handed on; without either one the wipe is skipped.
        if (m_context && m_cacheContext)
            CacheManager::clearOnShiftClose(*m_cacheContext);
        _setLoading(false);
        co_return closed;
    } catch (...) {
        kLog.given(QStringLiteral("   ❌ Error closing shift: ") + describeCurrentFailure());
        if (!alive)
            throw;
        notifyListeners();
        _setLoading(false);
        throw;
    }
}

QCoro::Task<QJsonObject> ShiftProvider::addDrawerCashRecord(
    QString operation, QString reason, qint64 shiftId, double amount)
{
    kLog.given(QStringLiteral("🔵 ShiftProvider.addDrawerCashRecord called - operation: ") + operation
        + QStringLiteral(", amount: ") + QString::number(amount));
    const QString slot = drawerCashSlot(shiftId);
    const QJsonObject movement { { QStringLiteral("operation"), operation }, { QStringLiteral("amount"), amount },
        { QStringLiteral("reason"), reason } };
    const QString label = (operation == u"out" ? QStringLiteral("เงินออก ") : QStringLiteral("เงินเข้า "))
        + numfmt::formatGrouped(amount) + QStringLiteral(" บาท");
    // begin() gives the write to send, which may be one kept from an earlier attempt rather than
    // the movement just built, and nothing when a request for this slot is still running.
    const std::optional<PendingWrite> write = PendingWriteStore::begin(slot, movement, label);
    if (!write)
        throw WriteFailure(WriteFailure::Kind::Refused, QStringLiteral("กำลังบันทึกเงินเข้าออกลิ้นชักอยู่"));
    // Everything sent is read back from the write, not from the arguments, so that body and key
    // belong together. If "in" 50 is kept for this shift and "out" 20 is started, "in" 50 goes out
    // again under its old key.
    const QString keptOperation = write->body.value(u"operation").toString();
    const QString keptReason = write->body.value(u"reason").toString();
    const double keptAmount = write->body.value(u"amount").toDouble();
    QJsonObject answer;
    try {
        answer
            = co_await m_shiftService->addDrawerCashRecord(keptOperation, keptReason, shiftId, keptAmount, write->key);
    } catch (...) {
        // The store gets the exception because the kind of failure decides whether the movement is
        // kept for a resend or forgotten.
        PendingWriteStore::end(slot, std::current_exception());
        throw;
    }
    PendingWriteStore::end(slot);
    kLog.given(QStringLiteral("🟢 ShiftProvider.addDrawerCashRecord success"));
    notifyListeners();
    co_return answer;
}

// One slot per shift, for example "drawer_cash:12" for shift 12, so a movement waiting on one
// shift doesn't hold up another. Changing the format would leave movements already kept under the
// old name unfound.
QString ShiftProvider::drawerCashSlot(qint64 shiftId)
{
    return QStringLiteral("drawer_cash:") + QString::number(shiftId);
}

std::optional<QJsonObject> ShiftProvider::pendingDrawerCash(qint64 shiftId)
{
    try {
        if (const std::optional<PendingWrite> write = PendingWriteStore::load(drawerCashSlot(shiftId)))
            return write->body;
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Kept drawer movement not read: ") + describeFailure(failure));
    }
    return std::nullopt;
}

QString ShiftProvider::pendingDrawerCashText(qint64 shiftId)
{
    try {
        if (const std::optional<PendingWrite> write = PendingWriteStore::load(drawerCashSlot(shiftId)))
            return write->awaitingText();
    } catch (const std::exception &failure) {
        kLog.failure(QStringLiteral("Kept drawer movement not read: ") + describeFailure(failure));
    }
    return {};
}

QCoro::Task<QJsonObject> ShiftProvider::reportCall(QString name, qint64 shiftId, ReportCall call)
{
    kLog.named(core::mark::magnifier, name + QStringLiteral(" for shift ") + QString::number(shiftId));
    // The raw pointer is needed because unique_ptr has no ->* operator, and the parentheses
    // because a call binds tighter than ->*. A failure isn't caught here, so it reaches the caller
    // and the loaded line is not written.
    QJsonObject report = co_await (m_shiftService.get()->*call)(shiftId);
    kLog.named(core::mark::check, name + QStringLiteral(" loaded"));
    co_return report;
}

QCoro::Task<QJsonObject> ShiftProvider::getShiftReport(qint64 shiftId)
{
    return reportCall(QStringLiteral("getShiftReport"), shiftId, &ShiftService::getShiftReport);
}

QCoro::Task<QJsonObject> ShiftProvider::getShiftPaymentsReport(qint64 shiftId)
{
    return reportCall(QStringLiteral("getShiftPaymentsReport"), shiftId, &ShiftService::getShiftPaymentsReport);
}

QCoro::Task<QJsonObject> ShiftProvider::getShiftDrawerCashRecords(qint64 shiftId)
{
    return reportCall(QStringLiteral("getShiftDrawerCashRecords"), shiftId, &ShiftService::getShiftDrawerCashRecords);
}

QCoro::Task<QJsonObject> ShiftProvider::getHistory(int page, int perPage, std::optional<qint64> userId,
    std::optional<QString> startDate, std::optional<QString> endDate, std::optional<qint64> posTerminalId)
{
    // The filters are filled by position, so their order here must follow the fields of
    // HistoryFilters.
    return m_shiftService->getShiftHistory(
        page, perPage, ShiftService::HistoryFilters { userId, startDate, endDate, posTerminalId });
}

int ShiftProvider::getNextQueueNumber()
{
    // Incremented before it is returned: after a reset to 0 the first order gets 1 and the second
    // 2.
    ++m_queueCounter;
    notifyListeners();
    return m_queueCounter;
}

void ShiftProvider::resetQueueCounter()
{
    m_queueCounter = 0;
    notifyListeners();
    kLog.given(QStringLiteral("🔄 Queue counter reset to 0"));
}
