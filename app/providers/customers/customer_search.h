#pragma once
// The customers a name search offers in the customer pickers of the counter's dialogs: all loaded
// customers for an empty text, else those whose lower-cased name contains the lower-cased text
// (not trimmed), in their loaded order; a selected customer the result lacks comes first, so the
// picker always holds and shows it.
#include "models/customers/customer.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace customersearch {

QList<Customer> offered(
    const QList<Customer> &loaded, const std::optional<Customer> &selected, const QString &searchText);

// The first twenty customers the server finds for the text; none on a failure, which reaches the
// console under `owner`'s name.
QCoro::Task<std::optional<QList<Customer>>> serverSearch(QString text, QString owner);

} // namespace customersearch
