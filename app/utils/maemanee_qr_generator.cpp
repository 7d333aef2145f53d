/*
 * Joins the payload from fields written by the K SHOP helpers, which also append the checksum
 * last.
 */
#include "utils/maemanee_qr_generator.h"

#include "utils/kshop_qr_generator.h"

QString MaeMaNeeQRGenerator::generatePayload(
    const QString &billerId, const QString &reference, const QString &shopId, double amount)
{
    using G = KShopQRGenerator;
    // Padding only lengthens: "123" gets thirteen zeros in front, while a reference over 16
    // characters stays whole.
    const QString padded = reference.rightJustified(16, QLatin1Char('0'));
    // The two literals are finished fields with their lengths counted by hand; changing a value
    // means changing its length too.
    const QString billPayment = QStringLiteral("0016A000000677010112") + G::_tlv(QStringLiteral("01"), billerId)
        + G::_tlv(QStringLiteral("02"), shopId) + QStringLiteral("0303SCB");
    const QString body = G::_tlv(QStringLiteral("00"), QStringLiteral("01"))
        + G::_tlv(QStringLiteral("01"), QStringLiteral("12")) + G::_tlv(QStringLiteral("30"), billPayment)
        + G::_tlv(QStringLiteral("58"), QStringLiteral("TH")) + G::_tlv(QStringLiteral("54"), G::amountText(amount))
        + G::_tlv(QStringLiteral("53"), QStringLiteral("764"))
        + G::_tlv(QStringLiteral("62"), G::_tlv(QStringLiteral("07"), padded));
    return G::withCrc(body);
}
