#pragma once
// The A4 document of a quotation: the shop's details, logo and A4 layout read from the shop
// settings, the customer's details (from the quotation's customer object, else read by its id),
// and the shop's receipt document drawn for the quotation's sale form under the title
// "ใบเสนอราคา". Only a failure to read the shop's name fails it; every other detail that cannot
// be read is left out with a console line.
#include "models/quotations/quotation.h"
#include "models/settings/a4_receipt_config.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace quotationdocs {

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
// `loadedLine` opens the console line written when the customer is read by its id.
QCoro::Task<CustomerDetails> customerDetails(
    Quotation quotation, QString loadedLine = QStringLiteral("Loaded customer data: name="));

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

QCoro::Task<QByteArray> a4Pdf(Quotation quotation, double vatRate, QString assetRoot);

// "quotation_" + the number made safe + ".pdf".
QString a4FileName(const Quotation &quotation);

// The quotation on the shop's dot-matrix form: the layout of the shop setting "dotmatrix_config"
// (the default one when it is empty or cannot be read), the customer's details as for the A4
// document and no shop details.
QCoro::Task<QByteArray> dotMatrixPdf(Quotation quotation, double vatRate, QString assetRoot);
// "quotation_dotmatrix_" + the number made safe + ".pdf".
QString dotMatrixFileName(const Quotation &quotation);

} // namespace quotationdocs
