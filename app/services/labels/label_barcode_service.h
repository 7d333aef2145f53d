#pragma once
// The one entrance for printing labels: checks the request, then by the settings' mode draws the
// labels as a PNG picture (LabelImages) and prints it on the named printer through the
// LabelJobRunner, or composes TSPL commands (LabelTspl), which this desktop program has no
// transport for. Also lists the printers. Holds no state: instances are interchangeable, and the
// print operations touch nothing of the instance, so one may end while its caller is gone.
// Every failure is an AppError whose message is the failure's text ("Exception: " and the
// message); wrappers put their words in front of the inner failure's text.
#include "models/labels/label_printer_settings.h"
#include "models/products/product.h"
#include "models/products/product_packaging.h"

#include <QCoroTask>
#include <QStringList>

class LabelBarcodeService final
{
public:
    // `count` jobs of product labels, 100 ms apart; the first failing job ends the run.
    static QCoro::Task<void> printProductBarcode(Product product, int count, LabelPrinterSettings settings);
    // `count` jobs of labels of one packaging unit of `product`.
    static QCoro::Task<void> printPackagingBarcode(
        ProductPackaging unit, Product product, int count, LabelPrinterSettings settings);
    // One job of labels of one serial number of `product`.
    static QCoro::Task<void> printSerialBarcode(Product product, QString serialNumber, LabelPrinterSettings settings);
    // One job of price labels of a weighed quantity, with its weight barcode on `prefix`.
    static QCoro::Task<void> printWeightBarcode(
        Product product, QString prefix, LabelPrinterSettings settings, double weightKg);
    // Why a weight cannot go on a label (none, at most 99.999 kg), or empty when it can.
    static QString weightRefusal(double weightKg);
    // The weight the label shows and its barcode carries: rounded to whole grams.
    static double labelWeightKg(double weightKg);
    // One job of test labels.
    static QCoro::Task<void> printTest(LabelPrinterSettings settings);
    // The printers' names in the system's order; empty on any failure. Never fails.
    static QCoro::Task<QStringList> getWindowsPrinters();

    // A failure with that message: its text is "Exception: " followed by it.
    [[noreturn]] static void fail(const QString &message);
    // The text of any failure: an AppError's message, else "Exception: " and its description.
    static QString failureText(const std::exception &error);
    // The printed image's paper in hundredths of an inch: W × N + (N − 1) × 4 mm by H mm, each
    // turned to a whole number to the nearest, halves to even.
    static QSize paperHundredths(const LabelPrinterSettings &settings);

    // The pauses tests shorten: between copies (100 ms) and before a printed image is deleted
    // (90 s). Zero or below restores the default.
    static void setCopyPauseMs(int ms);
    static int copyPauseMs();
    static void setImageLifetimeMs(int ms);
};
