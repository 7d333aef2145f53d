#include "providers/selling/cart_pending_sale.h"

#include "providers/selling/cart_after_effects.h"
#include "providers/selling/cart_held_bills.h"
#include "providers/selling/cart_host.h"
#include "providers/selling/cart_pricing.h"
#include "providers/selling/cart_state.h"
#include "providers/selling/kept_after_effects.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"
#include "services/api/base_api_service.h"
#include "services/api/keyed_write_servers.h"
#include "services/api/write_answer.h"
#include "services/bookings/resource_timer_store.h"
#include "services/sales/sale_service.h"
#include "services/selling/pending_sale_store.h"
#include "services/storage/storage_service.h"
#include "utils/date_time.h"

#include <QJsonArray>
#include <QUuid>

namespace {

const core::Logger kPendingLog { QStringLiteral("CartProvider") };

// A look-up reads the cashier's sales of the days around the record in pages of this many, all
// of them: another till of the same account may have sold any number since.
constexpr int kLookUpPageSize = 100;
constexpr int kMaxLookUpPages = 500;

const QString kLookUpFailed
    = QStringLiteral("ยังไม่ทราบว่าการขายถูกบันทึกหรือไม่ (ตรวจสอบกับเซิร์ฟเวอร์ไม่ได้) รายการนี้จะถูกตรวจสอบอีกครั้งก่อนการขายครั้งถัดไป: ");
const QString kClosedShift = QStringLiteral("ขายไว้ในกะที่ปิดแล้ว เปิดกะใหม่เพื่อบันทึก");
const QString kStillOpen = QStringLiteral("ยังไม่ทราบว่าการขายถูกบันทึกหรือไม่ รายการนี้จะถูกตรวจสอบอีกครั้งก่อนการขายครั้งถัดไป: ");

// A number of the signed-in user's record: "id" (the cashier, to find the sale among theirs) or
// "default_pos_terminal_id" (this till, to find a sale made without a shift).
std::optional<qint64> ofStoredUser(QStringView key)
{
    try {
        if (const std::optional<QJsonObject> user = BaseApiService::getStoredUserData())
            return core::JsonReader::toInteger(user->value(key));
    } catch (const std::exception &failure) {
        kPendingLog.warning(
            QStringLiteral("Signed-in user not read for the pending sale: ") + describeFailure(failure));
    }
    return std::nullopt;
}

} // namespace

CartPendingSale::CartPendingSale(CartHost &host, CartState &state, std::shared_ptr<SaleService> sales,
    std::chrono::seconds clockDrift, CartAfterEffects &afterEffects, CartHeldBills &heldBills, CartPricing &pricing)
    : m_host(host)
    , m_state(state)
    , m_saleService(std::move(sales))
    , m_clockDrift(clockDrift)
    , m_afterEffects(afterEffects)
    , m_heldBills(heldBills)
    , m_pricing(pricing)
{
}

void CartPendingSale::_load()
{
    if (!m_pendingLoaded) {
        m_pending = PendingSaleStore::load();
        m_pendingLoaded = true;
    }
}

QList<CartItem> CartPendingSale::openLines()
{
    _load();
    return m_pending && !m_pending->isRecorded() ? m_pending->cart.items : QList<CartItem>();
}

void CartPendingSale::_drop()
{
    m_pending.reset();
    m_pendingIsThisCart = false;
    try {
        PendingSaleStore::clear();
    } catch (const std::exception &failure) {
        kPendingLog.failure(QStringLiteral("Pending sale not removed: ") + describeFailure(failure));
    }
}

void CartPendingSale::_noteRecorded(const Sale &sale)
{
    m_pending->sale = PendingSale::saleRecord(sale);
    try {
        // A timer's time billed on this sale is now the server's.
        QSet<qint64> sold;
        for (const CartItem &line : sale.items)
            sold.insert(line.productId);
        ResourceTimerStore::forgetBilled(sold);
    } catch (const std::exception &failure) {
        kPendingLog.failure(QStringLiteral("Billed time of the sale not noted: ") + describeFailure(failure));
    }
    try {
        if (sale.id)
            PendingSaleStore::noteRecordedSale(*sale.id);
        PendingSaleStore::save(*m_pending);
    } catch (const std::exception &failure) {
        // The sale stands; a restart would settle it again by its key.
        kPendingLog.failure(QStringLiteral("Recorded sale not noted: ") + describeFailure(failure));
    }
}

bool CartPendingSale::_serverHonoursKeys()
{
    return KeyedWriteServers::honoursKeys(BaseApiService::baseUrl());
}

