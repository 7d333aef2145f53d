#pragma once
// The TSPL command texts of the product, packaging, serial-number, weighed-item and test labels: the label stock's size
// and gap, then one block of TEXT and BARCODE lines per column, then "PRINT 1". Each line ends with a line feed. Texts
// enter the commands as they are. Used by LabelBarcodeService; stateless.
#include "models/labels/label_printer_settings.h"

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
    // Serial-number label: no empty line after "CLS".
    static QString serialText(const QString &productName, const QString &barcode, const QString &serial,
        const LabelPrinterSettings &settings);
    // Weighed-item label: the stock at three quarters of its size, 3 mm apart; `printedAt` is the
    // date line.
    static QString weightText(const QString &productName, const QString &weightBarcode, double totalPrice,
        double weightKg, const QString &printedAt, const LabelPrinterSettings &settings);

    // A text longer than 25 characters: its first 22 and "...".
    static QString cut(const QString &text);
};
