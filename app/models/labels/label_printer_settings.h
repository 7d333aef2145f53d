#pragma once
// The one label printer setting of this computer: the printer's name, the size of one label (in
// millimetres, kept as typed), the labels side by side on the stock and how labels go out (an
// image through the printer driver, or TSPL commands). Kept as JSON text under
// "label_printer_settings" in the preference store; held by LabelPrinterProvider and read by
// every label print. A value type: a change means a new record.
#include <QJsonObject>
#include <QString>
#include <optional>

enum class PrintMode { windows, tspl };

// The code written into "mode", and the diagnostic form "PrintMode.windows".
QString printModeCode(PrintMode mode);
QString printModeText(PrintMode mode);

struct LabelPrinterSettings
{
    QString printerName; // empty: none chosen
    QString labelWidth = QStringLiteral("40");
    QString labelHeight = QStringLiteral("30");
    PrintMode mode = PrintMode::windows;
    std::optional<QString> printerAddress; // a TSPL printer's address
    std::optional<QString> connectionType; // kept and stored only
    int columns = 1;

    static LabelPrinterSettings defaultSettings() { return {}; }

    // The sizes as decimal numbers (blanks around allowed); 40 and 30 when the text does not parse.
    double labelWidthMm() const;
    double labelHeightMm() const;

    // A printer named, both sizes positive numbers, and an address in TSPL mode.
    bool isValid() const;

    // Strict about kinds: a size or name that is not a string, an address or connection type that
    // is neither a string nor null, or columns that is not an integer throws core::JsonError.
    static LabelPrinterSettings fromJson(const QJsonObject &json);
    // Never fails: malformed text, a value that is not an object or a refused field gives the
    // default record.
    static LabelPrinterSettings fromJsonString(const QString &text);
    QJsonObject toJson() const;
    QString toJsonString() const;
    // "LabelPrinterSettings(printerName: …, labelWidth: …, labelHeight: …, mode: …)".
    QString toString() const;

    LabelPrinterSettings copyWith(std::optional<QString> printerName = std::nullopt,
        std::optional<QString> labelWidth = std::nullopt, std::optional<QString> labelHeight = std::nullopt,
        std::optional<PrintMode> mode = std::nullopt,
        std::optional<std::optional<QString>> printerAddress = std::nullopt,
        std::optional<std::optional<QString>> connectionType = std::nullopt,
        std::optional<int> columns = std::nullopt) const;

    bool operator==(const LabelPrinterSettings &other) const = default;
};
