#pragma once
// The A4 document of a quotation: the shop's document header (docdetails), the customer's details
// (from the quotation's customer object, else read by its id), and the shop's receipt document
// drawn for the quotation's sale form under the title "ใบเสนอราคา". Only a failure to read the
// shop's name fails it; every other detail that cannot be read is left out with a console line.
#include "models/quotations/quotation.h"
#include "providers/shared/document_details.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace quotationdocs {

// The customer details of the quotation: from its customer object, else read by its id.
// `loadedLine` opens the console line written when the customer is read by its id.
QCoro::Task<docdetails::CustomerDetails> customerDetails(
    Quotation quotation, QString loadedLine = QStringLiteral("Loaded customer data: name="));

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
