#pragma once
// The K SHOP merchant-app payment payload, and the field writer and CRC that every payload of the
// program uses (EMV merchant-presented layout: two-digit tag, two-digit length, value; closed by
// "6304" and a CRC-16/CCITT-FALSE). Pure functions: no state, no settings, no I/O.
#include "config/kshop_fixed_fields.h"
#include "core/test_access.h"

#include <QString>

class KShopQRGenerator final
{
public:
    KShopQRGenerator() = delete;

    // Fields 00, 01 ("11"), 02, 04, 15, 30, 31, 51, 52, 53, 54, 58, 59, 60, 62 and 63 in this
    // order; the fixed fields come from `fixed` (the caller checks they are complete).
    static QString generatePayload(const QString &billerId, const QString &merchantName, const QString &reference2,
        const QString &shopId, double amount, const KShopFixedFields &fixed);

    // Tag, the value's length in characters as two digits, and the value.
    static QString _tlv(const QString &tag, const QString &value);

    // The amount with exactly two decimals, a point and no grouping (150 -> "150.00").
    static QString amountText(double amount);
    // `body` followed by "6304" and the CRC of both.
    static QString withCrc(const QString &body);

private:
    friend struct testseam::Access<KShopQRGenerator>;

    // CRC-16/CCITT-FALSE over the low 8 bits of each character: four upper-case hex digits.
    static QString _calculateCRC16(const QString &text);
};
