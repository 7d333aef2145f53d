// The pending sale of the cart: written to the device before the post, settled by the answer
// (a refusal drops it, a recorded sale keeps it until its after-effects and receipt are done, an
// answer that leaves it open is looked up and, when the server has no such sale, posted again
// with the same key), and settled at the next start when the program stopped in between.
#include "providers/cart_provider.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "services/api_exceptions.h"
#include "services/base_api_service.h"
#include "services/customer_package_service.h"
#include "services/customer_service.h"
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

HeldBill CartProvider::_cartSnapshot() const
{
    HeldBill bill;
    bill.createdAt = core::Clock::now();
    bill.items = m_items;
    bill.payments = m_payments;
    bill.discounts = m_discounts;
    bill.subtotal = subtotal();
    bill.tax = tax();
    bill.total = subtotalAfterDiscount() + taxAfterDiscount();
    bill.totalPayments = totalPayments();
    bill.customer = m_selectedCustomer;
    bill.pricelistId = effectivePricelistId();
    bill.pricelistName = effectivePricelistName();
    bill.pointsToDeduct = m_pointsToDeduct;
    bill.packageUsage = m_packageUsage;
    return bill;
}

void CartProvider::_takeSnapshot(const HeldBill &bill, bool withPayments)
{
    m_items = bill.items;
    m_payments = withPayments ? bill.payments : QList<Payment> {};
    m_discounts = bill.discounts;
    m_receivedAmount = 0;
    m_selectedCustomer = bill.customer;
    m_selectedPricelistId = bill.pricelistId;
    m_selectedPricelistName = bill.pricelistName;
    m_pointsToDeduct = bill.pointsToDeduct;
    _storePackageUsage(bill.packageUsage);
}

void CartProvider::_dropPendingSale()
{
    m_pending.reset();
    m_pendingIsThisCart = false;
    try {
        PendingSaleStore::clear();
    } catch (const std::exception &failure) {
        kPendingLog.failure(QStringLiteral("Pending sale not removed: ") + describeFailure(failure));
    }
}

void CartProvider::_noteRecorded(const Sale &sale)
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

void CartProvider::finishPendingSale()
{
    if (m_pending && m_pending->isRecorded())
        _dropPendingSale();
}

QCoro::Task<std::optional<Sale>> CartProvider::_lookUpPendingSale(PendingSale pending)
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
        if (pending.matches(sale, kClockDrift))
            co_return sale;
    }
    co_return std::nullopt;
}

