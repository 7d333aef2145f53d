/*
 * Loads one debt, reads its figures for display and runs the payments against it. load() is the
 * one place that replaces the record; pay(), resendKept() and a kept payment settled elsewhere all
 * lead back to it, so the amounts shown come from the server and are not computed here. The
 * coroutines that change state hold a guard on this object and check it after waiting. The sales
 * and settings providers are held by pointers that turn null when those objects go, and are tested
 * before use.
 */
#include "providers/debts/debt_detail_state.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "providers/debts/debt_documents.h"
#include "providers/debts/debt_print_records.h"
#include "providers/debts/kept_debt_payments.h"
#include "providers/sales/sales_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/kept_write_text.h"
#include "services/api/api_exceptions.h"
#include "services/counting/document_service.h"
#include "services/storage/storage_service.h"
#include "utils/number_format.h"

#include <QJsonArray>

namespace {
const core::Logger kLog { QStringLiteral("DebtDetailScreen") };
} // namespace

DebtDetailState::DebtDetailState(qint64 debtId, SalesProvider &sales, SettingsProvider &shop, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_debtId(debtId)
    , m_sales(&sales)
    , m_shop(&shop)
{
    // A kept payment of this debt may be settled elsewhere (the list, the re-send after a login):
    // follow it, and read what is owed again once it is gone.
    m_hadKept = hasKeptPayment();
    // The store reports changes to any kept write, not just this debt's, so the comparison decides
    // whether a reload is due. pay() and resendKept() reload by themselves, and m_paying tells the
    // check that one of them is running. Having this object as the context ends the connection
    // with it.
    connect(&PendingWriteStore::changes(), &core::ChangeNotifier::changed, this, [this] {
        if (debtpay::settledElsewhere(m_hadKept, hasKeptPayment(), m_paying))
            core::runDetached(load(), QStringLiteral("DebtDetailState"));
        notifyListeners();
    });
}

// The order decides what is seen: loading hides everything, and an error hides a record still held
// from an earlier load. The loading flag starts true, so the screen shows loading before the first
// load() too.
DebtDetailState::Face DebtDetailState::face() const
{
    if (m_loading)
        return Face::loading;
    if (m_error)
        return Face::failed;
    return m_record ? Face::shown : Face::missing;
}

QString DebtDetailState::title() const
{
    if (m_record) {
        const QJsonValue bill = m_record->value(u"bill_number");
        if (!bill.isUndefined() && !bill.isNull())
            return bill.toVariant().toString();
    }
    return QStringLiteral("รายละเอียดใบแจ้งหนี้");
}

bool DebtDetailState::offersGoodsDocument() const
{
    return m_shop && !m_shop->instantStockModeEnabled();
}

namespace {
QJsonObject summaryOf(const std::optional<QJsonObject> &record)
{
    // Without a record, or without a summary in it, this is an empty object, so the getters need
    // no check of their own.
    return record ? record->value(u"payment_summary").toObject() : QJsonObject();
}
} // namespace

double DebtDetailState::totalAmount() const
{
    return debts::toDouble(summaryOf(m_record).value(u"total_amount"));
}

double DebtDetailState::totalPaid() const
{
    return debts::toDouble(summaryOf(m_record).value(u"total_paid"));
}

double DebtDetailState::remaining() const
{
    return debts::toDouble(summaryOf(m_record).value(u"remaining"));
}

bool DebtDetailState::isFullyPaid() const
{
    // Only a JSON true counts as paid; a missing field or the number 1 does not.
    return summaryOf(m_record).value(u"is_fully_paid") == QJsonValue(true);
}

QString DebtDetailState::quantityText(const QJsonObject &line) const
{
    const QJsonValue id = line.value(u"product_id");
    const QJsonValue flag = line.value(u"is_weight");
    // The flag may arrive as true or as the number 1. It is only the fallback: a line with flag 1
    // whose product is cached as not weighed is shown as a whole number.
    bool weighed = flag == QJsonValue(true) || (flag.isDouble() && flag.toDouble() == 1);
    if (id.isDouble() && m_weighed.contains(id.toInteger()))
        weighed = m_weighed.value(id.toInteger());
    return numfmt::formatQuantity(debts::toDouble(line.value(u"quantity")), weighed);
}

void DebtDetailState::loadProductsCache()
{
    QHash<qint64, bool> weighed;
    try {
        for (const QJsonValue &value : StorageService::loadProductsJson()) {
            const QJsonObject product = value.toObject();
            if (!product.value(u"id").isDouble())
                continue;
            const QJsonValue flag = product.value(u"is_weight");
            weighed.insert(product.value(u"id").toInteger(),
                flag == QJsonValue(true) || (flag.isDouble() && flag.toDouble() == 1));
        }
    } catch (...) {
        kLog.warning(QStringLiteral("Failed to load products cache: ") + describeCurrentFailure());
    }
    // The map is replaced even after a failure, with whatever was read until then. Products
    // missing from it fall back to the line's own flag in quantityText(). Listeners are not
    // notified here.
    m_weighed = weighed;
    kLog.info(QStringLiteral("Products cache: ") + QString::number(m_weighed.size()) + QStringLiteral(" products"));
}

QCoro::Task<void> DebtDetailState::load()
{
    const QPointer<DebtDetailState> alive(this);
    // If a second load starts while the first still runs, the first answer is dropped below and
    // the loading flag stays set until the second one arrives.
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    m_error.reset();
    notifyListeners();
    std::optional<QJsonObject> record;
    std::optional<QString> failure;
    try {
        // Thrown inside the try so that a vanished provider shows up as an ordinary load failure.
        if (!m_sales)
            throw AppError(QStringLiteral("the sales service is gone"));
        record = co_await m_sales->getDebtSaleById(m_debtId);
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // The guard is tested first because m_latest is itself a member of this object.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    m_loading = false;
    if (failure) {
        m_error = QStringLiteral("ไม่สามารถโหลดข้อมูลได้: ") + *failure;
    } else {
        kLog.info(QStringLiteral("Debt: bill=") + record->value(u"bill_number").toVariant().toString()
            + QStringLiteral(", note1=") + record->value(u"sale_note1").toVariant().toString()
            + QStringLiteral(", note2=") + record->value(u"sale_note2").toVariant().toString()
            + QStringLiteral(", due=") + record->value(u"due_date").toVariant().toString());
        m_record = record;
    }
    notifyListeners();
}

QCoro::Task<Outcome> DebtDetailState::pay(int paymentType, double amount)
{
    const QPointer<DebtDetailState> alive(this);
    Outcome outcome;
    if (m_paying)
        co_return outcome; // a second start while the payment runs: nothing to tell
    m_paying = true;
    notifyListeners();
    // Read before the await, while this object surely exists. It is the record's own "total", not
    // the summary's "total_amount", and 0 without a record.
    const double total = m_record ? debts::toDouble(m_record->value(u"total")) : 0;
    try {
        if (!m_sales)
            throw AppError(QStringLiteral("the sales service is gone"));
        co_await m_sales->createDebtPayment(paymentType, amount, total, m_debtId);
    } catch (...) {
        // The kept payments are read after the failure, so the text can reflect whether this
        // payment is still waiting. The call is static and m_debtId is the one member it needs.
        outcome.message = debtpay::failureText(std::current_exception(), SalesProvider::keptDebtPayments(m_debtId));
        if (alive) {
            m_paying = false;
            notifyListeners();
        }
        co_return outcome;
    }
    // No notification is needed here, because load() below sends one as soon as it starts.
    if (alive)
        m_paying = false;
    outcome.ok = true;
    outcome.message = QStringLiteral("บันทึกการชำระเงินสำเร็จ");
    // The payment is already recorded, so a failing reload does not alter the outcome; it appears
    // through error() instead.
    if (alive)
        co_await load();
    co_return outcome;
}

QString DebtDetailState::keptPaymentsText() const
{
    return keptwrite::awaitingLines(SalesProvider::keptDebtPayments(m_debtId));
}

bool DebtDetailState::hasKeptPayment() const
{
    return !SalesProvider::keptDebtPayments(m_debtId).isEmpty();
}

QCoro::Task<Outcome> DebtDetailState::resendKept()
{
    const QPointer<DebtDetailState> alive(this);
    // The same flag as in pay() is handed over, so a resend and a new payment share one running
    // state. No outcome becomes an empty one without a message.
    const std::optional<Outcome> outcome
        = co_await debtpay::resendUnderFlag(*this, m_paying, m_sales, SalesProvider::keptDebtPayments(m_debtId));
    if (!outcome || !alive)
        co_return outcome.value_or(Outcome());
    // The reload follows a failed outcome as well, since some of several kept payments may have
    // gone through.
    co_await load();
    co_return *outcome;
}

bool DebtDetailState::beginPrint()
{
    // Refused without a record too, as there would be nothing to print. Every true answer must be
    // matched by endPrint(), which alone clears the flag.
    if (m_printing || !m_record)
        return false;
    m_printing = true;
    notifyListeners();
    return true;
}

void DebtDetailState::endPrint()
{
    m_printing = false;
    notifyListeners();
}

QCoro::Task<QByteArray> DebtDetailState::invoicePdf(QString assetRoot) const
{
    // The record is copied before the first wait, so a reload in the meantime does not change the
    // document being made.
    const QJsonObject record = m_record.value_or(QJsonObject());
    co_return co_await debtdocs::invoicePdf(record, m_shop, assetRoot);
}

QCoro::Task<QByteArray> DebtDetailState::dotMatrixPdf(QString assetRoot) const
{
    const QJsonObject record = m_record.value_or(QJsonObject());
    co_return co_await debtdocs::dotMatrixPdf(record, m_shop, assetRoot);
}

QCoro::Task<DebtDetailState::DocumentLookup> DebtDetailState::findGoodsDocument()
{
    const QPointer<DebtDetailState> alive(this);
    // Shares the loading flag with load(), so face() reports loading during the lookup; the
    // failure goes back in the result and leaves error() alone.
    m_loading = true;
    notifyListeners();
    DocumentLookup found;
    try {
        const DocumentService documents;
        const std::optional<QJsonObject> document = co_await documents.getDocumentBySale(m_debtId);
        // A document without a numeric id counts as none found, leaving both fields of the result
        // empty.
        if (document && document->value(u"id").isDouble())
            found.documentId = document->value(u"id").toInteger();
    } catch (...) {
        found.failure = QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
    }
    if (!alive)
        co_return found;
    m_loading = false;
    notifyListeners();
    co_return found;
}
