/*
 * Parks carts in a list that is held in memory and written whole to the device at each change.
 * initialize() must load that list before the first write, because a save replaces what is stored.
 * Holding takes a snapshot of the shared cart state, saves it and then clears the cart; resuming
 * clears the cart, puts the snapshot back, removes the bill from the list and prices the cart
 * again. Hold numbers go upwards, and the next one is stored beside the list. Stored elements that
 * cannot be read travel along in a list of their own.
 */
#include "providers/selling/cart_held_bills.h"

#include "config/hold_bills_config.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "providers/selling/cart_host.h"
#include "providers/selling/cart_pricing.h"
#include "providers/selling/cart_state.h"
#include "services/api/api_exceptions.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const core::Logger kLog { QStringLiteral("CartProvider") };

// One reading of the store, split into what could be parsed and what could not. Both parts count
// towards the limit: three readable bills and one unreadable make four.
struct StoredHeldBills
{
    QList<HeldBill> bills;
    QJsonArray unreadable; // as stored
    qsizetype count() const { return bills.size() + unreadable.size(); }
};

StoredHeldBills readStoredHeldBills()
{
    StoredHeldBills stored;
    // The value itself, not the list reader: that one answers "none" for a value it cannot read,
    // and the next save would then write over it.
    const std::optional<QJsonValue> value = PreferenceStore::value(StorageService::Keys::heldBills);
    // A missing value and a blank string both mean that nothing is held; anything else must be
    // accounted for below.
    if (!value || (value->isString() && value->toString().trimmed().isEmpty()))
        return stored;
    QJsonArray elements;
    // The store may give the list as a JSON array or as a string holding the JSON text, and both
    // end up in the same elements.
    if (value->isArray()) {
        elements = value->toArray();
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(value->toString().toUtf8(), &error);
        if (!value->isString() || error.error != QJsonParseError::NoError || !document.isArray()) {
            // Not a list at all: the value itself is kept, as one element the next save writes back.
            kLog.failure(QStringLiteral("Stored held bills are not a JSON list; kept as they are"));
            stored.unreadable.append(*value);
            return stored;
        }
        elements = document.array();
    }
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonValue element = elements.at(i);
        // The try sits inside the loop so that a bill that throws is set aside and the reading
        // goes on with the next one.
        try {
            if (!element.isObject())
                throw core::JsonError(QStringLiteral("not an object"));
            stored.bills.append(HeldBill::fromJson(element.toObject()));
        } catch (const std::exception &e) {
            kLog.failure(QStringLiteral("Held bill %1 of the store cannot be read; kept as stored: ").arg(i)
                + describeFailure(e));
            stored.unreadable.append(element);
        }
    }
    return stored;
}

} // namespace

CartHeldBills::CartHeldBills(CartHost &host, CartState &state, CartPricing &pricing)
    : m_host(host)
    , m_state(state)
    , m_pricing(pricing)
{
}

// Writes the unreadable elements first and the readable bills after them. A store holding A, an
// unreadable X and B is written back as X, A, B, so code must not rely on the stored position of a
// bill.
void CartHeldBills::_save()
{
    QJsonArray array = m_unreadableHeldBills;
    for (const HeldBill &bill : std::as_const(m_heldBills))
        array.append(bill.toJson());
    StorageService::saveList(StorageService::Family::HeldBills, array);
}

// Runs once: later calls return at the flag. The flag is set only after everything was read, so a
// failed load is tried again by the next call, and holdCurrent() can tell from it that saving must
// not go ahead.
QCoro::Task<void> CartHeldBills::initialize()
{
    if (m_initialized)
        co_return;
    try {
        const StoredHeldBills stored = readStoredHeldBills();
        m_heldBills = stored.bills;
        m_unreadableHeldBills = stored.unreadable;
        m_nextHoldNumber = StorageService::loadNextHoldNumber();
        qint64 largest = 0;
        for (const HeldBill &bill : std::as_const(m_heldBills))
            largest = std::max(largest, bill.holdNumber);
        // An unreadable bill's number, where it can still be read, is never given out again.
        for (const QJsonValue &element : std::as_const(m_unreadableHeldBills))
            largest = std::max(largest, core::JsonReader::toInteger(element[u"hold_number"]).value_or(0));
        // The stored number is raised when a bill already carries it or a higher one. With 4
        // stored and bills 3 and 7, the next number becomes 8; with 9 stored it stays 9.
        if (stored.count() > 0 && largest >= m_nextHoldNumber)
            m_nextHoldNumber = largest + 1;
        m_initialized = true;
        kLog.given(core::mark::clipboard,
            QStringLiteral("Initialized held bills: ") + QString::number(m_heldBills.size())
                + QStringLiteral(" bills loaded"));
        m_host.notifyCartChanged();
    } catch (...) {
        const QString text = describeCurrentFailure();
        kLog.failure(text);
        m_host._setError(QStringLiteral("Failed to load held bills: ") + text);
    }
}

