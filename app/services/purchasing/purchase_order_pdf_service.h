#pragma once
// Renders one purchase order as an A4 PDF in the shop's A4 look: the shop, the order's number,
// date, status and date of receipt, the supplier, the ordered lines with quantity, unit cost and
// line total, the subtotal, the VAT, the total in figures and in Thai words, the notes and the
// buyer's and supplier's signatures. Holds nothing between calls; the purchase-order detail
// screen makes one and prints the bytes.
#include "core/test_access.h"
#include "models/purchasing/purchase_order.h"
#include "models/settings/a4_receipt_config.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QString>
#include <optional>

class PurchaseOrderPdfService final
{
public:
    // `assetRoot`: the folder holding "assets/fonts/".
    explicit PurchaseOrderPdfService(QString assetRoot);

    // Throws when the total is negative (it has no Thai words), the theme colour is not
    // hexadecimal, the NotoSansThai face cannot be loaded or a row cannot be placed.
    QCoro::Task<QByteArray> generatePurchaseOrderPdf(std::optional<A4ReceiptConfig> config, std::optional<QString> logo,
        PurchaseOrder order, std::optional<QString> shopAddress, QString shopName, double vatRate,
        std::optional<QString> shopPhone, std::optional<QString> shopTaxId, std::optional<QString> supplierAddress,
        std::optional<QString> supplierName, std::optional<QString> supplierPhone) const;

    // The status as printed: the Thai name of the four known ones (compared in lower case), any
    // other as the order carries it.
    static QString statusText(const QString &status);
    // Weighed: three decimals and " kg"; else the whole number (halves away from zero); no
    // grouping.
    static QString quantityText(const PurchaseOrderItem &item);
    // "ภาษีมูลค่าเพิ่ม 7%:" for the rate rounded to a whole number.
    static QString vatLabel(double vatRate);
    // The product cell: the name, or "สินค้า ID:" and the product id when the line has none.
    static QString productText(const PurchaseOrderItem &item);

private:
    friend struct testseam::Access<PurchaseOrderPdfService>;

    static QColor _getStatusColor(const QString &status);
    // The total in Thai words; throws std::runtime_error for a negative or non-finite amount.
    static QString _numberToThaiText(double amount);

    QString m_assetRoot;
};
