#include "providers/cart_pending_sale.h"

#include "providers/cart_provider.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "services/api_exceptions.h"
#include "services/base_api_service.h"
#include "services/pending_sale_store.h"
#include "services/sale_service.h"
#include "services/storage_service.h"
#include "utils/date_time.h"

#include <QJsonArray>

namespace {

const core::Logger kPendingLog { QStringLiteral("CartProvider") };

// A look-up reads this many of the cashier's latest sales.
constexpr int kLookUpPageSize = 100;

const QString kLookUpFailed
    = QStringLiteral("ยังไม่ทราบว่าการขายถูกบันทึกหรือไม่ (ตรวจสอบกับเซิร์ฟเวอร์ไม่ได้) รายการนี้จะถูกตรวจสอบอีกครั้งก่อนการขายครั้งถัดไป: ");
const QString kStillOpen = QStringLiteral("ยังไม่ทราบว่าการขายถูกบันทึกหรือไม่ รายการนี้จะถูกตรวจสอบอีกครั้งก่อนการขายครั้งถัดไป: ");

std::optional<qint64> cashierId()
{
    try {
        if (const std::optional<QJsonObject> user = BaseApiService::getStoredUserData())
            return core::JsonReader::toInteger(user->value(u"id"));
    } catch (const std::exception &failure) {
        kPendingLog.warning(QStringLiteral("Cashier not known for the pending sale: ") + describeFailure(failure));
    }
    return std::nullopt;
}

} // namespace

CartPendingSale::CartPendingSale(
    CartProvider &cart, CartState &state, std::shared_ptr<SaleService> sales, std::chrono::seconds clockDrift)
    : m_cart(cart)
    , m_state(state)
    , m_saleService(std::move(sales))
    , m_clockDrift(clockDrift)
{
}

void CartPendingSale::_load()
{
    if (!m_pendingLoaded) {
        m_pending = PendingSaleStore::load();
        m_pendingLoaded = true;
    }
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
    if (sale.id)
        m_recordedSaleIds.append(*sale.id);
    m_pending->sale = PendingSale::saleRecord(sale);
    try {
        PendingSaleStore::save(*m_pending);
    } catch (const std::exception &failure) {
        // The sale stands; a restart would look it up again and find it.
        kPendingLog.failure(QStringLiteral("Recorded sale not noted: ") + describeFailure(failure));
    }
}

void CartPendingSale::finish()
{
    if (m_pending && m_pending->isRecorded())
        _drop();
}

QCoro::Task<std::optional<Sale>> CartPendingSale::_lookUp(PendingSale pending)
{
    // The cashier's sales from the day before the record to the day after today (the server may
    // count days in another zone, its clock may differ); the newest first.
    const QDate from = pending.createdAt.toLocalTime().date().addDays(-1);
    const QDate to = std::max(core::Clock::now().date(), pending.createdAt.toLocalTime().date()).addDays(1);
    const std::shared_ptr<SaleService> service = m_saleService;
    const PaginationResponse<Sale> page = co_await service->getSales(
        std::nullopt, 1, kLookUpPageSize, datetime::toDateParam(from), datetime::toDateParam(to), pending.userId);
    for (const Sale &sale : page.data()) {
        if (sale.id && m_recordedSaleIds.contains(*sale.id))
            continue;
        if (pending.matches(sale, m_clockDrift))
            co_return sale;
    }
    co_return std::nullopt;
}

QCoro::Task<Sale> CartPendingSale::post(SaleRequest request)
{
    auto alive = core::aliveGuard(&m_cart);
    _load();
    const QJsonObject body = request.toJson();
    // Only the cart still on the counter after its own answer was not definite takes the place
    // of its pending sale. Any other pending sale (a recorded one, another run's, one whose cart
    // was cleared or changed) is settled first; its cart, if it comes back, is parked.
    const bool retry
        = m_pending && m_pendingIsThisCart && !m_pending->isRecorded() && PendingSale::sameSale(m_pending->body, body);
    if (m_pending && !retry) {
        const Outcome earlier = co_await _settle();
        if (!alive)
            throw AppError(QStringLiteral("the cart is gone"));
        if (earlier == Outcome::Unresolved)
            throw AppError(m_state.errorMessage.value_or(kLookUpFailed));
    }
    const bool lookUpFirst = m_pending.has_value(); // the same cart after an answer that was not definite
    if (!m_pending) {
        m_pending = PendingSale::make(body, m_state.snapshot(core::Clock::now()), cashierId(), core::Clock::now());
        try {
            PendingSaleStore::save(*m_pending);
        } catch (...) {
            m_pending.reset();
            throw;
        }
        m_pendingIsThisCart = true;
    }
    co_return co_await _postWithKey(lookUpFirst);
}

