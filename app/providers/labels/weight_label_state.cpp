/*
 * Reads the scale on a timer and prints a label for the chosen product at the last good weight.
 * Each tick may start one detached reading, whose answer updates the weight or the message; the
 * preview, the weight and price texts and the print checks are derived from that weight when asked
 * for. The coroutines check a QPointer after their await, because this object may be destroyed
 * while they wait.
 */
#include "providers/labels/weight_label_state.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/products/product_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/labels/label_barcode_service.h"
#include "utils/ean13_helper.h"
#include "utils/number_format.h"

#include <QPointer>

namespace {
const core::Logger kLog { QStringLiteral("WeightBarcodePrintScreen") };
const QString kOwner = QStringLiteral("WeightBarcodePrintScreen");
} // namespace

WeightLabelState::WeightLabelState(ProductProvider &products, WeightScaleProvider &scale, SettingsProvider &settings,
    LabelPrinterProvider &printers, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_products(products)
    , m_scale(scale)
    , m_settings(settings)
    , m_printers(printers)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &WeightLabelState::tick);
    connect(&m_products, &core::ChangeNotifier::changed, this, &core::ChangeNotifier::notifyListeners);
}

WeightLabelState::~WeightLabelState() = default;

void WeightLabelState::start()
{
    // Loads only when no products are held and no load is running, and does so with the scale off
    // too.
    if (m_products.products().isEmpty() && !m_products.isLoading())
        core::runDetached(m_products.loadProducts(), kOwner);
    if (!m_scale.config().enabled) {
        m_message = kScaleOff;
        notifyListeners();
        return;
    }
    // A stop that came before start() wins: the timer stays off.
    if (!m_stopped)
        m_timer.start();
}

// Starts no further readings, but one already awaited still delivers its answer.
void WeightLabelState::_stopWeightReading()
{
    m_stopped = true;
    m_timer.stop();
}

void WeightLabelState::tick()
{
    // A tick during an unfinished reading is skipped, so a slow scale does not get overlapping
    // requests from the timer.
    if (!m_reading && !m_stopped)
        core::runDetached(_readWeight(), kOwner);
}

QCoro::Task<void> WeightLabelState::_readWeight()
{
    if (m_stopped)
        co_return;
    m_reading = true;
    notifyListeners();
    QPointer<WeightLabelState> self(this);
    std::optional<WeightResult> answer;
    try {
        QCoro::Task<WeightResult> reading = m_scale.readWeight();
        answer = co_await std::move(reading);
    } catch (const std::exception &error) {
        if (self)
            kLog.failure(QStringLiteral("Weight reading failed: ") + LabelBarcodeService::failureText(error));
    }
    if (!self)
        co_return;
    m_reading = false;
    // No answer means the reading threw: the cause is in the log and the page gets a fixed text. A
    // failed reading leaves m_weight as it was.
    if (!answer)
        m_message = QStringLiteral("เกิดข้อผิดพลาดในการอ่านน้ำหนัก");
    else if (answer->success) {
        m_weight = answer->weight;
        // This also clears a refusal that _showError() left here; its signal has already gone out.
        m_message.reset();
    } else
        m_message = answer->error.value_or(QStringLiteral("เกิดข้อผิดพลาดในการอ่านน้ำหนัก"));
    notifyListeners();
}

bool WeightLabelState::isLoadingProducts() const
{
    return m_products.isLoading();
}

QList<Product> WeightLabelState::weighedProducts() const
{
    QList<Product> weighed;
    for (const Product &p : m_products.products())
        if (p.isWeight)
            weighed.append(p);
    return weighed;
}

void WeightLabelState::_selectProduct(const Product &product)
{
    m_selected = product;
    m_message.reset();
    notifyListeners();
}

QString WeightLabelState::prefix() const
{
    // Read at each call, so a changed setting applies to the next preview and print.
    const std::optional<QString> value = m_settings.getSettingValue(QStringLiteral("scale_prefix"));
    return value && !value->isEmpty() ? *value : QStringLiteral("21");
}

WeightLabelState::Preview WeightLabelState::previewBarcode() const
{
    if (!m_selected)
        return {};
    const QString barcode
        = m_selected->barcode && !m_selected->barcode->isEmpty() ? *m_selected->barcode : QStringLiteral("00000");
    try {
        return { EAN13Helper::generateWeightBarcode(barcode, prefix(), m_weight), false };
    } catch (const std::exception &error) {
        // A barcode that cannot be built becomes the preview's text, flagged as an error.
        return { LabelBarcodeService::failureText(error), true };
    }
}

QString WeightLabelState::weightText() const
{
    return numfmt::formatFixed(LabelBarcodeService::labelWeightKg(m_weight), 3);
}

QString WeightLabelState::priceText() const
{
    const double price = m_selected ? m_selected->price : 0.0;
    // With 1.25 from labelWeightKg() and a price of 40 this gives "50.00"; without a product the
    // price counts as 0.
    return numfmt::formatFixed(LabelBarcodeService::labelWeightKg(m_weight) * price, 2);
}

QString WeightLabelState::weightRefusal() const
{
    // A weight of zero gives no text here; canPrint() and _printBarcode() test for it themselves.
    return m_weight > 0 ? LabelBarcodeService::weightRefusal(m_weight) : QString();
}

bool WeightLabelState::canPrint() const
{
    // Product and printer are not looked at here: _printBarcode() refuses a missing one with a
    // message.
    return m_weight > 0 && !m_printing && weightRefusal().isEmpty();
}

void WeightLabelState::_showError(const QString &text)
{
    m_message = text;
    notifyListeners();
    Q_EMIT message(text, false);
}

QCoro::Task<void> WeightLabelState::_printBarcode()
{
    if (m_printing)
        co_return;
    if (!m_selected) {
        _showError(QStringLiteral("กรุณาเลือกสินค้าก่อนพิมพ์"));
        co_return;
    }
    // Written as a negation so that a NaN weight is refused too; a test for zero or less would let
    // it pass.
    if (!(m_weight > 0)) {
        _showError(QStringLiteral("น้ำหนักต้องมากกว่า 0"));
        co_return;
    }
    if (const QString refusal = weightRefusal(); !refusal.isEmpty()) {
        _showError(refusal);
        co_return;
    }
    if (!m_printers.hasSettings()) {
        _showError(QStringLiteral("กรุณาตั้งค่าเครื่องพิมพ์ก่อนใช้งาน"));
        co_return;
    }
    // Set after the refusals, so an early exit has nothing to reset, and before the await, so a
    // second press returns at the top.
    m_printing = true;
    notifyListeners();
    QPointer<WeightLabelState> self(this);
    std::optional<QString> failure;
    try {
        QCoro::Task<void> job
            = LabelBarcodeService::printWeightBarcode(*m_selected, prefix(), *m_printers.settings(), m_weight);
        co_await std::move(job);
    } catch (const std::exception &error) {
        failure = LabelBarcodeService::failureText(error);
    }
    if (!self)
        co_return;
    m_printing = false;
    // _showError() notifies by itself, so just the success branch needs its own notification.
    if (failure)
        _showError(QStringLiteral("การพิมพ์ล้มเหลว: ") + *failure);
    else {
        notifyListeners();
        Q_EMIT message(QStringLiteral("พิมพ์บาร์โค้ดสำเร็จ"), true);
    }
}
