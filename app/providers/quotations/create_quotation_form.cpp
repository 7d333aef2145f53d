/*
 * Keeps the choices for a new quotation apart from any request; QuotationCreation::create reads
 * them and calls lineObjects for the cart's lines. choosePreset and pickDate overwrite the same
 * validity field, which isPresetSelected and pickerStart read back as a local calendar day.
 */
#include "providers/quotations/create_quotation_form.h"

#include "providers/customers/customer_search.h"

const QList<int> &CreateQuotationForm::presetDays()
{
    static const QList<int> days { 7, 15, 30 };
    return days;
}

CreateQuotationForm::CreateQuotationForm(std::optional<Customer> cartCustomer, std::optional<Worker> cartWorker)
    : m_customer(std::move(cartCustomer))
    , m_worker(std::move(cartWorker))
{
}

QList<Customer> CreateQuotationForm::offeredCustomers(const QString &searchText) const
{
    return customersearch::offered(m_customers, m_customer, searchText);
}

std::optional<qsizetype> CreateQuotationForm::selectedWorkerIndex() const
{
    // No chosen worker and a worker missing from m_workers both give nullopt, so the index alone
    // does not tell the two apart.
    if (!m_worker)
        return std::nullopt;
    for (qsizetype i = 0; i < m_workers.size(); ++i) {
        if (m_workers.at(i).id == m_worker->id)
            return i;
    }
    return std::nullopt;
}

void CreateQuotationForm::choosePreset(int days, const QDateTime &now)
{
    m_validUntil = now.addSecs(qint64(days) * 24 * 60 * 60);
}

bool CreateQuotationForm::isPresetSelected(int days, const QDateTime &now) const
{
    // Only the dates count: at 23:30 on the 1st, preset 7 matches a validity time at any hour of
    // the 8th.
    return m_validUntil && m_validUntil->toLocalTime().date() == now.toLocalTime().date().addDays(days);
}

void CreateQuotationForm::pickDate(const QDate &date)
{
    // Built without a zone, the value is in local time, so the toLocalTime calls in this class
    // read the picked day back unchanged.
    m_validUntil = QDateTime(date, QTime(0, 0));
}

QDate CreateQuotationForm::pickerStart(const QDateTime &now) const
{
    return m_validUntil ? m_validUntil->toLocalTime().date() : now.addDays(7).date();
}

QList<QJsonObject> CreateQuotationForm::lineObjects(const QList<CartItem> &items)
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
