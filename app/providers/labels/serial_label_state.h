#pragma once
// The state of the serial-number label page: the chosen product (searched among the active
// products stored on the device), the prefix, first and last running number and digit length as
// typed, the run they describe, the refusals of the form and the print run, one label job per
// serial number, 100 ms apart. A run goes on to its end when the page closes; only its outcome is
// dropped. Runs are counted, never built, to draw the page: at most 1,000 labels go in one run.
// Owned by SerialBarcodePrintScreen, which only draws it.
#include "core/change_notifier.h"
#include "models/products/product.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class LabelPrinterProvider;
class SerialProductMatches;

class SerialLabelState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SerialLabelState)

public:
    static constexpr quint64 kMaxRun = 1000;
    static constexpr int kPreviewCount = 5;
    static constexpr qsizetype kMaxPrefix = 15;

    // The messages under the four fields after a press of Print; empty: accepted.
    struct FieldErrors
    {
        QString prefix, start, end, length;
        bool any() const { return !prefix.isEmpty() || !start.isEmpty() || !end.isEmpty() || !length.isEmpty(); }
    };

    // A run described by the field texts: the trimmed prefix, the numbers and the padding.
    struct Run
    {
        QString prefix;
        qint64 start = 0;
        qint64 end = 0;
        int length = 4;
        quint64 count() const;
        // The i-th serial number of the run (i below count()).
        QString at(quint64 i) const;
    };

    explicit SerialLabelState(LabelPrinterProvider &printers, QObject *parent = nullptr);
    ~SerialLabelState() override;

    // The run the texts describe, read without validation (unreadable numbers: 0, length 4).
    static Run runOf(const QString &prefix, const QString &start, const QString &end, const QString &length);
    // The refusals of the form, in the order of its fields.
    static FieldErrors validate(const QString &prefix, const QString &start, const QString &end, const QString &length);

    // Reads the active stored products and the label printer setting again.
    void open();
    QCoro::Task<void> _loadPrinterSettings();

    SerialProductMatches &matches() const { return *m_matches; }
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    void selectProduct(const Product &product);
    void clearProduct();
    const std::optional<Product> &selected() const { return m_selected; }
    const QString &productError() const { return m_productError; }

    const QString &prefix() const { return m_prefix; }
    const QString &startText() const { return m_start; }
    const QString &endText() const { return m_end; }
    const QString &lengthText() const { return m_length; }
    void setPrefix(const QString &text);
    void setStartText(const QString &text);
    void setEndText(const QString &text);
    void setLengthText(const QString &text);

    Run run() const { return runOf(m_prefix, m_start, m_end, m_length); }
    // The first serial numbers shown in the preview (at most five).
    QStringList previewNumbers() const;
    // "... และอีก N serial numbers", or empty.
    QString moreText() const;
    // "ไม่เกิน 1,000 label ต่อครั้ง" while the range is wider, else empty.
    QString rangeError() const;
    const FieldErrors &fieldErrors() const { return m_errors; }

    bool isPrinting() const { return m_printing; }
    bool hasPrinterSettings() const;
    QString printButtonText() const;
    bool canPrint() const;

    QCoro::Task<void> _printSerialBarcodes();

Q_SIGNALS:
    // A snack bar's text: green when `success`, red otherwise.
    void message(const QString &text, bool success);

private:
    void setField(QString &field, const QString &text);

    LabelPrinterProvider &m_printers;
    SerialProductMatches *m_matches = nullptr;
    QString m_searchText;
    std::optional<Product> m_selected;
    QString m_productError;
    QString m_prefix, m_start, m_end, m_length = QStringLiteral("4");
    FieldErrors m_errors;
    bool m_printing = false;
};
