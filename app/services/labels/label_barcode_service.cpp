/*
 * Checks a label request, turns it into two deferred makers (one draws the picture, one composes
 * the TSPL text) and lets runJob call the one the settings' mode asks for. In image mode the
 * picture is saved to a temporary file, printed through the current LabelJobRunner and scheduled
 * for deletion. Each layer that catches a failure puts its own words in front and throws again, so
 * the final text reads from the outermost step inwards. The copy pause and the picture's lifetime
 * are shared by the whole program.
 */
#include "services/labels/label_barcode_service.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "printing/label_images.h"
#include "printing/label_tspl.h"
#include "services/api/api_exceptions.h"
#include "services/labels/label_job_runner.h"
#include "utils/ean13_helper.h"
#include "utils/number_format.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cmath>

// Every awaited call here is made on a named task, never with temporaries inside the awaited
// expression: GCC 12 may destroy such temporaries twice.
namespace {
const core::Logger kLog { QStringLiteral("LabelBarcodeService") };

constexpr int kDefaultCopyPauseMs = 100;
constexpr int kDefaultImageLifetimeMs = 90'000;
int gCopyPauseMs = kDefaultCopyPauseMs;
int gImageLifetimeMs = kDefaultImageLifetimeMs;

// The words each kind puts in front of its failures, and its image's name and deletion line.
struct LabelKind
{
    QString imagePrefix;
    QString printFailed; // image mode
    QString tsplFailed; // TSPL mode; empty: the send step's failure goes on unchanged
    QString deleteFailed;
};

const LabelKind kProduct { QStringLiteral("barcode_"), QStringLiteral("การพิมพ์ล้มเหลว: "),
    QStringLiteral("TSPL printing failed: "), QStringLiteral("Failed to delete temp image: ") };
const LabelKind kPackaging { QStringLiteral("packaging_barcode_"), QStringLiteral("การพิมพ์ packaging label ล้มเหลว: "),
    QStringLiteral("TSPL printing packaging label failed: "),
    QStringLiteral("Failed to delete temp packaging image: ") };
const LabelKind kSerial { QStringLiteral("serial_barcode_"), QStringLiteral("การพิมพ์ serial barcode label ล้มเหลว: "),
    QStringLiteral("TSPL serial barcode printing failed: "),
    QStringLiteral("Failed to delete temp serial barcode image: ") };
const LabelKind kWeight { QStringLiteral("weight_barcode_"), QStringLiteral("การพิมพ์บาร์โค้ดน้ำหนักล้มเหลว: "),
    QStringLiteral("TSPL weight barcode printing failed: "),
    QStringLiteral("Failed to delete temp weight barcode image: ") };
// With no TSPL words here, a test print in TSPL mode fails with the send step's own text.
const LabelKind kTest { QStringLiteral("test_"), QStringLiteral("Test print failed: "), QString(),
    QStringLiteral("Failed to delete temp test image: ") };

// A missing barcode and an empty one count as the same.
bool noBarcode(const std::optional<QString> &text)
{
    return !text || text->isEmpty();
}

// The printed picture goes 90 seconds after its print, even when its screen is gone.
void scheduleDeletion(const QString &path, const QString &failedWords)
{
    // The application object is the timer's context, so no label screen or service has to outlive
    // it; if the application ends first, the file stays. The lifetime is read here, so a later
    // change leaves timers already started as they are. A file that is already gone is no failure.
    QTimer::singleShot(gImageLifetimeMs, QCoreApplication::instance(), [path, failedWords] {
        if (QFile::exists(path) && !QFile::remove(path))
            kLog.failure(failedWords + path);
    });
}

// Hands the picture to the printer; the picture stays when the print fails.
QCoro::Task<void> printLabelImage(QString path, LabelPrinterSettings settings, QString deleteFailed)
{
    std::optional<QString> failure;
    try {
        const QSize paper = LabelBarcodeService::paperHundredths(settings);
        // The shared pointer keeps this runner alive across the await, even if another one is
        // installed meanwhile.
        const std::shared_ptr<LabelJobRunner> runner = LabelJobRunner::current();
        const LabelPrintJob job { path, settings.printerName, paper.width(), paper.height() };
        QCoro::Task<LabelJobOutcome> printing = runner->printImage(job);
        const LabelJobOutcome outcome = co_await std::move(printing);
        // This throws inside the try, so a refused job also gets the "Failed to print with Windows
        // printer: " words below. The text then reads "Exception: Failed to print with Windows
        // printer: Exception: Print command failed: " and the runner's error.
        if (outcome.exitCode != 0)
            LabelBarcodeService::fail(QStringLiteral("Print command failed: ") + outcome.errorText);
    } catch (const std::exception &error) {
        failure = LabelBarcodeService::failureText(error);
    }
    if (failure)
        LabelBarcodeService::fail(QStringLiteral("Failed to print with Windows printer: ") + *failure);
    // Reached only after a successful print. The delay leaves the file readable for a while after
    // the runner has reported success.
    scheduleDeletion(path, deleteFailed);
}

// This desktop program has no transport to a TSPL printer.
void sendTspl(const QString &)
{
    LabelBarcodeService::fail(QStringLiteral("TSPL mode is designed for mobile platforms (Android/iOS)"));
}

// One job of a kind: the picture (made by `draw`) printed, or the TSPL text (made by `tspl`) sent.
QCoro::Task<void> runJob(
    LabelKind kind, LabelPrinterSettings settings, std::function<QImage()> draw, std::function<QString()> tspl)
{
    if (settings.mode == PrintMode::tspl) {
        try {
            sendTspl(tspl());
        } catch (const std::exception &error) {
            // The bare throw passes the same exception on, without a second "Exception: " in
            // front.
            if (kind.tsplFailed.isEmpty())
                throw;
            LabelBarcodeService::fail(kind.tsplFailed + LabelBarcodeService::failureText(error));
        }
        co_return;
    }
    std::optional<QString> failure;
    try {
        const QString path = LabelImages::saveToTemp(draw(), kind.imagePrefix);
        QCoro::Task<void> print = printLabelImage(path, settings, kind.deleteFailed);
        co_await std::move(print);
    } catch (const std::exception &error) {
        failure = LabelBarcodeService::failureText(error);
    }
    if (failure)
        LabelBarcodeService::fail(kind.printFailed + *failure);
}

// Pauses lie between jobs only: 3 copies make 3 jobs and 2 pauses. Each copy draws and saves its
// own picture, which then has its own deletion timer. A job that throws leaves the loop, so later
// copies are not started.
QCoro::Task<void> runCopies(int count, LabelKind kind, LabelPrinterSettings settings, std::function<QImage()> draw,
    std::function<QString()> tspl)
{
    for (int copy = 0; copy < count; ++copy) {
        if (copy > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(gCopyPauseMs));
        QCoro::Task<void> job = runJob(kind, settings, draw, tspl);
        co_await std::move(job);
    }
}

} // namespace

