#pragma once
// What the create-quotation dialog decides and asks for: the customer and worker taken over from
// the cart and changed by the pickers, the validity date (preset periods of 7, 15 and 30 days, or
// a picked day), the customers offered for a search text, the customers and workers the pickers
// offer (the first 1,000 of each), and the creation of the quotation: the cart's lines as line
// objects, the has-discount flag, trimmed notes and the shift. It never changes the cart. Owned
// by the dialog; its requests end with it.
#include "models/customers/customer.h"
#include "models/quotations/quotation.h"
#include "models/sales/sale.h"
#include "models/workers/worker.h"
#include "services/customers/customer_service.h"
#include "services/quotations/quotation_service.h"
#include "services/workers/worker_service.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class CreateQuotationDialogState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreateQuotationDialogState)

public:
    static const QList<int> &presetDays(); // 7, 15, 30

    CreateQuotationDialogState(
        std::optional<Customer> cartCustomer, std::optional<Worker> cartWorker, QObject *parent = nullptr);

    const std::optional<Customer> &selectedCustomer() const { return m_customer; }
    const std::optional<Worker> &selectedWorker() const { return m_worker; }
    const std::optional<QDateTime> &validUntil() const { return m_validUntil; }
    const QList<Customer> &customers() const { return m_customers; }
    const QList<Worker> &workers() const { return m_workers; }

    void setCustomers(QList<Customer> customers) { m_customers = std::move(customers); }
    void setWorkers(QList<Worker> workers) { m_workers = std::move(workers); }
    void selectCustomer(std::optional<Customer> customer) { m_customer = std::move(customer); }
    void selectWorker(std::optional<Worker> worker) { m_worker = std::move(worker); }

    QList<Customer> offeredCustomers(const QString &searchText) const;
    // The index of the selected worker among the loaded ones (matched by id); none when it has no
    // match there (the picker then shows its hint, and the worker is still sent).
    std::optional<qsizetype> selectedWorkerIndex() const;

    // A preset: now plus that many days of 24 hours.
    void choosePreset(int days, const QDateTime &now);
    // Shown selected while the validity date falls on the calendar day `days` after today.
    bool isPresetSelected(int days, const QDateTime &now) const;
    // A picked day: midnight at its start.
    void pickDate(const QDate &date);
    // Where the picker opens (the validity date, else now plus 7 days) and what it offers.
    QDate pickerStart(const QDateTime &now) const;
    static QDate pickerFirst(const QDateTime &now) { return now.date(); }
    static QDate pickerLast(const QDateTime &now) { return now.addDays(365).date(); }

    // One line object per cart line, in order: product, name, quantity, unit price and the
    // packaging values (0 and "" for the base unit). Nothing else of the line is sent.
    static QList<QJsonObject> lineObjects(const QList<CartItem> &items);

    // Failures are thrown.
    QCoro::Task<QList<Customer>> fetchCustomers();
    QCoro::Task<QList<Worker>> fetchWorkers();
    // Sends the cart's lines (with the has-discount flag) and the chosen customer, worker and
    // validity date, the trimmed notes and the shift.
    QCoro::Task<Quotation> create(
        const QList<CartItem> &items, bool hasDiscount, const QString &notes, std::optional<qint64> shiftId);

private:
    std::optional<Customer> m_customer;
    std::optional<Worker> m_worker;
    std::optional<QDateTime> m_validUntil;
    QList<Customer> m_customers;
    QList<Worker> m_workers;
    QuotationService m_quotations;
    CustomerService m_customerService;
    WorkerService m_workerService;
};