QCoro::Task<CartPendingSale::PostResult> CartPendingSale::_postOnce()
{
    const std::shared_ptr<SaleService> service = m_saleService;
    const PendingSale pending = *m_pending;
    PostResult result;
    try {
        result.sale = co_await service->recordSale(pending.body, pending.key);
    } catch (...) {
        result.kind = SalePostFailure::kindOf(std::current_exception());
        result.failure = describeCurrentFailure();
        result.shiftClosed = result.kind == SalePostFailure::Kind::Refused
            && writeErrorCodeOf(std::current_exception()) == u"shift_closed";
    }
    co_return result;
}

void CartPendingSale::finish()
{
    if (m_pending && m_pending->isRecorded())
        _drop();
}

QCoro::Task<std::optional<Sale>> CartPendingSale::_lookUp(PendingSale pending)
{
    // The cashier's sales from the day before the record to the day after today (the server may
    // count days in another zone, its clock may differ), every page of them; only those created
    // after the record was written can be it, and never one this device recorded.
    const QDate from = core::Clock::inShop(pending.createdAt).date().addDays(-1);
    const QDate to = std::max(core::Clock::now().date(), core::Clock::inShop(pending.createdAt).date()).addDays(1);
    const QString fromText = datetime::toDateParam(from);
    const QString toText = datetime::toDateParam(to);
    const QList<qint64> ours = PendingSaleStore::recordedSaleIds();
    const std::shared_ptr<SaleService> service = m_saleService;
    for (int number = 1; number <= kMaxLookUpPages; ++number) {
        const PaginationResponse<Sale> page
            = co_await service->getSales(std::nullopt, number, kLookUpPageSize, fromText, toText, pending.userId);
        // The offset is read after the answer, which itself measured it.
        const QDateTime notBefore = pending.lookUpStart(KeyedWriteServers::clockOffset(), m_clockDrift);
        for (const Sale &sale : page.data()) {
            if (sale.id && ours.contains(*sale.id))
                continue;
            if (pending.matches(sale, notBefore))
                co_return sale;
        }
        if (!page.pagination().hasNext() || page.data().isEmpty())
            co_return std::nullopt;
    }
    throw AppError(QStringLiteral("too many sales to look through"));
}

QCoro::Task<Sale> CartPendingSale::post(SaleRequest request)
{
    auto alive = core::aliveGuard(m_host.hostObject());
    _load();
    const QJsonObject body = request.toJson();
    // Only the cart still on the counter after its own answer was not definite takes the place
    // of its pending sale. Any other pending sale (a recorded one, another run's, one whose cart
    // was cleared or changed) is settled first; its cart, if it comes back, is parked.
    const bool retry
        = m_pending && m_pendingIsThisCart && !m_pending->isRecorded() && PendingSale::sameSale(m_pending->body, body);
    if (m_pending && !retry) {
        const Outcome earlier = co_await _settle(request.shiftId);
        if (!alive)
            throw AppError(QStringLiteral("the cart is gone"));
        if (earlier == Outcome::Unresolved)
            throw AppError(m_state.errorMessage.value_or(kLookUpFailed));
    }
    const bool unclearBefore = m_pending.has_value(); // the same cart after an answer that was not definite
    if (!m_pending) {
        m_pending = PendingSale::make(body, m_state.snapshot(core::Clock::now()), ofStoredUser(u"id"),
            core::Clock::now(), ofStoredUser(u"default_pos_terminal_id"));
        try {
            // The same sale paid again after its cart came back goes under its first key.
            if (const std::optional<QString> kept = PendingSaleStore::takeRestoredKey(body))
                m_pending->key = *kept;
            PendingSaleStore::save(*m_pending);
        } catch (...) {
            m_pending.reset();
            throw;
        }
        m_pendingIsThisCart = true;
    }
    co_return co_await _postWithKey(unclearBefore);
}

QCoro::Task<Sale> CartPendingSale::_postWithKey(bool unclearBefore)
{
    auto alive = core::aliveGuard(m_host.hostObject());
    bool unclear = unclearBefore;
    for (int posts = 0;;) {
        // After an answer that was not definite the sale is posted again with its key and body;
        // a server not known to honour the key is asked first whether it has the sale.
        if (unclear && !_serverHonoursKeys()) {
            const PendingSale pending = *m_pending;
            std::optional<Sale> found;
            QString lookUpFailure;
            try {
                found = co_await _lookUp(pending);
            } catch (const std::exception &error) {
                lookUpFailure = describeFailure(error);
            }
            if (!alive)
                throw AppError(QStringLiteral("the cart is gone"));
            if (!lookUpFailure.isEmpty())
                throw AppError(kLookUpFailed + lookUpFailure);
            if (found) {
                _noteRecorded(*found);
                m_saleNotice = QStringLiteral("พบว่าการขายถูกบันทึกแล้ว (") + found->billNumber.value_or(QString())
                    + QStringLiteral(") จึงไม่ส่งซ้ำ");
                co_return *found;
            }
        }
        ++posts;
        const PostResult result = co_await _postOnce();
        if (!alive)
            throw AppError(QStringLiteral("the cart is gone"));
        if (result.sale) {
            _noteRecorded(*result.sale);
            if (unclear)
                m_saleNotice = QStringLiteral("ส่งการขายอีกครั้งด้วยรหัสเดิมแล้ว: บันทึกเป็น ")
                    + result.sale->billNumber.value_or(QString());
            co_return *result.sale;
        }
        if (result.kind == SalePostFailure::Kind::Refused) {
            _drop();
            throw AppError(result.failure);
        }
        // Still open after its second post: the record waits for the next tap or start.
        if (posts > 1)
            throw AppError(kStillOpen + result.failure);
        kPendingLog.warning(QStringLiteral("Sale answer not definite, settling it by its key: ") + result.failure);
        unclear = true;
    }
}

