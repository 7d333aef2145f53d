#pragma once
// The TSPL command texts of the product, packaging and test labels: the label stock's size and
// gap, then one block of TEXT and BARCODE lines per column, then "PRINT 1". Each line ends with a
// line feed. Texts enter the commands as they are. Used by LabelBarcodeService; stateless.
#include "models/label_printer_settings.h"

#include <QString>

class LabelTspl final
{
public:
    LabelTspl() = delete;

    static QString productText(
        const QString &productName, const QString &barcode, double price, const LabelPrinterSettings &settings);
    static QString packagingText(const QString &productName, const QString &barcode, const QString &packagingName,
        double price, const LabelPrinterSettings &settings);
    static QString testText(const LabelPrinterSettings &settings);

    // A text longer than 25 characters: its first 22 and "...".
    static QString cut(const QString &text);
};
