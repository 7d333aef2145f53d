/*
 * Runs the create-quotation dialog's requests through its service members and hands each answer
 * back without keeping it. For the creation, the ids and validity date come from the form and the
 * line objects from its static lineObjects.
 */
#include "providers/quotations/quotation_creation.h"

QuotationCreation::QuotationCreation(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<QList<Customer>> QuotationCreation::customers()
{
    // Page number first, then page size.
    const PaginationResponse<Customer> page = co_await m_customerService.getCustomers(1, 1000);
    co_return page.data();
}

QCoro::Task<QList<Worker>> QuotationCreation::workers()
{
    // Page size first here, the reverse of getCustomers.
    const WorkerPage page = co_await m_workerService.getWorkers(1000, 1);
    co_return page.workers;
}

QCoro::Task<Quotation> QuotationCreation::create(const CreateQuotationForm &form, const QList<CartItem> &items,
    bool hasDiscount, const QString &notes, std::optional<qint64> shiftId)
{
    std::optional<qint64> customerId;
    if (form.selectedCustomer())
        customerId = form.selectedCustomer()->id;
    std::optional<qint64> workerId;
    if (form.selectedWorker())
        workerId = form.selectedWorker()->id;
    // Everything the request needs is read before the first wait.
    const QList<QJsonObject> lines = CreateQuotationForm::lineObjects(items);
    // The form is held by reference and may change during the wait, so the date is copied.
    const std::optional<QDateTime> validUntil = form.validUntil();
    co_return co_await m_quotations.createQuotation(
        customerId, hasDiscount, lines, notes, shiftId, validUntil, workerId);
}
