/*
 * Holds the choices made for a new quotation and turns them, together with the cart's lines, into
 * one creation request. The customer and worker start as the cart's and can be replaced.
 * choosePreset and pickDate write the same validity field, so the later call wins. The fetch
 * methods only return their lists: until the caller passes them to setCustomers and setWorkers,
 * the customer search and the worker index work on empty lists.
 */
#include "providers/quotations/create_quotation_dialog_state.h"

#include "core/clock.h"

#include "providers/customers/customer_search.h"

const QList<int> &CreateQuotationDialogState::presetDays()
{
    static const QList<int> days { 7, 15, 30 };
    return days;
}

CreateQuotationDialogState::CreateQuotationDialogState(
    std::optional<Customer> cartCustomer, std::optional<Worker> cartWorker, QObject *parent)
    : QObject(parent)
    , m_customer(std::move(cartCustomer))
    , m_worker(std::move(cartWorker))
{
}

QList<Customer> CreateQuotationDialogState::offeredCustomers(const QString &searchText) const
{
    return customersearch::offered(m_customers, m_customer, searchText);
}

std::optional<qsizetype> CreateQuotationDialogState::selectedWorkerIndex() const
{
    if (!m_worker)
        return std::nullopt;
    for (qsizetype i = 0; i < m_workers.size(); ++i) {
        if (m_workers.at(i).id == m_worker->id)
            return i;
    }
    return std::nullopt;
}

void CreateQuotationDialogState::choosePreset(int days, const QDateTime &now)
{
    // The cast applies to the first factor, so the whole product is computed in 64 bits: 7 days
    // give 604,800 seconds.
    m_validUntil = now.addSecs(qint64(days) * 24 * 60 * 60);
}

bool CreateQuotationDialogState::isPresetSelected(int days, const QDateTime &now) const
{
    // Compares calendar days and not instants, so a day picked by hand can also mark a preset: on
    // the 10th, picking the 17th selects 7. Without a validity date no preset is selected.
    return m_validUntil && core::Clock::inShop(*m_validUntil).date() == core::Clock::inShop(now).date().addDays(days);
}

void CreateQuotationDialogState::pickDate(const QDate &date)
{
    m_validUntil = core::Clock::at(date, QTime(0, 0));
}

QDate CreateQuotationDialogState::pickerStart(const QDateTime &now) const
{
    return m_validUntil ? core::Clock::inShop(*m_validUntil).date() : now.addDays(7).date();
}

QList<QJsonObject> CreateQuotationDialogState::lineObjects(const QList<CartItem> &items)
{
    QList<QJsonObject> lines;
    lines.reserve(items.size());
    for (const CartItem &item : items) {
        lines.append(QJsonObject {
            { QStringLiteral("product_id"), item.productId },
            { QStringLiteral("product_name"), item.productName },
            { QStringLiteral("quantity"), item.quantity },
            { QStringLiteral("price"), item.price },
            { QStringLiteral("packaging_id"), item.packagingId },
            { QStringLiteral("packaging_name"), item.packagingName.value_or(QString()) },
            { QStringLiteral("price_per_package"), item.pricePerPackage },
            { QStringLiteral("quantity_per_package"), item.quantityPerPackage },
        });
    }
    return lines;
}

QCoro::Task<QList<Customer>> CreateQuotationDialogState::fetchCustomers()
{
    // The page number comes first here and the page size second; getWorkers below takes them the
    // other way round.
    const PaginationResponse<Customer> page = co_await m_customerService.getCustomers(1, 1000);
    co_return page.data();
}

QCoro::Task<QList<Worker>> CreateQuotationDialogState::fetchWorkers()
{
    const WorkerPage page = co_await m_workerService.getWorkers(1000, 1);
    co_return page.workers;
}

QCoro::Task<Quotation> CreateQuotationDialogState::create(
    const QList<CartItem> &items, bool hasDiscount, const QString &notes, std::optional<qint64> shiftId)
{
    // Without a chosen customer the id stays empty instead of becoming 0; the worker's id is
    // handled the same way.
    std::optional<qint64> customerId;
    if (m_customer)
        customerId = m_customer->id;
    std::optional<qint64> workerId;
    if (m_worker)
        workerId = m_worker->id;
    // Everything the request needs is read before the first wait.
    const QList<QJsonObject> lines = lineObjects(items);
    // A copy, so a date chosen while the request is waiting does not change what is sent.
    const std::optional<QDateTime> validUntil = m_validUntil;
    co_return co_await m_quotations.createQuotation(
        customerId, hasDiscount, lines, notes, shiftId, validUntil, workerId);
}
