#pragma once
// The Mae Manee (SCB) merchant-app payment payload. Pure: the shop's own ids come in as
// arguments; no biller, shop or reference of any other merchant is held by the program.
#include <QString>

class MaeMaNeeQRGenerator final
{
public:
    MaeMaNeeQRGenerator() = delete;

    // Fields 00, 01 ("12"), 30 (bill payment with "SCB"), 58, 54, 53, 62 (sub-field 07: the
    // reference padded with "0" to 16) and 63, in this order.
    static QString generatePayload(
        const QString &billerId, const QString &reference, const QString &shopId, double amount);
};
