/*
 * Checks the printer page's fields and converts between them and the stored settings record. The
 * error functions and the conversions share the same two number parsers, but record() does no
 * checking itself, so a save has to run the checks first. Sizes stay text throughout and are
 * parsed only to be judged.
 */
#include "providers/labels/label_printer_form.h"

#include <cmath>

namespace {

std::optional<double> decimalOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> wholeOf(const QString &text)
{
    bool ok = false;
    // Fails on a fraction such as "2.0" and on a value beyond int, not only on letters.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> sizeError(const QString &text, const QString &emptyMessage)
{
    // Tested before trimming, so blanks alone pass this line and are refused as an invalid number
    // below.
    if (text.isEmpty())
        return emptyMessage;
    const std::optional<double> value = decimalOf(text);
    if (!value || *value <= 0)
        return QStringLiteral("กรุณากรอกตัวเลขที่ถูกต้อง");
    return std::nullopt;
}

} // namespace

namespace LabelPrinterForm {

std::optional<QString> printerError(const std::optional<QString> &selected)
{
    if (!selected || selected->isEmpty())
        return kChoosePrinter;
    return std::nullopt;
}

std::optional<QString> widthError(const QString &text)
{
    return sizeError(text, QStringLiteral("กรุณากรอกความกว้าง"));
}

std::optional<QString> heightError(const QString &text)
{
    return sizeError(text, QStringLiteral("กรุณากรอกความสูง"));
}

std::optional<QString> columnsError(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("กรุณากรอกจำนวนคอลัมน์");
    const std::optional<int> columns = wholeOf(text);
    // Not a number and out of range share one message: "0", "4" and "two" are all refused here.
    if (!columns || *columns < 1 || *columns > 3)
        return QStringLiteral("กรุณากรอกตัวเลข 1-3 เท่านั้น");
    return std::nullopt;
}

int columnsOf(const QString &text)
{
    // Only unparsable text falls back: "abc" gives 1, but "7" stays 7.
    return wholeOf(text).value_or(1);
}

LabelPrinterSettings record(const Fields &fields)
{
    LabelPrinterSettings settings;
    settings.printerName = fields.printer.value_or(QString());
    settings.labelWidth = fields.width;
    settings.labelHeight = fields.height;
    settings.mode = fields.mode;
    const QString address = fields.address.trimmed();
    // An address of blanks leaves the field as the new record had it, so no empty string is stored
    // as an address.
    if (!address.isEmpty())
        settings.printerAddress = address;
    // Handed over as the optional it is, whereas the printer name above turns a missing selection
    // into an empty string.
    settings.connectionType = fields.printer;
    settings.columns = columnsOf(fields.columns);
    return settings;
}

Fields fieldsOf(const LabelPrinterSettings &settings, const QString &validPrinter)
{
    Fields fields;
    // Set even when the name is empty, which printerError() treats the same as no selection.
    fields.printer = validPrinter;
    fields.width = settings.labelWidth;
    fields.height = settings.labelHeight;
    fields.mode = settings.mode;
    fields.address = settings.printerAddress.value_or(QString());
    fields.columns = QString::number(settings.columns);
    return fields;
}

} // namespace LabelPrinterForm
