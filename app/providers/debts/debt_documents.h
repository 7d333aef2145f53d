#pragma once
// The documents of a debt and of a debt payment: the A4 invoice and the dot-matrix form of a debt
// record, and the A4 receipt of a payment, with the shop's details, logo and layouts from the
// shop settings and the customer settled by the debt's rule. Stateless.
#include "models/customers/customer.h"
#include "providers/shared/document_details.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <optional>

class SettingsProvider;

namespace debtdocs {

// The shop's details an A4 document prints.
struct ShopDetails
{
    QString name; // "POS System" when the setting is empty
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> taxId;
    std::optional<QString> logo;
};
ShopDetails shopDetails(const SettingsProvider &shop, const QString &apiBaseUrl);

// The debt's customer: its "customer" map when it has one (no lookup, even with values missing);
// else, with a "customer_id", the customer read from the server (none of the four when that
// fails); else none.
QCoro::Task<docdetails::CustomerDetails> customerOf(QJsonObject debt);

// The A4 invoice of the debt record.
QCoro::Task<QByteArray> invoicePdf(QJsonObject debt, QPointer<SettingsProvider> shop, QString assetRoot);
// The debt on the shop's dot-matrix form, as an invoice; no shop details.
QCoro::Task<QByteArray> dotMatrixPdf(QJsonObject debt, QPointer<SettingsProvider> shop, QString assetRoot);
// The A4 receipt of a payment record, with the customer loaded for it (none: without).
QCoro::Task<QByteArray> paymentReceiptPdf(
    QJsonObject payment, std::optional<Customer> customer, QPointer<SettingsProvider> shop, QString assetRoot);

} // namespace debtdocs
