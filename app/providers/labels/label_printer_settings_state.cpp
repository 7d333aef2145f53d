/*
 * Turns the texts typed on the label printer page into a LabelPrinterSettings record and back, and
 * passes the page's requests to the provider. load() brings a held record to the fields through
 * fieldsOf(); testPrint() and save() go the other way through record(). save() itself runs just
 * the printer check, so the width, height and column checks are the caller's to run first. Methods
 * that use this object after an await check a guard, because it may be destroyed meanwhile.
 */
#include "providers/labels/label_printer_settings_state.h"

#include "core/coro.h"
#include "providers/labels/label_print_jobs.h"
#include "providers/labels/label_printer_provider.h"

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
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> sizeError(const QString &text, const QString &emptyMessage)
{
    if (text.isEmpty())
        return emptyMessage;
    const std::optional<double> value = decimalOf(text);
    if (!value || *value <= 0)
        return QStringLiteral("กรุณากรอกตัวเลขที่ถูกต้อง");
    return std::nullopt;
}

} // namespace

LabelPrinterSettingsState::LabelPrinterSettingsState(LabelPrinterProvider &printers, QObject *parent)
    : QObject(parent)
    , m_printers(printers)
{
}

std::optional<QString> LabelPrinterSettingsState::printerError(const std::optional<QString> &selected)
{
    // An empty name counts as no choice: getValidPrinterName() gives one when no printer is
    // listed.
    if (!selected || selected->isEmpty())
        return kChoosePrinter;
    return std::nullopt;
}

std::optional<QString> LabelPrinterSettingsState::widthError(const QString &text)
{
    return sizeError(text, QStringLiteral("กรุณากรอกความกว้าง"));
}

std::optional<QString> LabelPrinterSettingsState::heightError(const QString &text)
{
    return sizeError(text, QStringLiteral("กรุณากรอกความสูง"));
}

std::optional<QString> LabelPrinterSettingsState::columnsError(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("กรุณากรอกจำนวนคอลัมน์");
    const std::optional<int> columns = wholeOf(text);
    // An unreadable text such as "2.5" gets the same message as 0 or 4, which are out of range.
    if (!columns || *columns < 1 || *columns > 3)
        return QStringLiteral("กรุณากรอกตัวเลข 1-3 เท่านั้น");
    return std::nullopt;
}

int LabelPrinterSettingsState::columnsOf(const QString &text)
{
    return wholeOf(text).value_or(1);
}

LabelPrinterSettings LabelPrinterSettingsState::record(const Fields &fields)
{
    LabelPrinterSettings settings;
    settings.printerName = fields.printer.value_or(QString());
    settings.labelWidth = fields.width;
    settings.labelHeight = fields.height;
    settings.mode = fields.mode;
    const QString address = fields.address.trimmed();
    // A blank address leaves printerAddress unset instead of storing an empty text.
    if (!address.isEmpty())
        settings.printerAddress = address;
    // No selection stays none here, while printerName above becomes an empty name.
    settings.connectionType = fields.printer;
    settings.columns = columnsOf(fields.columns);
    return settings;
}

// The reverse of record(), except that the connection type is not read back: record() takes it
// from the printer again.
LabelPrinterSettingsState::Fields LabelPrinterSettingsState::fieldsOf(
    const LabelPrinterSettings &settings, const QString &validPrinter)
{
    Fields fields;
    fields.printer = validPrinter;
    fields.width = settings.labelWidth;
    fields.height = settings.labelHeight;
    fields.mode = settings.mode;
    fields.address = settings.printerAddress.value_or(QString());
    fields.columns = QString::number(settings.columns);
    return fields;
}

QCoro::Task<std::optional<LabelPrinterSettingsState::Fields>> LabelPrinterSettingsState::load()
{
    auto alive = core::aliveGuard(this);
    co_await m_printers.loadSettings();
    if (!alive)
        co_return std::nullopt;
    const std::optional<LabelPrinterSettings> settings = m_printers.settings();
    if (!settings)
        co_return std::nullopt;
    co_return fieldsOf(*settings, m_printers.getValidPrinterName(settings->printerName));
}

QCoro::Task<std::optional<QString>> LabelPrinterSettingsState::refreshPrinters()
{
    auto alive = core::aliveGuard(this);
    co_await m_printers.refreshPrinters();
    if (!alive)
        co_return std::nullopt;
    const QStringList printers = m_printers.availablePrinters();
    // constFirst() below needs a list that is not empty.
    if (printers.isEmpty())
        co_return std::nullopt;
    co_return printers.constFirst();
}

QCoro::Task<Outcome> LabelPrinterSettingsState::testPrint(Fields fields)
{
    // Must come before testPrint(), which prints the settings the provider holds. The record stays
    // held afterwards, after a failed print too.
    m_printers.updateSettings(record(fields));
    try {
        // The provider reports a failed print by throwing; here it becomes an Outcome. Nothing of
        // this object is used after the await, so no guard is needed.
        co_await m_printers.testPrint();
    } catch (const std::exception &failure) {
        co_return Outcome { false, QStringLiteral("การพิมพ์ทดสอบล้มเหลว: ") + labelprint::failureText(failure) };
    }
    co_return Outcome { true, QStringLiteral("ส่งคำสั่งพิมพ์ทดสอบแล้ว") };
}

QCoro::Task<Outcome> LabelPrinterSettingsState::save(Fields fields)
{
    if (printerError(fields.printer))
        co_return Outcome { false, kChoosePrinter };
    auto alive = core::aliveGuard(this);
    // Named before the await: GCC 12 may destroy a temporary argument made inside a co_await twice.
    const LabelPrinterSettings settings = record(fields);
    const bool saved = co_await m_printers.saveSettings(settings);
    // With this object destroyed, m_printers could no longer be reached below; the save itself has
    // already ended.
    if (!alive)
        co_return Outcome {};
    if (saved)
        co_return Outcome { true, QStringLiteral("บันทึกการตั้งค่าสำเร็จ") };
    // The provider's own reason comes first; the fixed text is used when it left none.
    co_return Outcome { false, m_printers.error().value_or(QStringLiteral("บันทึกการตั้งค่าล้มเหลว")) };
}