QCoro::Task<Sale> CartProvider::_postPendingSale(SaleRequest request)
{
    auto alive = core::aliveGuard(this);
    if (!m_pendingLoaded) {
        m_pending = PendingSaleStore::load();
        m_pendingLoaded = true;
    }
    const QJsonObject body = request.toJson();
    // Only the cart still on the counter after its own answer was not definite takes the place
    // of its pending sale. Any other pending sale (a recorded one, another run's, one whose cart
    // was cleared or changed) is settled first; its cart, if it comes back, is parked.
    const bool retry
        = m_pending && m_pendingIsThisCart && !m_pending->isRecorded() && PendingSale::sameSale(m_pending->body, body);
    if (m_pending && !retry) {
        const PendingOutcome earlier = co_await _settlePendingSale();
        if (!alive)
            throw AppError(QStringLiteral("the cart is gone"));
        if (earlier == PendingOutcome::Unresolved)
            throw AppError(m_errorMessage.value_or(kLookUpFailed));
    }
    const bool lookUpFirst = m_pending.has_value(); // the same cart after an answer that was not definite
    if (!m_pending) {
        m_pending = PendingSale::make(body, _cartSnapshot(), cashierId(), core::Clock::now());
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

QCoro::Task<Sale> CartProvider::_postWithKey(bool lookUpFirst)
{
    auto alive = core::aliveGuard(this);
    const std::shared_ptr<SaleService> service = m_saleService;
    bool lookUp = lookUpFirst;
    for (int posts = 0;;) {
        const PendingSale pending = *m_pending;
        if (lookUp) {
            // Never a plain second post: the server is asked first whether it has the sale.
            std::optional<Sale> found;
            QString lookUpFailure;
            try {
                found = co_await _lookUpPendingSale(pending);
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
            _dropPendingSale();
            throw AppError(failure);
        }
        // Not reached or silent: the connection layer is up until a restart; the record waits for it.
        if (kind == SalePostFailure::Kind::Unreachable || posts > 1)
            throw AppError(kStillOpen + failure);
        kPendingLog.warning(QStringLiteral("Sale answer not definite, looking it up: ") + failure);
        lookUp = true;
    }
}

QCoro::Task<QStringList> CartProvider::_runAfterEffects()
{
    auto alive = core::aliveGuard(this);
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
        if (name == QLatin1String(PendingSale::kCreditTopUp))
            stepFailed = co_await _handleCreditBalanceTopUp(sale);
        else if (name == QLatin1String(PendingSale::kCreditDeduction))
            stepFailed = co_await _handleCreditBalanceDeduction(sale);
        else if (name == QLatin1String(PendingSale::kCustomerPackages))
            stepFailed = co_await _createCustomerPackageAfterSale(sale, cart.customer.has_value());
        else if (name == QLatin1String(PendingSale::kPackageUsage)) {
            // The rights chosen for this sale come from its record: a restart or a cleared cart
            // may have taken them from the store since.
            if (cart.packageUsage)
                StorageService::savePackageUsageTemp(*cart.packageUsage);
            stepFailed = co_await _usePackageRightsAfterSale(sale);
        } else
            stepFailed = co_await _deductStockAfterSale(cart.items);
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

QCoro::Task<void> CartProvider::_restoreCart(HeldBill cart)
{
    if (!m_items.isEmpty()) {
        // A cart in progress stays; the one that was not recorded waits among the held bills.
        cart.holdNumber = m_nextHoldNumber++;
        m_heldBills.append(cart);
        _saveHeldBills();
        StorageService::saveNextHoldNumber(int(m_nextHoldNumber));
        notifyListeners();
        co_return;
    }
    // Paid again at the checkout: the payments of the attempt that failed are not carried over.
    _takeSnapshot(cart, false);
    co_await recalculateCartImmediate();
}

QCoro::Task<CartProvider::PendingOutcome> CartProvider::_settlePendingSale()
{
    auto alive = core::aliveGuard(this);
    if (!m_pendingLoaded) {
        m_pending = PendingSaleStore::load();
        m_pendingLoaded = true;
    }
    if (!m_pending)
        co_return PendingOutcome::None;
    if (!m_pending->isRecorded()) {
        std::optional<Sale> found;
        QString failure;
        try {
            found = co_await _lookUpPendingSale(*m_pending);
        } catch (const std::exception &error) {
            failure = describeFailure(error);
        }
        if (!alive)
            co_return PendingOutcome::Unresolved;
        if (!failure.isEmpty()) {
            _setError(kLookUpFailed + failure);
            co_return PendingOutcome::Unresolved;
        }
        if (!found) {
            const HeldBill cart = m_pending->cart;
            _dropPendingSale();
            co_await _restoreCart(cart);
            kPendingLog.line(core::mark::refresh, QStringLiteral("Pending sale was not recorded: its cart is back"));
            co_return PendingOutcome::Restored;
        }
        _noteRecorded(*found);
    }
    const Sale sale = Sale::fromJson(*m_pending->sale);
    if (!m_customerService)
        m_customerService = std::make_shared<CustomerService>();
    if (!m_packageService)
        m_packageService = std::make_shared<CustomerPackageService>();
    m_afterEffectFailures = co_await _runAfterEffects();
    if (!alive)
        co_return PendingOutcome::Recorded;
    _dropPendingSale();
    m_recoveredSale = sale;
    kPendingLog.line(
        core::mark::check, QStringLiteral("Pending sale was recorded as ") + sale.billNumber.value_or(QString()));
    notifyListeners();
    co_return PendingOutcome::Recorded;
}

QCoro::Task<CartProvider::PendingOutcome> CartProvider::resolvePendingSale()
{
    if (m_isProcessing)
        co_return PendingOutcome::None;
    auto alive = core::aliveGuard(this);
    m_isProcessing = true;
    notifyListeners();
    PendingOutcome outcome = PendingOutcome::Unresolved;
    try {
        outcome = co_await _settlePendingSale();
    } catch (const std::exception &failure) {
        if (alive)
            _setError(kLookUpFailed + describeFailure(failure));
    }
    if (!alive)
        co_return outcome;
    m_isProcessing = false;
    notifyListeners();
    co_return outcome;
}
