#pragma once
// The Thai QR Payment payload of a PromptPay credit transfer, for a mobile number (10 digits) or
// a citizen or tax id (13 digits) and an amount. Pure.
#include <QString>

class PromptPayPayload final
{
public:
    PromptPayPayload() = delete;

    // Fields 00, 01 ("11"), 29 (A000000677010111 with sub-field 01 "0066" + the number without its
    // leading 0, or sub-field 02 the 13-digit id), 54 (only for an amount above zero), 58, 53 and
    // 63. Empty for an id of any other length.
    static QString generate(const QString &promptPayId, double amount);
};