void LabelBarcodeService::fail(const QString &message)
{
    throw AppError(QStringLiteral("Exception: ") + message);
}

// Text that comes from fail already starts with "Exception: ", so an AppError's message is
// returned as it is and only other exceptions get the prefix.
QString LabelBarcodeService::failureText(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        return app->message();
    return QStringLiteral("Exception: ") + describeFailure(error);
}

// N columns have N - 1 gaps of 4 mm between them. Two columns of 30 mm by 20 mm labels give 30 × 2
// + 4 = 64 mm, and 64 / 25.4 × 100 = 251.97 becomes 252; the height of 20 mm gives 78.74, which
// becomes 79.
QSize LabelBarcodeService::paperHundredths(const LabelPrinterSettings &settings)
{
    const int columns = settings.columns;
    const double widthMm = settings.labelWidthMm() * columns + (columns - 1) * 4.0;
    const double heightMm = settings.labelHeightMm();
    // Nearest, halves to even: the default rounding mode.
    return QSize(int(std::nearbyint(widthMm / 25.4 * 100)), int(std::nearbyint(heightMm / 25.4 * 100)));
}

void LabelBarcodeService::setCopyPauseMs(int ms)
{
    gCopyPauseMs = ms > 0 ? ms : kDefaultCopyPauseMs;
}

int LabelBarcodeService::copyPauseMs()
{
    return gCopyPauseMs;
}

void LabelBarcodeService::setImageLifetimeMs(int ms)
{
    gImageLifetimeMs = ms > 0 ? ms : kDefaultImageLifetimeMs;
}

