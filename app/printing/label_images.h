#pragma once
// The raster pictures of the product, packaging, serial-number, weighed-item and test labels: one
// row of `columns` labels, 4 mm apart, black on white (8 pixels per millimetre; weighed items 6,
// serial numbers 300 dpi), each column showing the same content;
// and the barcode drawing they share (EAN-13, EAN-8 or Code 128 by the text, from zint's modules,
// stretched to the given box; the text itself where the symbol cannot be made). Used by
// LabelBarcodeService; stateless.
#include "models/labels/label_printer_settings.h"

#include <QDateTime>
#include <QImage>
#include <QString>

class QPainter;

class LabelImages final
{
public:
    LabelImages() = delete;

    enum class Symbology { ean13, ean8, code128 };

    // Product label: name, barcode (the product's, or "NO-BARCODE"), "฿" and the price.
    // Throws AppError when the settings give a canvas without width.
    static QImage productImage(
        const QString &barcode, const QString &productName, const LabelPrinterSettings &settings, double price);
    // Packaging label: product name, the unit's barcode, the unit's name, the price per package.
    static QImage packagingImage(const QString &barcode, const QString &packagingName, const QString &productName,
        const LabelPrinterSettings &settings, double price);
    // Test label: "Hello Test" and "สวัสดี ทดสอบ".
    static QImage testImage(const LabelPrinterSettings &settings);

    // Serial-number label, 300 dpi on whole millimetres: name (two lines), the product's barcode
    // (or "NO-BARCODE"), "SN: " and the serial number, and the serial number's barcode.
    static QImage serialImage(const QString &barcode, const QString &productName, const QString &serial,
        const LabelPrinterSettings &settings);
    // Weighed-item label, 6 pixels per millimetre: name, the weight barcode, the weight and the
    // total price, and the date and time it was printed.
    static QImage weightImage(const QString &productName, const LabelPrinterSettings &settings,
        const QString &weightBarcode, double totalPrice, double weightKg);

    // "5 มี.ค. 2568 09:07": day, Thai month, Buddhist-era year, hour and minute.
    static QString _formatThaiDate(const QDateTime &local);

    // Writes the picture as "<temporary folder>/<prefix><ms since the epoch>.png" and answers its
    // path (a later millisecond when that name is taken). Throws AppError when it cannot.
    static QString saveToTemp(const QImage &image, const QString &prefix);

    // 13 digits: EAN-13; 8 digits: EAN-8; anything else: Code 128.
    static Symbology symbologyFor(const QString &text);
    // The symbol's modules (true = dark), without quiet zones or digits; empty when it cannot be
    // encoded (a wrong check digit, characters outside Code 128), with the encoder's reason.
    static QList<bool> barcodeModules(const QString &text, QString *failure = nullptr);
    // Draws the barcode filling the box, or its text in size 9 centred in the box.
    static void _drawBarcode(QPainter &painter, const QString &text, double x, double y, double width, double height);
    // A text longer than n characters: its first n − 3 and "...".
    static QString _truncateText(const QString &text, int n);
};
