/*
 * Turns typed form text into amounts, notes or the message for its field, trimming outer spaces
 * first and keeping no state.
 */
#include "providers/shifts/shift_form_rules.h"

#include <cmath>

namespace shiftrules {

std::optional<double> parseAmount(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

std::optional<QString> cashCountError(const QString &text, const QString &emptyMessage)
{
    if (text.trimmed().isEmpty())
        return emptyMessage;
    const std::optional<double> amount = parseAmount(text);
    // An opening or closing count of 0 passes, as a drawer may be empty; drawerAmountError refuses
    // 0, since such a movement moves nothing.
    if (!amount || *amount < 0)
        return QStringLiteral("กรุณากรอกจำนวนเงินที่ถูกต้อง");
    return std::nullopt;
}

} // namespace

std::optional<QString> openingAmountError(const QString &text)
{
    return cashCountError(text, QStringLiteral("กรุณากรอกยอดเงินเปิดกะ"));
}

std::optional<QString> closingAmountError(const QString &text)
{
    return cashCountError(text, QStringLiteral("กรุณากรอกยอดเงินปิดกะ"));
}

std::optional<QString> drawerAmountError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอกจำนวนเงิน");
    const std::optional<double> amount = parseAmount(text);
    if (!amount || *amount <= 0)
        return QStringLiteral("กรุณากรอกจำนวนที่ถูกต้อง");
    return std::nullopt;
}

std::optional<QString> drawerReasonError(const QString &text)
{
    const QString reason = text.trimmed();
    if (reason.isEmpty())
        return QStringLiteral("กรุณาระบุเหตุผล");
    // size() counts UTF-16 units, so Thai vowel and tone marks count one each: "ซื้อ" has 4 and is
    // refused.
    if (reason.size() < 5)
        return QStringLiteral("เหตุผลต้องมีอย่างน้อย 5 ตัวอักษร");
    return std::nullopt;
}

std::optional<QString> openingNotes(const QString &text)
{
    const QString notes = text.trimmed();
    if (notes.isEmpty())
        return std::nullopt;
    return notes;
}

} // namespace shiftrules
