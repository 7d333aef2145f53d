// The serial-number and weight label pages' states: the runs the serial fields describe (counted
// up to the largest 64-bit number without building them), the form's refusals, a run stopping
// at its failing label and a run going on after its page closed; the weight page over a scripted
// scale (scale off, a failed reading keeping the last weight, the 0 kg and 100 kg refusals, one
// job per press carrying the preview's barcode, a prefix with a letter); and the pages' look.
#include "../common/await_task.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "recording_label_runner.h"
#include "store_fixture.h"
#include "wait_for.h"

#include "core/app_scope.h"
#include "models/settings/weight_scale_config.h"
#include "printing/print_fonts.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/labels/serial_label_state.h"
#include "providers/labels/serial_product_matches.h"
#include "providers/labels/weight_label_state.h"
#include "providers/products/product_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/labels/serial_barcode_print_screen.h"
#include "screens/labels/weight_barcode_print_screen.h"
#include "services/devices/weight_scale_service.h"
#include "services/labels/label_barcode_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "shell/app_objects.h"
#include "theme/app_theme.h"

#include <QFontInfo>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

// Opens the non-public _readWeight() to the tests, so one reading can be awaited at a chosen
// moment instead of waiting for polling. It stands at global scope because an explicit
// specialization has to be declared in a namespace that encloses testseam, which the unnamed
// namespace below does not.
template <> struct testseam::Access<WeightLabelState>
{
    static QCoro::Task<void> _readWeight(WeightLabelState &x) { return x._readWeight(); }
};
using WeightSeam = testseam::Access<WeightLabelState>;

using namespace Qt::StringLiterals;
using awaittest::finish;
using testsupport::waitFor;

namespace {

// A scale that answers from a script. The script and the read counter are static because the
// factory set in init() makes a new object on each call, so a test has no instance to hold. Being
// shared, they have to be set again before each test, which init() does.
struct ScriptedScale final : IWeightScaleService
{
    static inline QList<WeightResult> answers; // taken in turn; the last one repeats
    static inline int reads = 0;
    QCoro::Task<WeightResult> readWeight(WeightScaleConfig) override
    {
        ++reads;
        // Answers are taken while more than one is left, and the last one stays. With { 1.5 kg,
        // failure } the first read gives 1.5 and later reads give the failure. An empty script
        // gives a default WeightResult through value(0) rather than reading out of range.
        WeightResult answer = answers.size() > 1 ? answers.takeFirst() : answers.value(0);
        co_return answer;
    }
    QCoro::Task<ConnectionTestResult> testConnection(WeightScaleConfig config) override
    {
        co_return ConnectionTestResult { true, QString(), config.comPort };
    }
    QStringList getAvailablePorts() override { return {}; }
};

WeightResult reading(double kg)
{
    WeightResult r;
    r.success = true;
    r.weight = kg;
    return r;
}

// Settings the pages accept as a configured printer. Tests that apply them late rely on the
// provider starting without a printer, so that the refusal for a missing one shows first.
LabelPrinterSettings validSettings()
{
    LabelPrinterSettings settings;
    settings.printerName = u"Label Printer"_s;
    settings.labelWidth = u"40"_s;
    settings.labelHeight = u"30"_s;
    settings.columns = 1;
    return settings;
}

// Pass std::nullopt as the barcode for a product that has none. Both timestamps are the same fixed
// UTC moment, so a product does not depend on the clock or the local time zone.
Product productOf(qint64 id, const QString &name, std::optional<QString> barcode, double price, bool weighed = false)
{
    Product p;
    p.id = id;
    p.name = name;
    p.barcode = std::move(barcode);
    p.price = price;
    p.isWeight = weighed;
    p.createdAt = p.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    return p;
}

// Reads the EAN-13 number back out of a printed picture, so a test compares what a scanner would
// see and not just the text handed to the drawing code.
QString scanned(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view points into grey's pixels without copying them, so grey has to live until the
    // barcode is read. The line stride is passed because QImage pads each line to a multiple of 4
    // bytes: a picture 317 pixels wide has 320 bytes per line.
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13);
    return QString::fromStdString(ZXing::ReadBarcode(view, hints).text());
}

} // namespace

