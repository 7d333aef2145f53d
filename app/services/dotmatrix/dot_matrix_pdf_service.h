#pragma once
// Prints a sale onto the shop's pre-printed dot-matrix form as PDF pages, the fields where the
// shop's DotMatrixConfig puts them, in the bundled Thai face. Holds nothing between calls: each
// call loads its font and the device's product list (for the barcode column) anew. The sale and
// quotation detail screens each make one and hand the bytes to the print dialog.
#include "models/dotmatrix/dot_matrix_config.h"
#include "models/sales/sale.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

// The named arguments of DotMatrixPdfService::generateDotMatrixPdf.
struct DotMatrixPdfOptions final
{
    bool isInvoice = false; // the due date instead of the payment methods
};

class DotMatrixPdfService final
{
public:
    // `assetRoot`: the folder holding "assets/fonts/".
    explicit DotMatrixPdfService(QString assetRoot);

    // One page per run of the layout's rows; none for a sale without items. Throws when the face
    // "assets/fonts/NotoSansThai-Regular.ttf" cannot be loaded or the grand total is to be
    // written in words and is negative or not finite.
    QCoro::Task<QByteArray> generateDotMatrixPdf(std::optional<DotMatrixConfig> config,
        std::optional<QString> customerAddress, std::optional<QString> customerName,
        std::optional<QString> customerPhone, std::optional<QString> customerTaxId, double vatRate, Sale sale,
        DotMatrixPdfOptions options = {}) const;

private:
    QString m_assetRoot;
};
