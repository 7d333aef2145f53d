#pragma once
// The requests of the create-quotation dialog: the customers and workers its pickers offer (the
// first 1,000 of each), and the creation of the quotation from the cart's lines and the form.
// Owned by the dialog; its requests end with it.
#include "models/customers/customer.h"
#include "models/quotations/quotation.h"
#include "models/sales/sale.h"
#include "models/workers/worker.h"
#include "providers/quotations/create_quotation_form.h"
#include "services/customers/customer_service.h"
#include "services/quotations/quotation_service.h"
#include "services/workers/worker_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class QuotationCreation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuotationCreation)

public:
    explicit QuotationCreation(QObject *parent = nullptr);

    // Failures are thrown.
    QCoro::Task<QList<Customer>> customers();
    QCoro::Task<QList<Worker>> workers();
    // Sends the cart's lines (with the has-discount flag) and the form's customer, worker and
    // validity date, the trimmed notes and the shift.
    QCoro::Task<Quotation> create(const CreateQuotationForm &form, const QList<CartItem> &items, bool hasDiscount,
        const QString &notes, std::optional<qint64> shiftId);

private:
    QuotationService m_quotations;
    CustomerService m_customerService;
    WorkerService m_workerService;
};