class TestLabelRunStates final : public QObject
{
    Q_OBJECT
    std::unique_ptr<storetest::StoreFixture> m_stores;
    // Null until a test calls makeScope(); formRefusals() needs no providers and leaves it so.
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;

    // Called by the tests and not by init(), so that a test can first write preferences the
    // providers are to load, as the weight tests do with the scale's configuration. The label
    // states hold on to providers from this scope, so they must be gone before cleanup().
    void makeScope()
    {
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
    }

private Q_SLOTS:
    // Loaded once for the whole run, since the fonts do not change between tests. The directory
    // comes from the environment.
    void initTestCase() { PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR")); }
    void init()
    {
        // The store comes first because everything a test builds later reads or writes through it.
        m_stores = std::make_unique<storetest::StoreFixture>();
        // Both times are cut to 1 ms so that runs of several labels finish quickly.
        LabelBarcodeService::setCopyPauseMs(1);
        LabelBarcodeService::setImageLifetimeMs(1);
        ScriptedScale::answers = { reading(1.0) };
        ScriptedScale::reads = 0;
        // Replaces the real scale for any service built from here on, so this has to happen before
        // a test calls makeScope().
        WeightScaleService::setFactory([] { return std::make_unique<ScriptedScale>(); });
    }
    // The order is deliberate: the scope goes before the cache it was registered with, and the
    // store goes last. Left to the destructor, members would go in reverse order of declaration,
    // the cache before the scope. Qt Test calls this after a failed test too, so the scripted
    // factory does not leak into the next one.
    void cleanup()
    {
        m_scope.reset();
        m_cache.reset();
        WeightScaleService::setFactory({});
        m_stores.reset();
    }

    // ---- Serial numbers
    void serialRuns_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("length");
        QTest::addColumn<quint64>("count");
        // Holds the whole preview, which stops at five numbers even when the run is longer.
        QTest::addColumn<QStringList>("first");
        // Both ends count: 11 - 8 + 1 = 4 labels, each number padded with zeros to four digits.
        QTest::newRow("SN 8-11 at 4") << u"SN"_s << u"8"_s << u"11"_s << u"4"_s << quint64(4)
                                      << QStringList { u"SN0008"_s, u"SN0009"_s, u"SN0010"_s, u"SN0011"_s };
        // The length is a minimum width, so 123 at length 2 keeps its three digits.
        QTest::newRow("not cut") << u"A"_s << u"123"_s << u"123"_s << u"2"_s << quint64(1) << QStringList { u"A123"_s };
        // A reversed range is an empty run. The count is unsigned, so a plain 3 - 9 + 1 would wrap
        // to a huge number instead of 0.
        QTest::newRow("end below start") << u"A"_s << u"9"_s << u"3"_s << u"4"_s << quint64(0) << QStringList {};
        // 0 to 5 is six labels, while the preview lists the first five.
        QTest::newRow("empty start counts from 0")
            << u"A"_s << QString() << u"5"_s << u"4"_s << quint64(6)
            << QStringList { u"A0000"_s, u"A0001"_s, u"A0002"_s, u"A0003"_s, u"A0004"_s };
        QTest::newRow("empty length pads to 4")
            << u"A"_s << u"1"_s << u"1"_s << QString() << quint64(1) << QStringList { u"A0001"_s };
        // The spaces around the prefix are dropped from the printed number, and a length of 0 adds
        // no padding.
        QTest::newRow("trimmed prefix") << u" SN "_s << u"5"_s << u"5"_s << u"0"_s << quint64(1)
                                        << QStringList { u"SN5"_s };
        // The end is the largest signed 64-bit value, so a signed loop that steps past it before
        // comparing would overflow.
        QTest::newRow("largest 64-bit end")
            << u"X"_s << u"9223372036854775806"_s << u"9223372036854775807"_s << u"1"_s << quint64(2)
            << QStringList { u"X9223372036854775806"_s, u"X9223372036854775807"_s };
        // 0 to 2^63 - 1 is 2^63 numbers, one more than a signed 64-bit integer can hold, which is
        // why the count column is quint64.
        QTest::newRow("the whole 64-bit range")
            << u"X"_s << u"0"_s << u"9223372036854775807"_s << u"1"_s << quint64(9223372036854775808ULL)
            << QStringList { u"X0"_s, u"X1"_s, u"X2"_s, u"X3"_s, u"X4"_s };
    }
    // Checks the count and the preview straight from the typed text, with no product chosen and no
    // printer set: describing a run does not depend on being able to print it.
    void serialRuns()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, length);
        QFETCH(QStringList, first);
        makeScope();
        SerialLabelState state(m_scope->get<LabelPrinterProvider>());
        state.setPrefix(prefix);
        state.setStartText(start);
        state.setEndText(end);
        state.setLengthText(length);
        // QTEST looks the column up by the type of the value compared, so count() has to return
        // exactly the column's type, quint64.
        QTEST(state.run().count(), "count");
        QCOMPARE(state.previewNumbers(), first);
    }

    void formRefusals_data()
    {
        QTest::addColumn<QStringList>("fields"); // prefix, start, end, length
        QTest::addColumn<QStringList>("errors");
        // An empty string means "no error" in the errors column and doubles as empty input in the
        // fields column.
        const QString ok;
        QTest::newRow("accepted") << QStringList { u"SN"_s, u"1"_s, u"1000"_s, u"4"_s }
                                  << QStringList { ok, ok, ok, ok };
        // The form is stricter than the run: an empty start or length is refused here, though
        // run() counts it as 0 or pads to 4.
        QTest::newRow("all empty") << QStringList { ok, ok, ok,
            ok } << QStringList { u"กรุณาระบุ Prefix"_s, u"กรุณาระบุเลขเริ่มต้น"_s, u"กรุณาระบุเลขสิ้นสุด"_s, u"กรุณาระบุความยาว"_s };
        // Fourteen digits and two spaces make 16 characters, over the limit of 15. Counting after
        // trimming would give 14 and let it pass. Length 11 is just above the allowed 1 to 10.
        QTest::newRow("long prefix, spaces counted") << QStringList { u" 12345678901234 "_s, u"1"_s, u"2"_s,
            u"11"_s } << QStringList { u"ความยาวไม่เกิน 15 ตัวอักษร"_s, ok, ok, u"ความยาว 1-10 หลัก"_s };
        // Length 0 is just below the allowed range, and both errors are reported together rather
        // than stopping at the first.
        QTest::newRow("end below start") << QStringList { u"SN"_s, u"5"_s, u"4"_s,
            u"0"_s } << QStringList { ok, ok, u"ต้องมากกว่าหรือเท่ากับเลขเริ่มต้น"_s, u"ความยาว 1-10 หลัก"_s };
        // The start has 20 digits and does not fit in 64 bits, so it is refused as a number. The
        // end gets no error of its own, because there is no valid start to compare it with.
        QTest::newRow("beyond 64 bits") << QStringList { u"SN"_s, u"99999999999999999999"_s, u"1"_s, u"4"_s }
                                        << QStringList { ok, u"กรุณาระบุตัวเลขที่ถูกต้อง"_s, ok, ok };
        // 1 to 1001 is 1,001 labels, one over the limit; the accepted row, 1 to 1000, sits exactly
        // on it.
        QTest::newRow("more than 1,000") << QStringList { u"SN"_s, u"1"_s, u"1001"_s, u"4"_s }
                                         << QStringList { ok, ok, u"ไม่เกิน 1,000 label ต่อครั้ง"_s, ok };
    }
    void formRefusals()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, errors);
        const SerialLabelState::FieldErrors e = SerialLabelState::validate(fields[0], fields[1], fields[2], fields[3]);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced list at its commas into separate macro arguments.
        QCOMPARE((QStringList { e.prefix, e.start, e.end, e.length }), errors);
    }

    void serialPrintChecksAndButton()
    {
        labeltest::RunnerScope printers;
        makeScope();
        // The second product is made inactive by copyWith(false), so only the first may appear
        // among the matches.
        StorageService::saveProducts(QJsonArray { productOf(1, u"Phone"_s, u"8850123456787"_s, 5900).toJson(),
            productOf(2, u"Old phone"_s, std::nullopt, 100).copyWith(false).toJson() });
        LabelPrinterProvider &provider = m_scope->get<LabelPrinterProvider>();
        SerialLabelState state(provider);
        QSignalSpy messages(&state, &SerialLabelState::message);
        state.open();
        // The conditional keeps messages[0] from being read while the spy is empty.
        QVERIFY2(messages.isEmpty(), messages.isEmpty() ? "" : qPrintable(messages[0].at(0).toString()));
        QCOMPARE(state.matches().rowCount(), 1); // only active products
        state.setPrefix(u"SN"_s);
        state.setStartText(u"1"_s);
        state.setEndText(u"2000"_s);
        QCOMPARE(state.rangeError(), u"ไม่เกิน 1,000 label ต่อครั้ง"_s);
        // The range is refused as well at this point, but the button's text puts the missing
        // printer first.
        QCOMPARE(state.printButtonText(), u"กรุณาตั้งค่าเครื่องพิมพ์"_s);
        provider.updateSettings(validSettings());
        QVERIFY(!state.canPrint());
        state.setEndText(u"5"_s);
        // The button is enabled without a product. That check is made only when printing starts,
        // as the next step shows.
        QVERIFY(state.canPrint());
        QCOMPARE(state.printButtonText(), u"พิมพ์ 5 label"_s);

        // The missing product is reported both beside the field and as a message, and the run ends
        // without sending a job.
        QVERIFY(finish(state._printSerialBarcodes()).done);
        QCOMPARE(state.productError(), u"กรุณาเลือกสินค้า"_s);
        QCOMPARE(messages.takeLast().at(0).toString(), u"กรุณาเลือกสินค้า"_s);
        // The search ignores case: "PHO" finds "Phone".
        state.setSearchText(u"PHO"_s);
        QCOMPARE(state.matches().rowCount(), 1);
        // Choosing a match clears the product error and rewrites the search text as name and
        // barcode.
        state.selectProduct(state.matches().productAt(0));
        QCOMPARE(state.productError(), QString());
        QCOMPARE(state.searchText(), u"Phone (8850123456787)"_s);
        QVERIFY(printers.runner->jobs.isEmpty());
    }

    // A run failing at its third label prints two and clears the flag.
    void runStopsAtItsFailingLabel()
    {
        labeltest::RunnerScope printers;
        printers.runner->failFrom = 3;
        makeScope();
        LabelPrinterProvider &provider = m_scope->get<LabelPrinterProvider>();
        provider.updateSettings(validSettings());
        SerialLabelState state(provider);
        QSignalSpy messages(&state, &SerialLabelState::message);
        state.selectProduct(productOf(1, u"Phone"_s, u"8850123456787"_s, 5900));
        state.setPrefix(u"SN"_s);
        state.setStartText(u"1"_s);
        state.setEndText(u"7"_s);
        QVERIFY(finish(state._printSerialBarcodes()).done);
        // Three jobs out of seven: two printed, the third refused, and nothing sent after it.
        QCOMPARE(printers.runner->jobs.size(), 3);
        // If the flag stayed set after a failure, the page would go on looking busy.
        QVERIFY(!state.isPrinting());
        QCOMPARE(messages.size(), 1);
        // Only the start is compared, since the rest of the text is the detail of the failure.
        QVERIFY(messages[0].at(0).toString().startsWith(
            u"การพิมพ์ล้มเหลว: Exception: การพิมพ์ serial barcode label ล้มเหลว: "_s));
        QCOMPARE(messages[0].at(1).toBool(), false);
        // Removes the label pictures this run may have left on disk; removing one that is already
        // gone does no harm.
        for (const labeltest::RecordedJob &job : printers.runner->jobs)
            QFile::remove(job.job.imagePath);
    }

    // Closing the page mid-run prints the rest, and nothing is reported.
    void runGoesOnAfterThePageCloses()
    {
        labeltest::RunnerScope printers;
        // Keeps the first job unanswered, so the page can be deleted at a known point in the
        // middle of the run.
        printers.runner->hold = true;
        makeScope();
        LabelPrinterProvider &provider = m_scope->get<LabelPrinterProvider>();
        provider.updateSettings(validSettings());
        // On the heap, because it has to be destroyed before the run ends and not at the end of
        // the scope.
        auto *state = new SerialLabelState(provider);
        state->selectProduct(productOf(1, u"Phone"_s, u"8850123456787"_s, 5900));
        state->setPrefix(u"SN"_s);
        state->setStartText(u"1"_s);
        state->setEndText(u"3"_s);
        // Started detached, since waiting for the run here would not end while the printer is
        // held.
        core::runDetached(state->_printSerialBarcodes(), u"test"_s);
        QVERIFY(waitFor([&] { return printers.runner->jobs.size() == 1; }));
        // The run is suspended on its first job now. When it resumes it may use only what it holds
        // itself, because the state object is gone.
        delete state;
        printers.runner->hold = false;
        QVERIFY(waitFor([&] { return printers.runner->answered == 3; }));
        QStringList serials;
        // Despite the list's name, this adds "1" for each job that carries a picture and "0" for
        // one without. Three times "1" means each label was really drawn, including the two drawn
        // after the page was deleted.
        for (const labeltest::RecordedJob &job : printers.runner->jobs)
            serials << QString::number(job.image.isNull() ? 0 : 1);
        QCOMPARE(serials, (QStringList { u"1"_s, u"1"_s, u"1"_s }));
    }

    // ---- Weight
    void weightWithTheScaleOff()
    {
        makeScope();
        WeightLabelState state(m_scope->get<ProductProvider>(), m_scope->get<WeightScaleProvider>(),
            m_scope->get<SettingsProvider>(), m_scope->get<LabelPrinterProvider>());
        // No scale configuration was stored, so start() shows the notice and does not begin
        // polling.
        state.start();
        QCOMPARE(state.messageText(), std::optional(WeightLabelState::kScaleOff));
        QVERIFY(!state.isPolling());
        QVERIFY(!state.canPrint());
        // Selecting a product clears it for good.
        state._selectProduct(productOf(1, u"Pork"_s, u"56789"_s, 40, true));
        QCOMPARE(state.messageText(), std::nullopt);
        QCOMPARE(state.prefix(), u"21"_s);
    }

    void weightReadingsAndPrints()
    {
        labeltest::RunnerScope printers;
        WeightScaleConfig config;
        config.enabled = true;
        config.comPort = u"COM3"_s;
        // Stored before makeScope(), so the providers find an enabled scale when they load.
        PreferenceStore::setValue(StorageService::Keys::weightScaleConfig, config.toJsonString());
        WeightResult failed = WeightResult::failure(u"อ่านค่าไม่ได้"_s);
        ScriptedScale::answers = { reading(1.5), failed };
        makeScope();
        // The configuration may arrive after the scope is built, so the test waits for it before
        // creating the state.
        QVERIFY(waitFor([&] { return m_scope->get<WeightScaleProvider>().config().enabled; }));
        LabelPrinterProvider &provider = m_scope->get<LabelPrinterProvider>();
        WeightLabelState state(m_scope->get<ProductProvider>(), m_scope->get<WeightScaleProvider>(),
            m_scope->get<SettingsProvider>(), provider);
        QSignalSpy messages(&state, &WeightLabelState::message);
        state._selectProduct(productOf(1, u"Pork"_s, u"8850123456789"_s, 40, true));

        // start() is not called, so no poll can use up the scripted answers between these explicit
        // reads.
        QVERIFY(finish(WeightSeam::_readWeight(state)).done);
        QCOMPARE(state.weightText(), u"1.500"_s);
        // 40 per kg times 1.5 kg is 60.00.
        QCOMPARE(state.priceText(), u"60.00"_s);
        QVERIFY(finish(WeightSeam::_readWeight(state)).done);
        QCOMPARE(state.weightText(), u"1.500"_s); // the good weight stays
        QCOMPARE(state.messageText(), std::optional(u"อ่านค่าไม่ได้"_s));
        // A failed reading shows its message but does not block printing, since the last good
        // weight still stands.
        QVERIFY(state.canPrint());

        // No label printer yet.
        QVERIFY(finish(state._printBarcode()).done);
        QCOMPARE(messages.takeLast().at(0).toString(), u"กรุณาตั้งค่าเครื่องพิมพ์ก่อนใช้งาน"_s);
        QVERIFY(!state.isPrinting());

        provider.updateSettings(validSettings());
        // 21 is the prefix, 56789 the last five digits of the product's barcode, 01500 the weight
        // in grams and 6 the EAN-13 check digit: 24 from the odd places plus 3 times 20 from the
        // even ones is 84, and 6 more makes 90.
        const QString preview = state.previewBarcode().text;
        QCOMPARE(preview, u"2156789015006"_s);
        QVERIFY(finish(state._printBarcode()).done);
        QCOMPARE(messages.takeLast().at(0).toString(), u"พิมพ์บาร์โค้ดสำเร็จ"_s);
        QCOMPARE(printers.runner->jobs.size(), 1);
        // The printed picture has to scan as the number the preview showed before the press.
        QCOMPARE(scanned(printers.runner->jobs[0].image), preview);

        // 0 kg and 100 kg are refused before anything is drawn.
        ScriptedScale::answers = { reading(0) };
        QVERIFY(finish(WeightSeam::_readWeight(state)).done);
        QVERIFY(!state.canPrint());
        QVERIFY(finish(state._printBarcode()).done);
        QCOMPARE(messages.takeLast().at(0).toString(), u"น้ำหนักต้องมากกว่า 0"_s);
        ScriptedScale::answers = { reading(100) };
        QVERIFY(finish(WeightSeam::_readWeight(state)).done);
        // The weight has five digits of grams in the barcode, so 99.999 kg is the most it can
        // carry; 100 kg would need six.
        QCOMPARE(state.weightRefusal(), u"น้ำหนักต้องไม่เกิน 99.999 กก."_s);
        QVERIFY(!state.canPrint());
        QVERIFY(finish(state._printBarcode()).done);
        QCOMPARE(messages.takeLast().at(0).toString(), u"น้ำหนักต้องไม่เกิน 99.999 กก."_s);
        // Still the one job from the successful press: neither refused weight reached the printer.
        QCOMPARE(printers.runner->jobs.size(), 1);
    }

    // The page's look: the matches float over the page just under the search field, leaving the
    // cards below where they were; the preview's barcode digits are in wide-spaced monospaced type;
    // the chosen weighed product's tile is drawn apart from the others.
    void pagesLook()
    {
        screentest::applyLook();
        makeScope();
        StorageService::saveProducts(QJsonArray { productOf(1, u"Phone"_s, u"8850123456787"_s, 5900).toJson(),
            productOf(2, u"Pork"_s, u"56789"_s, 120, true).toJson(),
            productOf(3, u"Beef"_s, u"56790"_s, 300, true).toJson() });
        QWidget window;
        window.resize(1280, 800);
        auto *layout = new QVBoxLayout(&window);
        auto *serial = new SerialBarcodePrintScreen(*m_scope, &window);
        layout->addWidget(serial);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(waitFor([&] { return serial->state().matches().rowCount() == 3; }));
        QWidget *below = testseam::named<QLineEdit>(serial, u"serialStartField"_s);
        QVERIFY(below);
        // Taken before the list opens, so that any shift of the cards below shows in the second
        // measurement.
        const QPoint belowAt = below->mapTo(serial, QPoint());
        auto *searchField = testseam::named<QLineEdit>(serial, u"serialSearchField"_s);
        QVERIFY(searchField);
        searchField->setFocus();
        // An "o" is in Phone and Pork but not in Beef, so the list has something to show.
        QTest::keyClicks(searchField, u"o"_s);
        auto *matchList = testseam::named<QListView>(serial, u"serialMatchList"_s);
        QVERIFY(matchList);
        QTRY_VERIFY(matchList->isVisible());
        QCOMPARE(below->mapTo(serial, QPoint()), belowAt);
        const QRect field(searchField->mapTo(serial, QPoint()), searchField->size());
        const QRect list = matchList->geometry();
        // QRect::bottom() is the last row inside the rectangle, so the row just below the field is
        // one more: a field at 100 with height 40 has its bottom at 139, and the list starts at
        // 140.
        QCOMPARE(list.top(), field.bottom() + 1);
        QCOMPARE(list.left(), field.left());
        QVERIFY(list.width() <= 400 && list.height() <= 200);
        // A widget's geometry is relative to its parent, so the comparisons above hold only if the
        // list is a child of the page, the widget the field was mapped to.
        QVERIFY(matchList->parentWidget() == serial);
        // Deleting the page takes it out of the layout and leaves the window to the weight page.
        delete serial;

        auto *weight = new WeightBarcodePrintScreen(*m_scope, &window);
        layout->addWidget(weight);
        // Two of the three stored products are sold by weight; Phone must not be offered here.
        QVERIFY(waitFor([&] { return weight->state().weighedProducts().size() == 2; }));
        weight->state()._selectProduct(weight->state().weighedProducts().constFirst());
        auto *barcodeLabel = testseam::named<QLabel>(weight, u"weightPreviewBarcode"_s);
        QVERIFY(barcodeLabel);
        QTRY_VERIFY(barcodeLabel->isVisible());
        const QFont digits = barcodeLabel->font();
        // QFontInfo describes the font really used, while QFont holds only what was asked for. A
        // missing monospaced font would show up here.
        QVERIFY(QFontInfo(digits).fixedPitch());
        QVERIFY2(
            digits.bold(), qPrintable(digits.toString() + u" / "_s + barcodeLabel->property("variant").toString()));
        QCOMPARE(digits.letterSpacingType(), QFont::AbsoluteSpacing);
        QCOMPARE(digits.letterSpacing(), qreal(AppTheme::kBarcodeTextSpacing));
        QCOMPARE(QFontInfo(digits).pixelSize(), AppTheme::kCodeEntryPx);
        QList<QFrame *> tiles;
        // The search is repeated inside the condition because the tiles may appear only after the
        // event loop has run; tiles keeps the result of the last try.
        QTRY_VERIFY((tiles = weight->findChildren<QFrame *>(u"weightTile"_s)).size() == 2);
        QTRY_VERIFY(std::count_if(tiles.cbegin(), tiles.cend(), [](const QFrame *tile) {
            return tile->property("tone").toString() == u"selected"_s;
        }) == 1);
        // Picked apart by the sheet: the chosen tile's inside differs from the other's.
        const auto inside = [](QFrame *tile) { return tile->grab().toImage().pixelColor(tile->width() / 2, 3); };
        // One pixel at mid-width, three rows from the top, stands for each tile's fill. The test
        // asks only that the two differ, so neither the order of the tiles nor the exact colours
        // matter.
        QVERIFY(inside(tiles[0]) != inside(tiles[1]));
    }

    // Unlike the reading test, this one goes through start(), so the weight has to arrive by
    // polling alone.
    void pollingStopsWithThePage()
    {
        WeightScaleConfig config;
        config.enabled = true;
        config.comPort = u"COM3"_s;
        PreferenceStore::setValue(StorageService::Keys::weightScaleConfig, config.toJsonString());
        makeScope();
        QVERIFY(waitFor([&] { return m_scope->get<WeightScaleProvider>().config().enabled; }));
        WeightLabelState state(m_scope->get<ProductProvider>(), m_scope->get<WeightScaleProvider>(),
            m_scope->get<SettingsProvider>(), m_scope->get<LabelPrinterProvider>());
        state.start();
        QVERIFY(state.isPolling());
        // The 1.0 kg comes from the default script in init(). Waiting for it proves polling really
        // ran, without which the check after the stop would show nothing.
        QVERIFY(waitFor([&] { return state.weightText() == u"1.000"_s; }));
        state._stopWeightReading();
        // Counted after the stop, so any read begun before it is already included.
        const int reads = ScriptedScale::reads;
        // The count has to stay the same for 1.5 seconds, long enough for a poll that was still
        // running to show itself.
        QVERIFY(testsupport::holdsFor([&] { return ScriptedScale::reads == reads; }, 1500));
    }
};

// The tests show real widgets, so this main has to create a QApplication. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestLabelRunStates)
#include "tst_label_run_states.moc"
