#pragma once
// Renders one goods document as an A4 delivery note in the shop's A4 look: the shop, the
// document's number, date, type, status, reference and creator, its lines with the expected and
// counted quantities and their difference, the number of lines and of pieces, and the sender's
// and receiver's signatures. Holds nothing between calls; the goods-document detail screen makes
// one and prints the bytes.
#include "models/counting/document.h"
#include "models/settings/a4_receipt_config.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QString>
#include <optional>

class DeliveryNotePdfService final
{
public:
    // `assetRoot`: the folder holding "assets/fonts/".
    explicit DeliveryNotePdfService(QString assetRoot);

    // Throws when the theme colour is not hexadecimal, the NotoSansThai face cannot be loaded or
    // a row cannot be placed.
    QCoro::Task<QByteArray> generateDeliveryNotePdf(std::optional<A4ReceiptConfig> config, Document document,
        std::optional<QString> logo, std::optional<QString> shopAddress, QString shopName,
        std::optional<QString> shopPhone, std::optional<QString> shopTaxId) const;

    // The document's number, else "DOC-" and its id.
    static QString numberText(const Document &document);
    static QColor statusColor(int status);
    // Counted minus expected; none while the line is not counted.
    static std::optional<double> difference(const DocumentItem &item);
    // Orange above zero, red below, grey at zero (to the satang) and for a line not counted.
    static QColor differenceColor(const DocumentItem &item);
    // The counted quantities, the expected one for a line without a count.
    static double totalPieces(const QList<DocumentItem> &items);

private:
    QString m_assetRoot;
};
