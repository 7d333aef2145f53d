#pragma once
// What the pay-later dialog decides: the customer who owes (given, else the cart's), the due date
// from the customer's payment term, the customers offered for a search text, the days text of the
// badge, and the result map the checkout takes ("customer", "due_date", "sale_note1",
// "sale_note2"). The dialog shows it; only fetchCustomers talks to the server.
#include "models/customers/customer.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class DebtPaymentState final
{
public:
    DebtPaymentState(double amount, std::optional<Customer> customer, const QDateTime &now);

    // The customers the dialog offers: the first 1,000 of the shop's list, or the failure's text
    // for the user. It touches no form, so the dialog may go while it runs.
    struct FetchedCustomers
    {
        QList<Customer> customers;
        std::optional<QString> failure;
    };
    static QCoro::Task<FetchedCustomers> fetchCustomers();

    double amount() const { return m_amount; }
    const std::optional<Customer> &selectedCustomer() const { return m_selected; }
    const QDateTime &dueDate() const { return m_dueDate; }
    const QList<Customer> &customers() const { return m_customers; }

    // The loaded list; a selected customer is replaced by its fresh copy and the due date worked
    // out again from its term, unless the user has picked one meanwhile.
    void setLoadedCustomers(QList<Customer> customers, const QDateTime &now);
    // Loaded customers whose name contains the text (case-insensitive, not trimmed); the selected
    // customer first when the result lacks it.
    QList<Customer> offered(const QString &searchText) const;
    // A customer chosen: the due date from the customer's term again.
    void choose(std::optional<Customer> customer, const QDateTime &now);
    // A due date the user picked, kept when the customer list arrives afterwards.
    void setDueDate(const QDateTime &date)
    {
        m_dueDate = date;
        m_duePicked = true;
    }
    // "ชำระวันนี้", "ชำระพรุ่งนี้ (1 วัน)" or "ระยะเวลา N วัน".
    QString daysText(const QDateTime &now) const;
    // None without a customer (the confirmation is refused).
    std::optional<QJsonObject> result(const QString &purchaseOrder, const QString &note) const;

private:
    static QDateTime dueFrom(const std::optional<Customer> &customer, const QDateTime &now);

    double m_amount = 0;
    std::optional<Customer> m_selected;
    QDateTime m_dueDate;
    bool m_duePicked = false;
    QList<Customer> m_customers;
};
