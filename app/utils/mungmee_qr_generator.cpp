/*
 * Nests the bill fields inside field 30, joins the outer fields in their fixed order and lets the
 * shared K SHOP helper close the text with its checksum.
 */
#include "utils/mungmee_qr_generator.h"

#include "utils/kshop_qr_generator.h"

QString MungmeeQRGenerator::generatePayload(const std::optional<QString> &billNumber, const QString &merchantId,
    const QString &reference1, const QString &reference2)
{
    using G = KShopQRGenerator;
    const QString billPayment = G::_tlv(QStringLiteral("00"), QStringLiteral("A000000677010112"))
        + G::_tlv(QStringLiteral("01"), merchantId) + G::_tlv(QStringLiteral("02"), reference1)
        + G::_tlv(QStringLiteral("03"), reference2);
    // Only an absent bill number falls back to reference2; a present but empty one is written as
    // it is, making field 62 "62040700".
    const QString body = G::_tlv(QStringLiteral("00"), QStringLiteral("01"))
        + G::_tlv(QStringLiteral("01"), QStringLiteral("11")) + G::_tlv(QStringLiteral("30"), billPayment)
        + G::_tlv(QStringLiteral("53"), QStringLiteral("764")) + G::_tlv(QStringLiteral("58"), QStringLiteral("TH"))
        + G::_tlv(QStringLiteral("62"), G::_tlv(QStringLiteral("07"), billNumber.value_or(reference2)));
    return G::withCrc(body);
}
