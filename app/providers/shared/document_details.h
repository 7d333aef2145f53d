#pragma once
// The parties a printed document names: the shop's details, logo and A4 layout read from the shop
// settings, and the customer's details, as every area's documents (quotations, debts, purchase
// orders, delivery notes) print them. Only a failure to read the shop's name fails the header;
// every other detail that cannot be read is left out with a console line.
#include "models/settings/a4_receipt_config.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace docdetails {

// The logo setting's value as an address, as SaleReprint::a4LogoUrl makes it: http(s) as it is;
// otherwise on the server's root, the REST base without its trailing "/api" ("/x.png" appended,
// "x.png" after a "/"). None for an empty value.
std::optional<QString> logoAddress(const QString &value, const QString &restBase);

// The customer details a document prints.
struct CustomerDetails
{
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> taxId;
};

// The shop's part of an A4 document, read from the shop settings: its name (a failure to read it
// throws), address, phone, tax id and logo address (each left out, with a console line of
// `owner`, when empty or unreadable) and the A4 layout (the default one when empty or unreadable).
struct ShopDocumentHeader
{
    QString shopName; // `emptyName` when the setting is empty
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> taxId;
    std::optional<QString> logo;
    A4ReceiptConfig layout;
};
QCoro::Task<ShopDocumentHeader> shopDocumentHeader(QString owner, QString emptyName = QStringLiteral("POS System"));

} // namespace docdetails
