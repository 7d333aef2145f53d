/*
 * Loads one debt payment for display and builds its printable receipt. load() fetches the record
 * and shows it at once, then loadCustomer() looks up the customer of the first sale under the same
 * ticket, so a newer load outdates both steps. Printing is bracketed by beginPrint() and
 * endPrint(), and receiptPdf() works from whatever record and customer are held when it is called.
 */
#include "providers/debts/debt_payment_detail_state.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "providers/debts/debt_documents.h"
#include "providers/debts/debt_print_records.h"
#include "providers/sales/sales_provider.h"
#include "services/api/api_exceptions.h"
#include "services/customers/customer_service.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
const core::Logger kLog { QStringLiteral("DebtPaymentDetailScreen") };
} // namespace

DebtPaymentDetailState::DebtPaymentDetailState(
    qint64 paymentId, SalesProvider &sales, SettingsProvider &shop, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_id(paymentId)
    , m_sales(&sales)
    , m_shop(&shop)
{
}

// The error is tested before the record because a failed reload leaves the earlier record in
// place.
DebtPaymentDetailState::Face DebtPaymentDetailState::face() const
{
    if (m_loading)
        return Face::loading;
    if (m_error)
        return Face::failed;
    return m_record ? Face::shown : Face::missing;
}

QString DebtPaymentDetailState::title() const
{
    return QStringLiteral("ใบเสร็จรับเงิน #") + QString::number(m_id);
}

QString DebtPaymentDetailState::receiptFileName() const
{
    return debts::paymentReceiptFileName(m_record.value_or(QJsonObject()), m_id);
}

QCoro::Task<void> DebtPaymentDetailState::load()
{
    const QPointer<DebtPaymentDetailState> alive(this);
    const quint64 ticket = m_latest.begin();
    m_loading = true;
    m_error.reset();
    notifyListeners();
    std::optional<QString> failure;
    try {
        if (!m_sales)
            throw AppError(QStringLiteral("the sales service is gone"));
        const QJsonObject record = co_await m_sales->getDebtPaymentById(m_id);
        if (!alive || !m_latest.isLatest(ticket))
            co_return;
        kLog.info(
            QStringLiteral("Payment data: ") + QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
        const QJsonValue sales = record.value(u"sales_details");
        // An absent or null list is accepted and merely means that no customer is looked up; any
        // other value that is not an array fails the load.
        if (!sales.isUndefined() && !sales.isNull() && !sales.isArray())
            throw core::JsonError(QStringLiteral("JSON field \"sales_details\": not a list"));
        m_record = record;
        m_loading = false;
        notifyListeners();
        // Awaited inside the try, so a malformed sale or customer_id replaces the record already
        // shown with the failed face.
        co_await loadCustomer(ticket);
        co_return;
    } catch (...) {
        // Only the text is taken here, while the exception is still current. The ticket is checked
        // below, so an outdated load cannot put its error over a newer one.
        failure = describeCurrentFailure();
    }
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    m_error = QStringLiteral("ไม่สามารถโหลดข้อมูลได้: ") + *failure;
    m_loading = false;
    notifyListeners();
}

QCoro::Task<void> DebtPaymentDetailState::loadCustomer(quint64 ticket)
{
    const QPointer<DebtPaymentDetailState> alive(this);
    const QJsonArray sales = m_record ? m_record->value(u"sales_details").toArray() : QJsonArray();
    if (sales.isEmpty())
        co_return;
    if (!sales.first().isObject())
        throw core::JsonError(QStringLiteral("JSON field \"sales_details\": not a list of objects"));
    const QJsonValue id = sales.first().toObject().value(u"customer_id");
    if (id.isUndefined() || id.isNull()) {
        kLog.warning(QStringLiteral("No customer_id in first sale"));
        co_return;
    }
    if (!id.isDouble())
        throw core::JsonError(QStringLiteral("JSON field \"customer_id\": not an integer"));
    m_loadingCustomer = true;
    notifyListeners();
    std::optional<Customer> customer;
    try {
        const CustomerService customers;
        customer = co_await customers.getCustomer(id.toInteger());
    } catch (...) {
        // A failed lookup is only logged: the payment stays on show and its receipt can still be
        // made without a customer.
        kLog.warning(QStringLiteral("Failed to load customer: ") + describeCurrentFailure());
    }
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    if (customer) {
        m_customer = customer;
        kLog.success(QStringLiteral("Loaded customer: ") + customer->name);
    }
    m_loadingCustomer = false;
    notifyListeners();
}

// Claims the single print slot. After true the caller must call endPrint() on failure as well, or
// each later print is refused; false means that a print is running or no record is loaded.
bool DebtPaymentDetailState::beginPrint()
{
    if (m_printing || !m_record)
        return false;
    m_printing = true;
    notifyListeners();
    return true;
}

void DebtPaymentDetailState::endPrint()
{
    m_printing = false;
    notifyListeners();
}

QCoro::Task<QByteArray> DebtPaymentDetailState::receiptPdf(QString assetRoot) const
{
    // The local copy keeps the record unchanged for this document, even if a reload replaces
    // m_record while the PDF is being made.
    const QJsonObject record = m_record.value_or(QJsonObject());
    co_return co_await debtdocs::paymentReceiptPdf(record, m_customer, m_shop, assetRoot);
}