QCoro::Task<QStringList> CartPendingSale::runAfterEffects()
{
    auto alive = core::aliveGuard(m_host.hostObject());
    QStringList failed;
    if (!m_pending || !m_pending->sale)
        co_return failed;
    const Sale sale = Sale::fromJson(*m_pending->sale);
    const HeldBill cart = m_pending->cart;
    const QString key = m_pending->key;
    const char *const steps[] = { PendingSale::kCreditTopUp, PendingSale::kCreditDeduction,
        PendingSale::kCustomerPackages, PendingSale::kPackageUsage, PendingSale::kStock };
    for (const char *step : steps) {
        if (!m_pending || m_pending->key != key)
            co_return failed;
        if (m_pending->isDone(step))
            continue;
        const QString name = QLatin1String(step);
        QStringList stepFailed;
        CartAfterEffects &effects = m_afterEffects;
        if (name == QLatin1String(PendingSale::kCreditTopUp))
            stepFailed = co_await effects.creditTopUp(sale, key);
        else if (name == QLatin1String(PendingSale::kCreditDeduction))
            stepFailed = co_await effects.creditDeduction(sale, key);
        else if (name == QLatin1String(PendingSale::kCustomerPackages))
            stepFailed = co_await effects.customerPackages(sale, cart.customer.has_value(), key);
        else if (name == QLatin1String(PendingSale::kPackageUsage)) {
            // The rights chosen for this sale come from its record: a restart or a cleared cart
            // may have taken them from the store since.
            if (cart.packageUsage)
                StorageService::savePackageUsageTemp(*cart.packageUsage);
            stepFailed = co_await effects.packageRights(sale, key);
        } else
            stepFailed = co_await effects.stockDeduction(cart.items);
        if (!alive)
            co_return failed;
        failed << stepFailed;
        if (!m_pending || m_pending->key != key)
            co_return failed;
        // Done once, failed or not: a failed step is listed for the cashier, never run twice.
        m_pending->done.append(name);
        try {
            PendingSaleStore::save(*m_pending);
        } catch (const std::exception &failure) {
            kPendingLog.failure(QStringLiteral("After-effect not noted: ") + describeFailure(failure));
        }
    }
    co_return failed;
}

QCoro::Task<void> CartPendingSale::_restoreCart(bool keepKey)
{
    const HeldBill cart = m_pending->cart;
    if (keepKey) {
        // Not found by its content: should it be recorded after all, the same sale paid again
        // under this key is answered as that one by a server that honours keys.
        try {
            PendingSaleStore::keepRestoredKey(m_pending->key, m_pending->body);
        } catch (const std::exception &failure) {
            kPendingLog.failure(QStringLiteral("Key of the restored sale not kept: ") + describeFailure(failure));
        }
    }
    _drop();
    kPendingLog.line(core::mark::refresh, QStringLiteral("Pending sale was not recorded: its cart is back"));
    if (!m_state.items.isEmpty()) {
        // A cart in progress stays; the one that was not recorded waits among the held bills.
        m_heldBills.park(cart);
        co_return;
    }
    // Paid again at the checkout: the payments of the attempt that failed are not carried over.
    m_host._takeSnapshot(cart, false);
    co_await m_pricing.calculateNow(true);
}

QCoro::Task<CartPendingSale::Outcome> CartPendingSale::_settle(std::optional<qint64> openShift)
{
    auto alive = core::aliveGuard(m_host.hostObject());
    _load();
    if (!m_pending)
        co_return Outcome::None;
    if (!m_pending->isRecorded()) {
        const Outcome open = co_await _settleOpen(openShift);
        if (!alive || open != Outcome::Recorded)
            co_return alive ? open : Outcome::Unresolved;
    }
    const Sale sale = Sale::fromJson(*m_pending->sale);
    m_afterEffects.ensureServices();
    QStringList failed = co_await runAfterEffects();
    if (!alive)
        co_return Outcome::Recorded;
    m_state.afterEffectFailures = std::move(failed);
    _drop();
    m_recoveredSale = sale;
    kPendingLog.line(
        core::mark::check, QStringLiteral("Pending sale was recorded as ") + sale.billNumber.value_or(QString()));
    m_host.notifyCartChanged();
    co_return Outcome::Recorded;
}

