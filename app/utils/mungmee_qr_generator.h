#pragma once
// The Mungmee merchant-app payment payload, which carries no amount. Pure.
#include <QString>
#include <optional>

class MungmeeQRGenerator final
{
public:
    MungmeeQRGenerator() = delete;

    // Fields 00, 01 ("11"), 30, 53, 58, 62 (sub-field 07: the bill number, else reference 2) and 63.
    static QString generatePayload(const std::optional<QString> &billNumber, const QString &merchantId,
        const QString &reference1, const QString &reference2);
};