QCoro::Task<bool> CartHeldBills::holdCurrent()
{
    if (m_state.items.isEmpty()) {
        m_host._setError(QStringLiteral("Cannot hold empty cart"));
        co_return false;
    }
    // The list is written whole: without the stored bills in memory it would replace them.
    co_await initialize();
    if (!m_initialized)
        co_return false;
    const int limit = HoldBillsConfig::maxCount();
    bool room = false;
    try {
        // The count comes from the store, read again, with the unreadable bills included. At a
        // limit of 10, nine stored bills leave room and ten do not. If the reading throws, room
        // stays false and the cart is not held.
        room = readStoredHeldBills().count() < limit;
    } catch (const std::exception &e) {
        kLog.failure(QStringLiteral("Error checking held bills limit: ") + QString::fromUtf8(e.what()));
    }
    if (!room) {
        m_host._setError(QStringLiteral("Maximum held bills limit reached (") + QString::number(limit) + u')');
        co_return false;
    }
    // The number is used up before the steps that can fail, so after a failure the next bill gets
    // a higher number and this one is skipped.
    const qint64 number = m_nextHoldNumber++;
    try {
        // The order matters: the snapshot needs the cart still filled, and the bill is saved
        // before the cart is cleared, so a save that throws leaves the cart in progress as it was.
        HeldBill bill = m_state.snapshot(core::Clock::now());
        bill.holdNumber = number;
        m_heldBills.append(bill);
        _save();
        StorageService::saveNextHoldNumber(int(m_nextHoldNumber));
        co_await m_host.clearCart();
        kLog.given(core::mark::disk,
            QStringLiteral("Held bill #") + QString::number(number) + QStringLiteral(" created successfully"));
        m_host.notifyCartChanged();
        co_return true;
    } catch (...) {
        const QString text = describeCurrentFailure();
        kLog.failure(text);
        m_host._setError(QStringLiteral("Failed to hold bill: ") + text);
    }
    co_return false;
}

// The cart in progress is cleared, not parked, so a caller who wants to keep it must hold it
// first. An unknown number ends before the cart is touched.
QCoro::Task<bool> CartHeldBills::resume(qint64 holdNumber)
{
    auto alive = core::aliveGuard(m_host.hostObject());
    const auto found = std::find_if(m_heldBills.cbegin(), m_heldBills.cend(),
        [holdNumber](const HeldBill &bill) { return bill.holdNumber == holdNumber; });
    if (found == m_heldBills.cend()) {
        m_host._setError(QStringLiteral("Held bill #") + QString::number(holdNumber) + QStringLiteral(" not found"));
        co_return false;
    }
    // A copy is needed because the bill is removed from the list below, which would leave the
    // iterator pointing at nothing valid.
    const HeldBill bill = *found;
    try {
        co_await m_host.clearCart();
        m_host._takeSnapshot(bill, true);
        m_heldBills.removeIf([holdNumber](const HeldBill &b) { return b.holdNumber == holdNumber; });
        _save();
        // The snapshot comes back unpriced, so the totals are calculated before the screens hear
        // of the cart.
        co_await m_pricing.calculateNow(true);
        if (!alive)
            co_return false;
        kLog.given(core::mark::refresh, QStringLiteral("Resumed held bill #") + QString::number(holdNumber));
        m_host.notifyCartChanged();
        co_return true;
    } catch (...) {
        const QString text = describeCurrentFailure();
        kLog.failure(text);
        if (alive)
            m_host._setError(QStringLiteral("Failed to resume held bill: ") + text);
    }
    co_return false;
}

// removeIf() answers how many bills it took out; with 0 the store is not written and the cashier
// gets the message.
QCoro::Task<bool> CartHeldBills::remove(qint64 holdNumber)
{
    if (m_heldBills.removeIf([holdNumber](const HeldBill &b) { return b.holdNumber == holdNumber; }) == 0) {
        m_host._setError(QStringLiteral("Held bill #") + QString::number(holdNumber) + QStringLiteral(" not found"));
        co_return false;
    }
    try {
        _save();
        kLog.given(core::mark::wastebasket, QStringLiteral("Deleted held bill #") + QString::number(holdNumber));
        m_host.notifyCartChanged();
        co_return true;
    } catch (...) {
        const QString text = describeCurrentFailure();
        kLog.failure(text);
        m_host._setError(QStringLiteral("Failed to delete held bill: ") + text);
    }
    co_return false;
}

// The cart is taken by value so that the number can be set on this copy. No limit is checked, and
// an exception from saving goes to the caller. The list must have been loaded by then, as it is
// written whole.
void CartHeldBills::park(HeldBill cart)
{
    cart.holdNumber = m_nextHoldNumber++;
    m_heldBills.append(cart);
    _save();
    StorageService::saveNextHoldNumber(int(m_nextHoldNumber));
    m_host.notifyCartChanged();
}
