#pragma once
// The state of the weight label page: the weighable products of the product holder, the chosen
// one, the weight read from the scale once a second (one reading at a time; a failed reading
// keeps the last good weight), the message of the red card, and the print of one label job per
// press with the weight barcode the preview shows. The weight shown and printed is the weight the
// barcode carries (whole grams); more than 99.999 kg is refused. A print goes on to its end when
// the page closes; only its outcome is dropped. Owned by WeightBarcodePrintScreen.
#include "core/change_notifier.h"
#include "core/test_access.h"
#include "models/products/product.h"

#include <QCoroTask>
#include <QTimer>
#include <optional>

class LabelPrinterProvider;
class ProductProvider;
class SettingsProvider;
class WeightScaleProvider;

class WeightLabelState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeightLabelState)

public:
    static constexpr int kTickMs = 1000;
    static inline const QString kScaleOff = QStringLiteral("เครื่องชั่งยังไม่ได้เปิดใช้งาน กรุณาตั้งค่าที่เมนู Settings");

    WeightLabelState(ProductProvider &products, WeightScaleProvider &scale, SettingsProvider &settings,
        LabelPrinterProvider &printers, QObject *parent = nullptr);
    ~WeightLabelState() override;

    // After the page's first frame: the products when none are held, then the polling (or the
    // scale message).
    void start();
    void _stopWeightReading();

    bool isLoadingProducts() const;
    // The products sold by weight, in the holder's order.
    QList<Product> weighedProducts() const;
    void _selectProduct(const Product &product);
    const std::optional<Product> &selected() const { return m_selected; }

    double weight() const { return m_weight; }
    bool isReading() const { return m_reading; }
    bool isPrinting() const { return m_printing; }
    bool isPolling() const { return m_timer.isActive(); }
    const std::optional<QString> &messageText() const { return m_message; }

    // "scale_prefix", or "21" without a value.
    QString prefix() const;
    // The barcode the label will carry, or the failure's text (a prefix with a letter).
    struct Preview
    {
        QString text;
        bool failed = false;
    };
    Preview previewBarcode() const;
    // "1.250": the weight the barcode carries.
    QString weightText() const;
    // "60.00": that weight times the product's price.
    QString priceText() const;
    // Why the weight cannot be printed (above 99.999 kg), or empty.
    QString weightRefusal() const;
    bool canPrint() const;

    QCoro::Task<void> _printBarcode();

Q_SIGNALS:
    // A snack bar: green for 2 s when `success`, red for 3 s otherwise.
    void message(const QString &text, bool success);

private:
    friend struct testseam::Access<WeightLabelState>;

    QCoro::Task<void> _readWeight();

    void tick();
    void _showError(const QString &text);

    ProductProvider &m_products;
    WeightScaleProvider &m_scale;
    SettingsProvider &m_settings;
    LabelPrinterProvider &m_printers;
    QTimer m_timer;
    std::optional<Product> m_selected;
    double m_weight = 0;
    bool m_reading = false;
    bool m_printing = false;
    bool m_stopped = false;
    std::optional<QString> m_message;
};
