/*
 * Builds payment text as nested fields of tag, length and value. Inner fields are written first,
 * their joined text becomes the value of an outer field, and the checksum comes last because it
 * covers everything before it. The functions depend only on their arguments, so that nesting is
 * the one order to keep.
 */
#include "utils/kshop_qr_generator.h"

#include "utils/number_format.h"

QString KShopQRGenerator::_tlv(const QString &tag, const QString &value)
{
    // The width pads but never cuts, so a value must stay under 100 characters to keep a two-digit
    // length. Tag "58" with "TH" gives "5802TH"; an empty value gives length "00".
    return tag + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) + value;
}

QString KShopQRGenerator::_calculateCRC16(const QString &text)
{
    quint16 crc = 0xFFFF;
    for (const QChar c : text) {
        crc ^= quint16((c.unicode() & 0xFF) << 8);
        // The shift is done in int, so the cast drops the bit pushed past the sixteenth.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    // Leading zeros are kept: 0xA3 becomes "00A3".
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

QString KShopQRGenerator::amountText(double amount)
{
    return numfmt::formatFixed(amount, 2);
}

QString KShopQRGenerator::withCrc(const QString &body)
{
    // The checksum field's own tag and length are part of the checked text, so they go on before
    // the calculation.
    const QString head = body + QStringLiteral("6304");
    return head + _calculateCRC16(head);
}

QString KShopQRGenerator::generatePayload(const QString &billerId, const QString &merchantName,
    const QString &reference2, const QString &shopId, double amount, const KShopFixedFields &fixed)
{
    const QString billPayment = _tlv(QStringLiteral("00"), QStringLiteral("A000000677010112"))
        + _tlv(QStringLiteral("01"), billerId) + _tlv(QStringLiteral("02"), shopId)
        + _tlv(QStringLiteral("03"), reference2);
    const QString merchantApp = _tlv(QStringLiteral("00"), QStringLiteral("A000000677010113"))
        + _tlv(QStringLiteral("01"), QStringLiteral("004")) + _tlv(QStringLiteral("02"), shopId)
        + _tlv(QStringLiteral("04"), reference2);
    const QString body = _tlv(QStringLiteral("00"), QStringLiteral("01"))
        + _tlv(QStringLiteral("01"), QStringLiteral("11")) + _tlv(QStringLiteral("02"), fixed.field02)
        + _tlv(QStringLiteral("04"), fixed.field04) + _tlv(QStringLiteral("15"), fixed.field15)
        + _tlv(QStringLiteral("30"), billPayment) + _tlv(QStringLiteral("31"), merchantApp)
        + _tlv(QStringLiteral("51"), fixed.field51) + _tlv(QStringLiteral("52"), fixed.field52)
        + _tlv(QStringLiteral("53"), QStringLiteral("764")) + _tlv(QStringLiteral("54"), amountText(amount))
        + _tlv(QStringLiteral("58"), QStringLiteral("TH")) + _tlv(QStringLiteral("59"), merchantName)
        + _tlv(QStringLiteral("60"), fixed.field60) + _tlv(QStringLiteral("62"), fixed.field62);
    return withCrc(body);
}