QCoro::Task<CartPendingSale::Outcome> CartPendingSale::_intoOpenShift(std::optional<qint64> openShift)
{
    auto alive = core::aliveGuard(m_host.hostObject());
    const QJsonValue keptShift = m_pending->body.value(u"shift_id");
    if (!openShift || (keptShift.isDouble() && keptShift.toInteger() == *openShift)) {
        // Paid in a shift that was closed before its answer was known: it waits for the next one.
        m_host._setError(kClosedShift);
        co_return Outcome::Unresolved;
    }
    // A new write: the booked key of the closed shift's attempt answers that refusal for good.
    m_pending->body.insert(QStringLiteral("shift_id"), *openShift);
    m_pending->shiftId = openShift;
    m_pending->key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    PendingSaleStore::save(*m_pending);
    kPendingLog.line(
        core::mark::refresh, QStringLiteral("Sale of a closed shift posted into shift ") + QString::number(*openShift));
    const PostResult result = co_await _postOnce();
    if (!alive)
        co_return Outcome::Unresolved;
    co_return co_await _readPost(result, false, std::nullopt);
}

QCoro::Task<CartPendingSale::Outcome> CartPendingSale::_readPost(
    PostResult result, bool moveIfClosed, std::optional<qint64> openShift)
{
    if (result.sale) {
        _noteRecorded(*result.sale);
        co_return Outcome::Recorded;
    }
    if (result.kind != SalePostFailure::Kind::Refused) {
        m_host._setError(kStillOpen + result.failure);
        co_return Outcome::Unresolved;
    }
    if (result.shiftClosed) {
        if (moveIfClosed)
            co_return co_await _intoOpenShift(openShift);
        m_host._setError(kClosedShift);
        co_return Outcome::Unresolved;
    }
    kPendingLog.warning(QStringLiteral("Pending sale refused: ") + result.failure);
    co_await _restoreCart(false);
    co_return Outcome::Restored;
}

QCoro::Task<CartPendingSale::Outcome> CartPendingSale::_settleOpen(std::optional<qint64> openShift)
{
    auto alive = core::aliveGuard(m_host.hostObject());
    if (_serverHonoursKeys()) {
        // The server answers the key: posting the sale again with it records it once, or
        // answers it as first recorded.
        const PostResult result = co_await _postOnce();
        if (!alive)
            co_return Outcome::Unresolved;
        // Refused for its closed shift, it moves to the shift open now (or waits for one).
        co_return co_await _readPost(result, true, openShift);
    }
    std::optional<Sale> found;
    QString failure;
    try {
        found = co_await _lookUp(*m_pending);
    } catch (const std::exception &error) {
        failure = describeFailure(error);
    }
    if (!alive)
        co_return Outcome::Unresolved;
    if (!failure.isEmpty()) {
        m_host._setError(kLookUpFailed + failure);
        co_return Outcome::Unresolved;
    }
    if (found) {
        _noteRecorded(*found);
        co_return Outcome::Recorded;
    }
    co_await _restoreCart(true);
    co_return Outcome::Restored;
}

QCoro::Task<CartPendingSale::Outcome> CartPendingSale::resolve(std::optional<qint64> openShift)
{
    // No other completion may overlap: none while a sale is being posted.
    if (!m_state.beginProcessing())
        co_return Outcome::None;
    auto alive = core::aliveGuard(m_host.hostObject());
    m_host.notifyCartChanged();
    Outcome outcome = Outcome::Unresolved;
    try {
        outcome = co_await _settle(openShift);
    } catch (const std::exception &failure) {
        if (alive)
            m_host._setError(kLookUpFailed + describeFailure(failure));
    }
    if (!alive)
        co_return outcome;
    // After-effects of earlier sales left unclear go again with their keys before new sales.
    try {
        const QStringList left = co_await m_afterEffects.settleKept();
        if (!alive)
            co_return outcome;
        m_keptRefused.clear();
        for (const QString &entry : left) {
            if (!keptafter::isAwaiting(entry))
                m_keptRefused << entry;
        }
        if (!left.isEmpty())
            kPendingLog.warning(QStringLiteral("After-effects not settled yet: ") + left.join(QStringLiteral(", ")));
    } catch (const std::exception &failure) {
        kPendingLog.failure(QStringLiteral("Kept after-effects not read: ") + describeFailure(failure));
    }
    if (!alive)
        co_return outcome;
    m_state.endProcessing();
    m_host.notifyCartChanged();
    co_return outcome;
}
