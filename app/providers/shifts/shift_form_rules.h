#pragma once
// The checks of the amounts and reasons typed on the shift screens: the opening and closing cash,
// and a drawer movement. Each gives the message to show under its field, or none for a value it
// accepts. Amounts are decimal numbers with a point and no thousands separators.
#include <QString>
#include <optional>

namespace shiftrules {

// The text as a decimal number; none when it is not one.
std::optional<double> parseAmount(const QString &text);

// Opening cash: empty -> "กรุณากรอกยอดเงินเปิดกะ"; not a number or negative ->
// "กรุณากรอกจำนวนเงินที่ถูกต้อง"; 0 or more accepted.
std::optional<QString> openingAmountError(const QString &text);
// Counted cash at closing: the same, with "กรุณากรอกยอดเงินปิดกะ" when empty.
std::optional<QString> closingAmountError(const QString &text);
// A drawer movement: empty -> "กรุณากรอกจำนวนเงิน"; not a number, 0 or less -> "กรุณากรอกจำนวนที่ถูกต้อง".
std::optional<QString> drawerAmountError(const QString &text);
// Its reason, trimmed: empty -> "กรุณาระบุเหตุผล"; under 5 characters -> "เหตุผลต้องมีอย่างน้อย 5 ตัวอักษร".
std::optional<QString> drawerReasonError(const QString &text);

// Notes typed at opening: trimmed, none when nothing is left.
std::optional<QString> openingNotes(const QString &text);

} // namespace shiftrules