// The checks run inside the coroutine, so a refusal reaches the caller when the task is awaited,
// before anything is drawn. A product without a barcode is still printed, with "NO-BARCODE" in its
// place.
QCoro::Task<void> LabelBarcodeService::printProductBarcode(Product product, int count, LabelPrinterSettings settings)
{
    if (!settings.isValid())
        fail(QStringLiteral("การตั้งค่าเครื่องพิมพ์ไม่ถูกต้อง"));
    if (count <= 0)
        fail(QStringLiteral("จำนวนที่พิมพ์ต้องมากกว่า 0"));
    const QString barcode = noBarcode(product.barcode) ? QStringLiteral("NO-BARCODE") : *product.barcode;
    const QString name = product.name;
    const double price = product.price;
    // Both makers capture copies, so they stay valid however long the copies take and whatever the
    // caller does with its product meanwhile.
    std::function<QImage()> draw = [=] { return LabelImages::productImage(barcode, name, settings, price); };
    std::function<QString()> tspl = [=] { return LabelTspl::productText(name, barcode, price, settings); };
    QCoro::Task<void> run = runCopies(count, kProduct, settings, draw, tspl);
    co_await std::move(run);
}

QCoro::Task<void> LabelBarcodeService::printPackagingBarcode(
    ProductPackaging unit, Product product, int count, LabelPrinterSettings settings)
{
    if (!settings.isValid())
        fail(QStringLiteral("การตั้งค่าเครื่องพิมพ์ไม่ถูกต้อง"));
    if (count < 1)
        fail(QStringLiteral("จำนวนที่พิมพ์ต้องมากกว่า 0"));
    // The product must have a barcode although the label carries only the unit's own: the
    // product's is checked here and not used afterwards.
    if (noBarcode(product.barcode))
        fail(QStringLiteral("สินค้าต้องมีบาร์โค้ดก่อนจึงจะพิมพ์ packaging barcode ได้"));
    if (noBarcode(unit.barcode))
        fail(QStringLiteral("Packaging \"") + unit.name + QStringLiteral("\" ต้องมีบาร์โค้ดก่อนจึงจะพิมพ์ได้"));
    const QString barcode = *unit.barcode;
    const QString unitName = unit.name;
    const QString productName = product.name;
    const double price = unit.pricePerPackage;
    kLog.line(core::mark::printer, QStringLiteral("Printing packaging barcode: ") + barcode);
    kLog.detail(QStringLiteral("Product: ") + productName);
    kLog.detail(QStringLiteral("Packaging: ") + unitName + QStringLiteral(" (")
        + QString::number(qint64(unit.quantityPerPackage)) + QStringLiteral(" ชิ้น)"));
    kLog.detail(QStringLiteral("Price: ") + numfmt::formatFixed(price, 2));
    std::function<QImage()> draw
        = [=] { return LabelImages::packagingImage(barcode, unitName, productName, settings, price); };
    std::function<QString()> tspl
        = [=] { return LabelTspl::packagingText(productName, barcode, unitName, price, settings); };
    QCoro::Task<void> run = runCopies(count, kPackaging, settings, draw, tspl);
    co_await std::move(run);
}

// One call prints one job, so there is no count and no pause. The serial number is required, while
// a missing product barcode is replaced by "NO-BARCODE".
QCoro::Task<void> LabelBarcodeService::printSerialBarcode(
    Product product, QString serialNumber, LabelPrinterSettings settings)
{
    if (!settings.isValid())
        fail(QStringLiteral("การตั้งค่าเครื่องพิมพ์ไม่ถูกต้อง"));
    if (serialNumber.isEmpty())
        fail(QStringLiteral("Serial Number ต้องไม่ว่างเปล่า"));
    const QString barcode = noBarcode(product.barcode) ? QStringLiteral("NO-BARCODE") : *product.barcode;
    const QString name = product.name;
    kLog.line(core::mark::printer, QStringLiteral("Printing serial barcode: ") + serialNumber);
    kLog.detail(QStringLiteral("Product: ") + name);
    kLog.detail(QStringLiteral("Product barcode: ") + barcode);
    std::function<QImage()> draw = [=] { return LabelImages::serialImage(barcode, name, serialNumber, settings); };
    std::function<QString()> tspl = [=] { return LabelTspl::serialText(name, barcode, serialNumber, settings); };
    QCoro::Task<void> job = runJob(kSerial, settings, draw, tspl);
    co_await std::move(job);
}

