#pragma once
// The rules of the label printer settings page that are not layout: the checks its save runs on
// the fields and the record the page builds from them for a test print or a save. Used by
// LabelPrinterSettingsScreen.
#include "models/labels/label_printer_settings.h"

#include <QString>
#include <optional>

namespace LabelPrinterForm {

inline const QString kChoosePrinter = QStringLiteral("กรุณาเลือกเครื่องพิมพ์");

// The drop-down's message when no printer is selected (none or an empty name).
std::optional<QString> printerError(const std::optional<QString> &selected);
// The width's message: "กรุณากรอกความกว้าง" when it holds no characters at all, "กรุณากรอกตัวเลขที่ถูกต้อง"
// when it is not a decimal number above zero (blanks around the number allowed, blanks alone not).
std::optional<QString> widthError(const QString &text);
// The same for the height, with "กรุณากรอกความสูง" when empty.
std::optional<QString> heightError(const QString &text);
// The columns' message: "กรุณากรอกจำนวนคอลัมน์" when empty, "กรุณากรอกตัวเลข 1-3 เท่านั้น" unless it is a
// whole number from 1 to 3.
std::optional<QString> columnsError(const QString &text);

// The columns text as the record takes it: a whole number (blanks around it and a sign allowed),
// or 1 when it is not one. Not range-checked: the test print takes what is typed.
int columnsOf(const QString &text);

// What the page's fields hold.
struct Fields
{
    std::optional<QString> printer; // none until the settings are loaded
    QString width;
    QString height;
    QString address; // not shown: carried over from the stored record
    QString columns;
    PrintMode mode = PrintMode::windows;
};

// The record of the fields: the sizes as typed, the address trimmed (none when that leaves
// nothing), the selected printer also as the connection type, the columns by columnsOf().
LabelPrinterSettings record(const Fields &fields);
// The fields of a loaded record, its printer replaced by `validPrinter` (the holder's choice of a
// listed printer).
Fields fieldsOf(const LabelPrinterSettings &settings, const QString &validPrinter);

} // namespace LabelPrinterForm
