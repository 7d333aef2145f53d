#pragma once
// The checks and the record of the customer form: each field's rule (a message for a refused
// entry, none for an accepted one), the Customer built from the entries, and the texts the form
// starts with. Server field messages are the form's own concern.
#include "models/customers/customer.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace customerform {

std::optional<QString> checkName(const QString &text);
std::optional<QString> checkPhone(const QString &text);
std::optional<QString> checkEmail(const QString &text);
std::optional<QString> checkTaxId(const QString &text);
std::optional<QString> checkAddress(const QString &text);
std::optional<QString> checkMaxDebt(const QString &text);
std::optional<QString> checkPaymentTerm(const QString &text);

// The manual points adjustment: a non-zero number (either sign, decimals allowed) and a reason
// of at least three characters, both trimmed.
std::optional<QString> checkPoints(const QString &text);
std::optional<QString> checkReason(const QString &text);

struct Entries
{
    QString name;
    QString phone;
    QString email;
    QString taxId;
    QString address;
    std::optional<QDate> birthDate;
    std::optional<qint64> pricelistId;
    QString maxDebt;
    QString paymentTerm;
};

// The entries of an existing customer (the birth date only when its text reads as a date).
Entries entriesOf(const Customer &customer);
// The record to send: trimmed texts, none for what is empty; `id` 0 for a new customer.
Customer build(const Entries &entries, qint64 id);
// The body of an update: Customer::toCreateJson, with the e-mail, address, tax id, price list,
// credit limit and payment term as null when unset, so the server clears what the user emptied.
QJsonObject updateBody(const Customer &customer);
// The keys an update cleared (sent as null) that the server's answer still holds.
QStringList notCleared(const Customer &sent, const Customer &answer);

// "5000.0" for 5000, "1500.5" for 1500.5: the shortest text that reads back, a whole number with ".0".
QString maxDebtText(double value);
// dd/MM/yyyy.
QString formatDate(const QDate &date);
// An ISO-8601 date, with or without a time; none for anything else.
std::optional<QDate> parseDate(const QString &text);

} // namespace customerform