QString LabelBarcodeService::weightRefusal(double weightKg)
{
    // Written as a negation so that NaN, for which every comparison is false, is refused here too.
    if (!(weightKg > 0))
        return QStringLiteral("น้ำหนักต้องมากกว่า 0");
    // The limit is tested on the rounded grams, the same figure the label shows, so a weight is
    // judged as it would be printed. Infinity passes the first test and is refused here.
    if (EAN13Helper::wholeGrams(weightKg) > EAN13Helper::kMaxGrams || !std::isfinite(weightKg))
        return QStringLiteral("น้ำหนักต้องไม่เกิน 99.999 กก.");
    return {};
}

// Goes through whole grams and back: 1.2346 kg becomes 1235 g and then 1.235 kg.
double LabelBarcodeService::labelWeightKg(double weightKg)
{
    return double(EAN13Helper::wholeGrams(weightKg)) / 1000.0;
}

QCoro::Task<void> LabelBarcodeService::printWeightBarcode(
    Product product, QString prefix, LabelPrinterSettings settings, double weightKg)
{
    if (!settings.isValid())
        fail(QStringLiteral("การตั้งค่าเครื่องพิมพ์ไม่ถูกต้อง"));
    if (const QString refusal = weightRefusal(weightKg); !refusal.isEmpty())
        fail(refusal);
    // Five zeros stand in for a missing product barcode, so the weight barcode can still be asked
    // for.
    const QString productBarcode = noBarcode(product.barcode) ? QStringLiteral("00000") : *product.barcode;
    QString barcode;
    try {
        barcode = EAN13Helper::generateWeightBarcode(productBarcode, prefix, weightKg);
    } catch (const std::exception &error) {
        // The barcode is made before runJob starts, so its failure is wrapped here, with the image
        // mode's words in either mode.
        fail(kWeight.printFailed + failureText(error));
    }
    // The label shows the weight the barcode carries, so it reads what the counter charges.
    const double weight = labelWeightKg(weightKg);
    // The total uses the rounded weight, so it agrees with the weight printed beside it: at a
    // price of 80, 1.2346 kg costs 1.235 × 80 = 98.80, not 98.77.
    const double total = product.price * weight;
    const QString name = product.name;
    kLog.line(core::mark::printer, QStringLiteral("Printing weight barcode: ") + barcode);
    kLog.detail(EAN13Helper::debugBarcode(barcode).trimmed());
    std::function<QImage()> draw = [=] { return LabelImages::weightImage(name, settings, barcode, total, weight); };
    std::function<QString()> tspl = [=] {
        // The date is taken when the text is composed, not when the request is made.
        return LabelTspl::weightText(
            name, barcode, total, weight, LabelImages::_formatThaiDate(core::Clock::now()), settings);
    };
    QCoro::Task<void> job = runJob(kWeight, settings, draw, tspl);
    co_await std::move(job);
}

// Follows the same path as a real label, so it exercises the same drawing, paper size and printer
// name.
QCoro::Task<void> LabelBarcodeService::printTest(LabelPrinterSettings settings)
{
    if (!settings.isValid())
        fail(QStringLiteral("การตั้งค่าเครื่องพิมพ์ไม่ถูกต้อง"));
    std::function<QImage()> draw = [=] { return LabelImages::testImage(settings); };
    std::function<QString()> tspl = [=] { return LabelTspl::testText(settings); };
    QCoro::Task<void> job = runJob(kTest, settings, draw, tspl);
    co_await std::move(job);
}

QCoro::Task<QStringList> LabelBarcodeService::getWindowsPrinters()
{
    QStringList names;
    try {
        const std::shared_ptr<LabelJobRunner> runner = LabelJobRunner::current();
        const std::optional<QStringList> listed = co_await runner->listPrinters();
        // A runner that gives no list counts as one with no printers, without a log line. Names
        // are trimmed, and those left blank are dropped.
        for (const QString &name : listed.value_or(QStringList()))
            if (const QString trimmed = name.trimmed(); !trimmed.isEmpty())
                names.append(trimmed);
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Failed to get Windows printers: ") + failureText(error));
        // Drops names gathered before the failure, so the caller gets a full list or an empty one.
        names.clear();
    }
    co_return names;
}
