// The weight label from the scale to the cart, against the stand-in shop: the weight page reads a
// socat pseudo-terminal scale, prints the label of the shop's weighed product, the printed
// picture's barcode is read back, and those digits scanned at the counter put the product into
// the cart at that weight.
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../scale/pty_scale.h"
#include "api_test_support.h"
#include "recording_label_runner.h"
#include "store_fixture.h"
#include "wait_for.h"

#include "core/app_scope.h"
#include "printing/print_fonts.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/labels/weight_label_state.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/labels/weight_barcode_print_screen.h"
#include "screens/selling/pos_screen.h"
#include "services/api/base_api_service.h"
#include "services/devices/weight_scale_service.h"
#include "services/labels/label_barcode_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "shell/app_objects.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

using namespace Qt::StringLiterals;
using tasktest::run;

// One long case, because each step feeds on the one before: the product created in the shop is the
// one the page lists, the picture the runner recorded supplies the digits, and those digits are
// the only thing handed to the counter.
class TestWeightLabelRoundTrip final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fonts are loaded once, before any label is drawn.
    void initTestCase() { PrintFonts::load(qEnvironmentVariable("ORDELO_DATA_DIR")); }

    void scaleToLabelToCart()
    {
        scaletest::PtyScale pty;
        // Without socat there is no scale to read, so the case is skipped instead of failed.
        if (!pty.available())
            QSKIP("socat is not installed");
        // The port path is used only after the terminal pair is up.
        QVERIFY(testsupport::waitFor([&] { return pty.ready(); }));
        // The scale reports 1.250 kg, and this figure is followed to the end: "1.250 kg" on the
        // page, 01250 in the barcode, 1.25 in the cart.
        pty.setPacket(scaletest::framed("S +0001.250 kg"));
        storetest::StoreFixture stores;
        labeltest::RunnerScope printers;
        // The picture file may vanish a millisecond after printing, so the checks below read the
        // image the runner kept and never the file.
        LabelBarcodeService::setImageLifetimeMs(1);

        // Declared before the shop that keeps its data there, so the folder is removed only after
        // the shop is gone.
        QTemporaryDir files;
        standin::StandinOptions options;
        options.dataFolder = files.path();
        standin::StandinServer shop(options);
        QVERIFY2(shop.start(), qPrintable(shop.errorString()));
        StandinClient client;
        const QString token = client.login(shop);
        QVERIFY(!token.isEmpty());
        // The shop's product sold by the kilogram, its five-digit barcode what its labels carry.
        const auto created = client.signedCall(shop, "POST", u"/api/products"_s,
            R"({"name":"หมูสับ","barcode":"56789","price":120,"cost":90,"category_id":4,"is_weight":true})");
        QCOMPARE(created.status, 201);
        // The token and the shop's address are set before the providers are created, so their
        // requests go to this shop with a login.
        BaseApiService::storeToken(token);
        standintest::pointAt(shop, u"demo"_s);
        WeightScaleConfig scale;
        scale.enabled = true;
        scale.comPort = pty.portPath();
        // The scale's setting goes in through the store, ahead of the objects that are to use it.
        PreferenceStore::setValue(StorageService::Keys::weightScaleConfig, scale.toJsonString());

        auto scope = std::make_unique<core::AppScope>();
        auto cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*scope, *cache);
        QVERIFY(run(scope->get<SettingsProvider>().loadSettings()).done);
        LabelPrinterSettings settings;
        settings.printerName = u"Label Printer"_s;
        settings.labelWidth = u"50"_s;
        settings.labelHeight = u"40"_s;
        // Held only, not saved; the page prints with the record the provider holds.
        scope->get<LabelPrinterProvider>().updateSettings(settings);

        auto host = std::make_unique<screentest::ScreenHost>(QSize(1366, 768));
        auto *page = new WeightBarcodePrintScreen(*scope);
        host->show(page, u"/weight-barcode-print"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().weighedProducts().isEmpty(), 15000);
        // The first weighed product is taken without a search, and the barcode check on the next
        // line makes sure it is the one created above.
        const Product pork = page->state().weighedProducts().constFirst();
        QCOMPARE(pork.barcode, std::optional(u"56789"_s));
        page->state()._selectProduct(pork);
        QTRY_VERIFY_WITH_TIMEOUT(page->state().isPolling(), 5000);
        auto *weightLabel = testseam::named<QLabel>(page, u"weightFigure"_s);
        QVERIFY(weightLabel);
        // On a timeout the page's own message is shown, which tells a scale error from a weight
        // that never came.
        QTRY_VERIFY2_WITH_TIMEOUT(
            weightLabel->text() == u"1.250 kg"_s, qPrintable(page->state().messageText().value_or(u"-"_s)), 15000);
        auto *printButton = testseam::named<QPushButton>(page, u"weightPrintButton"_s);
        QVERIFY(printButton);
        QTRY_VERIFY_WITH_TIMEOUT(printButton->isEnabled(), 5000);
        auto *barcodeLabel = testseam::named<QLabel>(page, u"weightPreviewBarcode"_s);
        QVERIFY(barcodeLabel);
        // Read before the click, so the printed barcode is compared with what the user saw when
        // pressing the button.
        const QString preview = barcodeLabel->text();
        QTest::mouseClick(printButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(printers.runner->jobs.size(), 1, 10000);

        // One byte per pixel, as the Lum format expects. The ZXing view only points into this
        // image, so it must live until the barcode is read, and the row length is passed because
        // QImage may pad its rows.
        const QImage grey = printers.runner->jobs[0].image.convertToFormat(QImage::Format_Grayscale8);
        const ZXing::ImageView view(
            grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
        ZXing::DecodeHints hints;
        // Only EAN-13 is looked for, so nothing else on the label can be taken for the barcode.
        hints.setFormats(ZXing::BarcodeFormat::EAN13);
        const QString printed = QString::fromStdString(ZXing::ReadBarcode(view, hints).text());
        QCOMPARE(printed, preview);
        // Prefix 21, then the product's 56789; the five weight digits and the check digit follow.
        QVERIFY(printed.startsWith(u"2156789"_s));

        // At the counter.
        auto *pos = new POSScreen(*scope);
        host->show(pos, u"/pos"_s);
        // The scan has to find the product by its barcode, so the list must have arrived first.
        QTRY_VERIFY_WITH_TIMEOUT(!scope->get<ProductProvider>().products().isEmpty(), 15000);
        QVERIFY(run(pos->onBarcodeScanned(printed)).done);
        CartProvider &cart = scope->get<CartProvider>();
        QTRY_COMPARE_WITH_TIMEOUT(cart.items().size(), 1, 10000);
        QCOMPARE(cart.items().first().productId, pork.id);
        // The digits 01250 are 1250 g, so the cart holds 1.25 kg of the product and not one piece.
        QCOMPARE(cart.items().first().quantity, 1.25);
        // The host goes first because its screens use the scope, then the scope while the cache
        // given to registerAll still exists. Left to the order of the locals, the cache, declared
        // after the scope, would be destroyed before it.
        host.reset();
        scope.reset();
    }
};

QTEST_MAIN(TestWeightLabelRoundTrip)
#include "tst_weight_label_round_trip.moc"