QCoro::Task<Sale> CartPendingSale::_postWithKey(bool lookUpFirst)
{
    auto alive = core::aliveGuard(&m_cart);
    const std::shared_ptr<SaleService> service = m_saleService;
    bool lookUp = lookUpFirst;
    for (int posts = 0;;) {
        const PendingSale pending = *m_pending;
        if (lookUp) {
            // Never a plain second post: the server is asked first whether it has the sale.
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
        std::optional<Sale> sale;
        SalePostFailure::Kind kind = SalePostFailure::Kind::Ambiguous;
        QString failure;
        try {
            ++posts;
            sale = co_await service->recordSale(pending.body, pending.key);
        } catch (...) {
            kind = SalePostFailure::kindOf(std::current_exception());
            failure = describeCurrentFailure();
        }
        if (!alive)
            throw AppError(QStringLiteral("the cart is gone"));
        if (sale) {
            _noteRecorded(*sale);
            if (lookUp)
                m_saleNotice
                    = QStringLiteral("ส่งการขายอีกครั้งด้วยรหัสเดิมแล้ว: บันทึกเป็น ") + sale->billNumber.value_or(QString());
            co_return *sale;
        }
        if (kind == SalePostFailure::Kind::Refused) {
            _drop();
            throw AppError(failure);
        }
        // Not reached or silent: the connection layer is up until a restart; the record waits for it.
        if (kind == SalePostFailure::Kind::Unreachable || posts > 1)
            throw AppError(kStillOpen + failure);
        kPendingLog.warning(QStringLiteral("Sale answer not definite, looking it up: ") + failure);
        lookUp = true;
    }
}

QCoro::Task<QStringList> CartPendingSale::runAfterEffects()
{
    auto alive = core::aliveGuard(&m_cart);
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
        CartAfterEffects &effects = m_cart.m_afterEffects;
        if (name == QLatin1String(PendingSale::kCreditTopUp))
            stepFailed = co_await effects.creditTopUp(sale);
        else if (name == QLatin1String(PendingSale::kCreditDeduction))
            stepFailed = co_await effects.creditDeduction(sale);
        else if (name == QLatin1String(PendingSale::kCustomerPackages))
            stepFailed = co_await effects.customerPackages(sale, cart.customer.has_value());
        else if (name == QLatin1String(PendingSale::kPackageUsage)) {
            // The rights chosen for this sale come from its record: a restart or a cleared cart
            // may have taken them from the store since.
            if (cart.packageUsage)
                StorageService::savePackageUsageTemp(*cart.packageUsage);
            stepFailed = co_await effects.packageRights(sale);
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

QCoro::Task<void> CartPendingSale::_restoreCart(HeldBill cart)
{
    if (!m_state.items.isEmpty()) {
        // A cart in progress stays; the one that was not recorded waits among the held bills.
        m_cart.m_heldBills.park(std::move(cart));
        co_return;
    }
    // Paid again at the checkout: the payments of the attempt that failed are not carried over.
    m_cart._takeSnapshot(cart, false);
    co_await m_cart.recalculateCartImmediate();
}

QCoro::Task<CartPendingSale::Outcome> CartPendingSale::_settle()
{
    auto alive = core::aliveGuard(&m_cart);
    _load();
    if (!m_pending)
        co_return Outcome::None;
    if (!m_pending->isRecorded()) {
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
            m_cart._setError(kLookUpFailed + failure);
            co_return Outcome::Unresolved;
        }
        if (!found) {
            const HeldBill cart = m_pending->cart;
            _drop();
            co_await _restoreCart(cart);
            kPendingLog.line(core::mark::refresh, QStringLiteral("Pending sale was not recorded: its cart is back"));
            co_return Outcome::Restored;
        }
        _noteRecorded(*found);
    }
    const Sale sale = Sale::fromJson(*m_pending->sale);
    m_cart.m_afterEffects.ensureServices();
    QStringList failed = co_await runAfterEffects();
    if (!alive)
        co_return Outcome::Recorded;
    m_cart.m_completion.setAfterEffectFailures(std::move(failed));
    _drop();
    m_recoveredSale = sale;
    kPendingLog.line(
        core::mark::check, QStringLiteral("Pending sale was recorded as ") + sale.billNumber.value_or(QString()));
    m_cart.notifyListeners();
    co_return Outcome::Recorded;
}

QCoro::Task<CartPendingSale::Outcome> CartPendingSale::resolve()
{
    if (!m_cart.m_completion.begin())
        co_return Outcome::None;
    auto alive = core::aliveGuard(&m_cart);
    m_cart.notifyListeners();
    Outcome outcome = Outcome::Unresolved;
    try {
        outcome = co_await _settle();
    } catch (const std::exception &failure) {
        if (alive)
            m_cart._setError(kLookUpFailed + describeFailure(failure));
    }
    if (!alive)
        co_return outcome;
    m_cart.m_completion.end();
    m_cart.notifyListeners();
    co_return outcome;
}
