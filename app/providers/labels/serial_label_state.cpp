/*
 * Holds the serial label form, works out the run its texts describe, and prints that run. The
 * setters store the raw text and notify; preview, button text and range message are derived again
 * through runOf() at each call, so no stored copy can fall behind the fields. Printing passes
 * validate() first, then awaits one label job after another. m_printing blocks a second run, and
 * the loop works on local copies so that it can finish without this object.
 */
#include "providers/labels/serial_label_state.h"

#include "core/console_log.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/labels/serial_product_matches.h"
#include "services/labels/label_barcode_service.h"
#include "services/storage/storage_service.h"

#include <QCoroTimer>
#include <QJsonValue>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {
const core::Logger kLog { QStringLiteral("SerialBarcodePrintScreen") };

// Padding wider than this is not drawn (the form refuses more than 10 digits anyway).
constexpr int kWidestPadding = 64;

std::optional<qint64> serialNumberOf(const QString &text)
{
    // Empty text and numbers beyond 64 bits fail here and give none.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

quint64 SerialLabelState::Run::count() const
{
    if (end < start)
        return 0;
    // Subtracted as unsigned, because a range from a negative to a large positive number can
    // overflow qint64. For 5 to 7 the span is 2 and the count 3.
    const quint64 span = quint64(end) - quint64(start);
    // Adding 1 to the widest span would wrap round to 0 and pass for an empty run, so the count
    // stops at the maximum.
    return span == std::numeric_limits<quint64>::max() ? span : span + 1;
}

QString SerialLabelState::Run::at(quint64 i) const
{
    const qint64 number = qint64(quint64(start) + i);
    // With length 4, start 7 and i 3, the number 10 becomes "0010". A number longer than the
    // length is kept whole, and a negative length pads nothing.
    return prefix + QString::number(number).rightJustified(std::clamp(length, 0, kWidestPadding), u'0');
}

SerialLabelState::SerialLabelState(LabelPrinterProvider &printers, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_printers(printers)
    , m_matches(new SerialProductMatches(this))
{
    // The button's text and state depend on the printer settings, so the provider's changes are
    // passed on as this object's own.
    connect(&m_printers, &core::ChangeNotifier::changed, this, &core::ChangeNotifier::notifyListeners);
}

SerialLabelState::~SerialLabelState() = default;

SerialLabelState::Run SerialLabelState::runOf(
    const QString &prefix, const QString &start, const QString &end, const QString &length)
{
    Run run;
    run.prefix = prefix.trimmed();
    run.start = serialNumberOf(start).value_or(0);
    run.end = serialNumberOf(end).value_or(0);
    bool ok = false;
    const int digits = length.toInt(&ok);
    run.length = ok ? digits : 4;
    return run;
}

SerialLabelState::FieldErrors SerialLabelState::validate(
    const QString &prefix, const QString &start, const QString &end, const QString &length)
{
    FieldErrors errors;
    if (prefix.isEmpty())
        errors.prefix = QStringLiteral("กรุณาระบุ Prefix");
    else if (prefix.size() > kMaxPrefix)
        errors.prefix = QStringLiteral("ความยาวไม่เกิน 15 ตัวอักษร");
    const std::optional<qint64> first = serialNumberOf(start);
    if (start.isEmpty())
        errors.start = QStringLiteral("กรุณาระบุเลขเริ่มต้น");
    else if (!first || *first < 0)
        errors.start = QStringLiteral("กรุณาระบุตัวเลขที่ถูกต้อง");
    // The end is also compared with the start. An unreadable start counts as 0 here and has its
    // message under its own field. From 1, an end of 1000 is accepted (1,000 labels) and 1001
    // refused.
    const std::optional<qint64> last = serialNumberOf(end);
    if (end.isEmpty())
        errors.end = QStringLiteral("กรุณาระบุเลขสิ้นสุด");
    else if (!last || *last < 0)
        errors.end = QStringLiteral("กรุณาระบุตัวเลขที่ถูกต้อง");
    else if (*last < first.value_or(0))
        errors.end = QStringLiteral("ต้องมากกว่าหรือเท่ากับเลขเริ่มต้น");
    else if (runOf(prefix, start, end, length).count() > kMaxRun)
        errors.end = QStringLiteral("ไม่เกิน 1,000 label ต่อครั้ง");
    bool ok = false;
    const int digits = length.toInt(&ok);
    if (length.isEmpty())
        errors.length = QStringLiteral("กรุณาระบุความยาว");
    else if (!ok || digits < 1 || digits > 10)
        errors.length = QStringLiteral("ความยาว 1-10 หลัก");
    return errors;
}

void SerialLabelState::open()
{
    QList<Product> active;
    try {
        for (const QJsonValue &v : StorageService::loadProductsJson()) {
            Product p = Product::fromJson(v.toObject());
            if (p.isActive)
                active.append(std::move(p));
        }
    } catch (const std::exception &error) {
        // Products read before the failure are dropped, so the search offers the full active list
        // or nothing.
        active.clear();
        Q_EMIT message(QStringLiteral("โหลดข้อมูลสินค้าล้มเหลว: ") + LabelBarcodeService::failureText(error), false);
    }
    m_matches->setProducts(std::move(active));
    notifyListeners();
}

// Uses no member after the await, so this object may go away during the load; while it lives, it
// hears of new settings through the provider's change signal.
QCoro::Task<void> SerialLabelState::_loadPrinterSettings()
{
    QPointer<LabelPrinterProvider> printers(&m_printers);
    QCoro::Task<void> loading = printers->loadSettings();
    co_await std::move(loading);
}

// Changes the search alone: a product chosen earlier stays selected until it is replaced or
// cleared.
void SerialLabelState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_matches->setFilter(text);
    notifyListeners();
}

void SerialLabelState::selectProduct(const Product &product)
{
    m_selected = product;
    m_productError.clear();
    m_searchText = product.name + u' '
        + (product.barcode && !product.barcode->isEmpty() ? u'(' + *product.barcode + u')' : QString());
    // The filter is the whole composed text, such as "Rice (885)", so a product stays listed only
    // if its name or barcode contains all of that.
    m_matches->setFilter(m_searchText);
    notifyListeners();
}

void SerialLabelState::clearProduct()
{
    m_searchText.clear();
    m_matches->setFilter(QString());
    m_selected.reset();
    m_productError.clear();
    notifyListeners();
}

void SerialLabelState::setField(QString &field, const QString &text)
{
    // An unchanged text stops here, so a listener that writes the same text back starts no new
    // round of notifications.
    if (field == text)
        return;
    field = text;
    notifyListeners();
}

void SerialLabelState::setPrefix(const QString &text)
{
    setField(m_prefix, text);
}

void SerialLabelState::setStartText(const QString &text)
{
    setField(m_start, text);
}

void SerialLabelState::setEndText(const QString &text)
{
    setField(m_end, text);
}

void SerialLabelState::setLengthText(const QString &text)
{
    setField(m_length, text);
}

QStringList SerialLabelState::previewNumbers() const
{
    const Run r = run();
    QStringList shown;
    // Bounded by kPreviewCount, so a huge typed range costs five texts at most.
    for (quint64 i = 0; i < std::min<quint64>(r.count(), kPreviewCount); ++i)
        shown << r.at(i);
    return shown;
}

QString SerialLabelState::moreText() const
{
    const quint64 count = run().count();
    if (count <= quint64(kPreviewCount))
        return {};
    // For a run of 12 this says 7, as the first 5 are in the preview.
    return QStringLiteral("... และอีก ") + QString::number(count - kPreviewCount) + QStringLiteral(" serial numbers");
}

QString SerialLabelState::rangeError() const
{
    return run().count() > kMaxRun ? QStringLiteral("ไม่เกิน 1,000 label ต่อครั้ง") : QString();
}

bool SerialLabelState::hasPrinterSettings() const
{
    return m_printers.hasSettings();
}

QString SerialLabelState::printButtonText() const
{
    if (m_printing)
        return QStringLiteral("กำลังพิมพ์...");
    if (!hasPrinterSettings())
        return QStringLiteral("กรุณาตั้งค่าเครื่องพิมพ์");
    return QStringLiteral("พิมพ์ ") + QString::number(run().count()) + QStringLiteral(" label");
}

// Blank start and end both read as 0 and count as one label, so this can be true on an unfilled
// form; _printSerialBarcodes() then refuses it with the field messages.
bool SerialLabelState::canPrint() const
{
    const quint64 count = run().count();
    return !m_printing && hasPrinterSettings() && count >= 1 && count <= kMaxRun;
}

QCoro::Task<void> SerialLabelState::_printSerialBarcodes()
{
    if (m_printing)
        co_return;
    m_errors = validate(m_prefix, m_start, m_end, m_length);
    if (m_errors.any()) {
        notifyListeners();
        co_return;
    }
    if (!m_selected) {
        m_productError = QStringLiteral("กรุณาเลือกสินค้า");
        notifyListeners();
        Q_EMIT message(QStringLiteral("กรุณาเลือกสินค้า"), false);
        co_return;
    }
    if (!m_printers.hasSettings()) {
        // Validation has passed by here, so this makes listeners drop older field messages.
        notifyListeners();
        Q_EMIT message(QStringLiteral("กรุณาตั้งค่าเครื่องพิมพ์ก่อน"), false);
        co_return;
    }
    const Run r = run();
    const quint64 count = r.count();
    if (count == 0) {
        Q_EMIT message(QStringLiteral("ไม่สามารถสร้าง Serial Number ได้"), false);
        co_return;
    }
    // Set before the first await, so a second press returns at the top.
    m_printing = true;
    notifyListeners();

    // The run outlives the page: from here on only these locals are used until the end.
    QPointer<SerialLabelState> self(this);
    QPointer<LabelPrinterProvider> printers(&m_printers);
    const Product product = *m_selected;
    LabelPrinterSettings settings = *m_printers.settings();
    std::optional<QString> failure;
    for (quint64 i = 0; i < count && !failure; ++i) {
        // Settings changed during the run apply from the next label. When the provider is gone or
        // holds none, the last copy is used again.
        if (printers && printers->settings())
            settings = *printers->settings();
        try {
            QCoro::Task<void> job = LabelBarcodeService::printSerialBarcode(product, r.at(i), settings);
            co_await std::move(job);
        } catch (const std::exception &error) {
            // The first failure ends the loop without a pause; the labels after it are not sent.
            failure = LabelBarcodeService::failureText(error);
        }
        if (!failure)
            co_await QCoro::sleepFor(std::chrono::milliseconds(LabelBarcodeService::copyPauseMs()));
    }
    // Members must not be touched once this object is gone, so the outcome goes to the log alone.
    if (!self) {
        kLog.line(QStringLiteral("Serial run ended after the page closed")
            + (failure ? QStringLiteral(": ") + *failure : QString()));
        co_return;
    }
    m_printing = false;
    notifyListeners();
    if (failure) {
        kLog.failure(QStringLiteral("การพิมพ์ล้มเหลว: ") + *failure);
        Q_EMIT message(QStringLiteral("การพิมพ์ล้มเหลว: ") + *failure, false);
    } else {
        Q_EMIT message(QStringLiteral("พิมพ์บาร์โค้ดเรียบร้อย ") + QString::number(count) + QStringLiteral(" label"), true);
    }
}
