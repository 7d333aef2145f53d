#pragma once
// The rules of the weight scale's settings page that are not layout: the port list it offers,
// the time-out field's text and its check. Used by WeightScaleConfigScreen.
#include <QString>
#include <QStringList>
#include <optional>

namespace WeightScaleForm {

// The line speeds offered, in order.
inline constexpr int kBaudRates[] = { 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 };

// The ports present, COM1 to COM20 added where missing, sorted by the number after "COM" (a name
// without one sorts as 0, keeping its place among those), and the selected port at the front
// when it is not among them.
QStringList portChoices(const QStringList &present, const QString &selected);
// The time-out as the field shows it: 0.1 stays "0.1", a whole number keeps one decimal ("1.0").
QString timeoutText(double seconds);
// The field's text as a number, or none when it is not one.
std::optional<double> parseTimeout(const QString &text);
// The field's error on saving: "กรุณาระบุ timeout" when empty, "ต้องเป็นตัวเลขมากกว่า 0" when it
// is not a number above 0; none when it can be saved.
std::optional<QString> timeoutError(const QString &text);

} // namespace WeightScaleForm
