// Pictures of the settings pages: the settings column, the service, scale, payment and
// printing settings with the QR views, the database page and the layer of an unreachable
// server; the dot-matrix form editor; and the serial and weight label runs with their labels.
#include "../common/named_widget.h"
#include "screenshot_support.h"

#include "printing/label_images.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/devices/weight_scale_provider.h"
#include "providers/labels/serial_label_state.h"
#include "providers/labels/weight_label_state.h"
#include "providers/products/product_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/connection_error_provider.h"
#include "screens/dotmatrix/dot_matrix_canvas.h"
#include "screens/dotmatrix/dot_matrix_settings_screen.h"
#include "screens/dotmatrix/dot_matrix_visual_editor.h"
#include "screens/labels/label_printer_settings_screen.h"
#include "screens/labels/serial_barcode_print_screen.h"
#include "screens/labels/weight_barcode_print_screen.h"
#include "screens/purchasing/purchase_order_detail_screen.h"
#include "screens/settings/a4_receipt_settings_screen.h"
#include "screens/settings/database_management_screen.h"
#include "screens/settings/payment_integration_settings_screen.h"
#include "screens/settings/payment_method_form_screen.h"
#include "screens/settings/payment_method_list_screen.h"
#include "screens/settings/print_settings_screen.h"
#include "screens/settings/service_settings_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/weight_scale_config_screen.h"
#include "services/devices/weight_scale_service.h"
#include "widgets/dialogs/picture_picker.h"
#include "widgets/server_error_overlay.h"
#include "widgets/universal_qr_code.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace shots;

// Walks the settings and label pages in the running program and saves a picture of each state.
// Most pages are opened by route name, found again as a child of the current page and photographed
// once their own loading flags say they are ready. Each test method builds its own Program for
// each language row, and pages within a method share its providers, so a setting saved early is
// seen by later pages. The label test also puts a made-up scale into the global WeightScaleService
// factory and takes it out at the end.
class TestScreenshotsSettings final : public ScreenshotTest
{
    Q_OBJECT

private Q_SLOTS:
    // The shift's opening form, a page not in this build, the settings column and the settings
    // pages reached from it, and the error layer of an unreachable server over the last of them.
    void settingsPages_data() { languageRows(); }
    void settingsPages()
    {
        pointAtShop();
        Program program;
        openBackOffice(program);
        if (QTest::currentTestFailed())
            return;
        shoot(program, u"shift_open"_s);

        program.nav().pushNamed(u"/settings"_s);
        SettingsScreen *settings = nullptr;
        // The column is one of several bodies the screen can show, so visibility alone would not
        // tell that the cards are up.
        QTRY_VERIFY_WITH_TIMEOUT((settings = program.page()->findChild<SettingsScreen *>()) && settings->isVisible()
                && settings->body() == SettingsScreen::Body::Column,
            10000);
        settle();
        // Checked again after settling, because the body may have changed while pending events
        // were handled.
        QTRY_VERIFY_WITH_TIMEOUT(settings->body() == SettingsScreen::Body::Column, 10000);
        shoot(program, u"settings"_s);
        // The whole column of cards, as one tall picture.
        auto *column = settings->findChild<QScrollArea *>(u"settingsColumn"_s);
        QVERIFY(column);
        // The widget inside the scroll area has the full height of the column, while the scroll
        // area itself would give only the part in view.
        shootWidget(column->widget(), u"settings_cards"_s, u"settings cards"_s);

        program.nav().pushReplacementNamed(u"/service-settings"_s);
        ServiceSettingsScreen *service = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((service = program.page()->findChild<ServiceSettingsScreen *>())
                && service->isVisible() && !service->isLoading(),
            10000);
        shoot(program, u"service_settings"_s);

        program.nav().pushReplacementNamed(u"/weight-scale-config"_s);
        WeightScaleConfigScreen *scaleSettings = nullptr;
        // The page is ready when its stack has moved to index 1 and at least one port is listed.
        // The ports are part of the picture, so the stack alone is not enough.
        QTRY_VERIFY_WITH_TIMEOUT((scaleSettings = program.page()->findChild<WeightScaleConfigScreen *>())
                && scaleSettings->isVisible()
                && testseam::named<QStackedWidget>(scaleSettings, u"weightScaleBody"_s)->currentIndex() == 1
                && !scaleSettings->ports().isEmpty(),
            10000);
        shoot(program, u"weight_scale_settings"_s);

        program.nav().pushReplacementNamed(u"/api-params"_s);
        QTRY_VERIFY(program.page()->findChild<QWidget *>(u"apiParameterInfoScreen"_s)
            && program.page()->findChild<QWidget *>(u"apiParameterInfoScreen"_s)->isVisible());
        shoot(program, u"api_parameters"_s);

        program.nav().pushReplacementNamed(u"/payment-methods"_s);
        PaymentMethodListScreen *methods = nullptr;
        // A filled list is required here, not just a finished load, because the edit form below
        // takes the first method from it.
        QTRY_VERIFY_WITH_TIMEOUT((methods = program.page()->findChild<PaymentMethodListScreen *>())
                && methods->isVisible() && !methods->isLoading() && !methods->methods().isEmpty(),
            10000);
        shoot(program, u"payment_methods"_s);
        // Without a method the form opens empty for a new one; the next call passes an existing
        // method and gets the form filled in.
        shootPushed(program, new PaymentMethodFormScreen(program.scope(), std::nullopt), u"payment_method_form"_s);
        // The forms are pushed over the list page and do not replace it, so the methods pointer is
        // still good here.
        shootPushed(program, new PaymentMethodFormScreen(program.scope(), methods->methods().constFirst()),
            u"payment_method_edit"_s);
        program.nav().pushReplacementNamed(u"/payment-integration-settings"_s);
        PaymentIntegrationSettingsScreen *integration = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((integration = program.page()->findChild<PaymentIntegrationSettingsScreen *>())
                && integration->isVisible() && integration->isLoaded(),
            10000);
        shoot(program, u"payment_integration_promptpay"_s);
        // PromptPay was photographed above as the page's opening state, so only the other two
        // modes are chosen here.
        for (const QString &mode : { u"maemanee"_s, u"beam"_s }) {
            QVERIFY(testseam::named<QComboBox>(integration, u"qrModeBox"_s));
            // Looks the mode up by the item's data and not its text, which differs from language
            // to language.
            const int index = testseam::named<QComboBox>(integration, u"qrModeBox"_s)->findData(mode);
            testseam::named<QComboBox>(integration, u"qrModeBox"_s)->setCurrentIndex(index);
            // QComboBox sends activated() only when a user picks an item, not from
            // setCurrentIndex(). It is sent by hand so that code listening for a user's choice
            // runs too.
            Q_EMIT testseam::named<QComboBox>(integration, u"qrModeBox"_s)->activated(index);
            shoot(program, u"payment_integration_"_s + mode);
        }
        // The QR view in its states, each on a page of its own.
        for (const auto &[mode, id, name] :
            { std::tuple { u"promptpay"_s, std::optional<QString>(u"0812345678"_s), u"qr_view_promptpay"_s },
                std::tuple { u"promptpay"_s, std::optional<QString>(), u"qr_view_promptpay_no_id"_s },
                std::tuple { u"beam"_s, std::optional<QString>(), u"qr_view_loading"_s },
                std::tuple { u"kshop"_s, std::optional<QString>(), u"qr_view_not_configured"_s },
                std::tuple { u"cash"_s, std::optional<QString>(), u"qr_view_unsupported"_s } }) {
            // Each state gets a new page and a new view, so nothing shown for one mode carries
            // over to the next. The view is a child of the page and goes away with it.
            auto *page = new QWidget;
            auto *layout = new QVBoxLayout(page);
            layout->addWidget(new UniversalQRCode(mode, id, 1234.5, &program.scope().get<SettingsProvider>(),
                                  &program.scope().get<BeamQRProvider>(), page),
                0, Qt::AlignCenter);
            shootPushed(program, page, name);
        }
        shootPushed(program, new DatabaseManagementScreen(program.scope()), u"database_management"_s);
        // The print settings page, tab by tab, and the A4 document settings.
        program.nav().pushReplacementNamed(u"/print-settings"_s);
        PrintSettingsScreen *print = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (print = program.page()->findChild<PrintSettingsScreen *>()) && print->isVisible(), 10000);
        shoot(program, u"print_settings_printer"_s);
        // click() goes through the button's own signals as a user's click does, so the page reacts
        // to the change of mode.
        print->findChild<QRadioButton *>(u"modeWindowsRadio"_s)->click();
        shoot(program, u"print_settings_system_printer"_s);
        print->showTab(PrintSettingsScreen::Content);
        shoot(program, u"print_settings_content"_s);
        print->showTab(PrintSettingsScreen::Advanced);
        shoot(program, u"print_settings_advanced"_s);
        program.nav().pushReplacementNamed(u"/label-printer-settings"_s);
        LabelPrinterSettingsScreen *labelSettings = nullptr;
        // The printer field must have a value and the stack must be at index 1, otherwise the
        // picture could show the page before its settings are filled in.
        QTRY_VERIFY_WITH_TIMEOUT((labelSettings = program.page()->findChild<LabelPrinterSettingsScreen *>())
                && labelSettings->isVisible() && labelSettings->fields().printer.has_value()
                && testseam::named<QStackedWidget>(labelSettings, u"body"_s)->currentIndex() == 1,
            10000);
        shoot(program, u"label_printer_settings"_s);
        auto *labelForm = labelSettings->findChild<QScrollArea *>(u"labelSettingsForm"_s);
        QVERIFY(labelForm);
        // As with the settings cards, the inner widget is taken so that the form appears in full
        // and not just the part in view.
        shootWidget(labelForm->widget(), u"label_printer_settings_form"_s, u"label printer settings"_s);
        program.nav().pushReplacementNamed(u"/a4-receipt-settings"_s);
        A4ReceiptSettingsScreen *a4 = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (a4 = program.page()->findChild<A4ReceiptSettingsScreen *>()) && a4->isVisible() && !a4->isLoading(),
            10000);
        shoot(program, u"a4_receipt_settings"_s);
        // showColorPicker() hands back the dialog it opened, so there is no need to search for it.
        shootDialog(a4->showColorPicker(), u"dialog_a4_colour"_s);
        // The error layer of an unreachable server over the page.
        core::globalEventBus().fire(ConnectionErrorEvent { u"ไม่สามารถเชื่อมต่อกับเซิร์ฟเวอร์ได้"_s });
        QTRY_VERIFY(program.app->errorOverlay() && program.app->errorOverlay()->isVisible());
        shoot(program, u"connection_error"_s, program.app->errorOverlay());
        // The layer follows the provider's error, so clearing the error takes it down. The wait
        // after it proves that errorOverlay() is null again.
        program.scope().get<ConnectionErrorProvider>().clearError();
        QTRY_VERIFY(!program.app->errorOverlay());
        reportFaults();
    }

    // The dot-matrix settings page: its three tabs, the editor over a picture of a paper form
    // and zoomed in, and the reset question.
    void dotMatrixPages_data() { languageRows(); }
    void dotMatrixPages()
    {
        pointAtShop();
        Program program;
        useLanguage(program);
        QVERIFY(signIn(program, u"admin"_s, u"admin1234"_s, 15000));
        // Signing in moves the program to the shift page. Opening the settings before that move is
        // done could let it land on top of them.
        QTRY_COMPARE_WITH_TIMEOUT(program.nav().currentRouteName(), u"/shift-open"_s, 15000);
        program.nav().pushNamed(u"/dotmatrix-settings"_s);
        DotMatrixSettingsScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = program.page()->findChild<DotMatrixSettingsScreen *>())
                && screen->isVisible() && !screen->state().isLoading(),
            10000);
        // The first tab is the one shown on opening, so it is photographed without being chosen;
        // indexes 1 and 2 follow.
        shoot(program, u"dotmatrix_manual"_s);
        QVERIFY(testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s));
        testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s)->setCurrentIndex(1);
        shoot(program, u"dotmatrix_visibility"_s);
        testseam::named<QTabWidget>(screen, u"dotMatrixTabs"_s)->setCurrentIndex(2);
        shoot(program, u"dotmatrix_editor"_s);
        // A paper form with ruled boxes, as a shop would photograph it.
        QTemporaryDir folder;
        // The size has the proportions of an upright A4 sheet: 1697 / 1200 is about 1.414, the
        // same as 297 / 210.
        QImage form(1200, 1697, QImage::Format_RGB32);
        form.fill(QColor(0xFF, 0xF8, 0xE1));
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the image is saved.
            QPainter painter(&form);
            painter.setPen(QPen(QColor(0x8D, 0x6E, 0x63), 4));
            // The boxes keep a margin of 40 and share a right edge: 640 + 520 and 40 + 1120 both
            // end at 1160, where the ruled lines end as well.
            painter.drawRect(40, 40, 560, 300);
            painter.drawRect(640, 40, 520, 300);
            painter.drawRect(40, 380, 1120, 900);
            // Rules the large box, which spans 380 to 1280. The lines run from 460 in steps of 60
            // to 1240, fourteen in all; the next would be 1300, below the box.
            for (int y = 460; y < 1280; y += 60)
                painter.drawLine(40, y, 1160, y);
            painter.drawRect(640, 1320, 520, 300);
            QFont big = painter.font();
            // Set in pixels and not points, so the heading has the same size in the image whatever
            // the screen's resolution.
            big.setPixelSize(48);
            painter.setFont(big);
            painter.drawText(QRect(40, 1320, 560, 120), Qt::AlignCenter, u"ใบกำกับภาษี"_s);
        }
        const QString path = folder.filePath(u"form.png"_s);
        QVERIFY(form.save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The picker's answer carries the bytes of the PNG file, so they are read back from disk
        // and not taken from the image in memory.
        const QByteArray bytes = file.readAll();
        // The answer has to be set before the button is clicked, as the click asks the picker for
        // a file and no one is there to choose one.
        PicturePicker::setNextAnswer(PickedPicture { u"form.png"_s, path, bytes.size(), bytes });
        QVERIFY(testseam::named<QPushButton>(screen, u"dotMatrixUploadForm"_s));
        testseam::named<QPushButton>(screen, u"dotMatrixUploadForm"_s)->click();
        // The background arrives some time after the click, so the canvas is asked until it has
        // one. A picture taken earlier would show the editor without the form.
        QTRY_VERIFY(!testseam::named<DotMatrixCanvas>(screen, u"dotMatrixCanvas"_s)->background().isNull());
        QVERIFY(testseam::named<QSlider>(screen, u"dotMatrixOpacitySlider"_s));
        testseam::named<QSlider>(screen, u"dotMatrixOpacitySlider"_s)->setValue(5);
        shoot(program, u"dotmatrix_editor_form"_s);
        QVERIFY(testseam::named<DotMatrixCanvas>(screen, u"dotMatrixCanvas"_s));
        testseam::named<DotMatrixCanvas>(screen, u"dotMatrixCanvas"_s)->setZoom(2, QPointF(0, 0));
        shoot(program, u"dotmatrix_editor_zoomed"_s);
        QVERIFY(testseam::named<QToolButton>(screen, u"dotMatrixResetButton"_s));
        testseam::named<QToolButton>(screen, u"dotMatrixResetButton"_s)->click();
        QDialog *reset = nullptr;
        // The question is a plain QDialog, so it is found by its object name. It opens without
        // blocking, which lets the test go on after click().
        QTRY_VERIFY((reset = program.window.findChild<QDialog *>(u"dotMatrixResetDialog"_s)));
        shootDialog(reset, u"dialog_dotmatrix_reset"_s);
        reportFaults();
    }

    void labelRunPages_data() { languageRows(); }
    void labelRunPages()
    {
        // This test adds a product to the shop. A restart for each language row keeps the product
        // and its barcode from an earlier row out of the way.
        QVERIFY2(restartShop(), qPrintable(m_shop->errorString()));
        // The scale is on and weighs 1.25 kg.
        struct LabelScale final : IWeightScaleService
        {
            // Answers at once with the same weight whatever configuration it is given, so no
            // device is needed and the pictures do not vary.
            QCoro::Task<WeightResult> readWeight(WeightScaleConfig) override
            {
                WeightResult r;
                r.success = true;
                r.weight = 1.25;
                co_return r;
            }
            // Reports success and hands back the port it was asked about.
            QCoro::Task<ConnectionTestResult> testConnection(WeightScaleConfig c) override
            {
                co_return ConnectionTestResult { true, QString(), c.comPort };
            }
            QStringList getAvailablePorts() override { return {}; }
        };
        // The factory is set before the Program is built, so that the program's own scale code
        // gets this scale from the start. It makes a new LabelScale at each call.
        WeightScaleService::setFactory([] { return std::make_unique<LabelScale>(); });
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));
        ProductProvider &catalogue = program.scope().get<ProductProvider>();
        QVERIFY(tasktest::run(catalogue.loadProducts()).done);
        // The category of the new product is taken from the first product below, which needs a
        // list that is not empty.
        QTRY_VERIFY_WITH_TIMEOUT(!catalogue.products().isEmpty() && !catalogue.isLoading(), 15000);
        // A product sold by the kilogram, its five-digit barcode what its labels carry.
        Product pork;
        pork.name = u"หมูสับ (ชั่งน้ำหนัก)"_s;
        pork.barcode = u"56789"_s;
        pork.price = 120;
        pork.cost = 90;
        pork.isWeight = true;
        // Borrows a category that is known to exist in this shop instead of relying on a fixed id.
        pork.categoryId = catalogue.products().constFirst().categoryId;
        const auto created = tasktest::run(catalogue.createProduct(pork));
        QVERIFY2(created.value && created.value->product.id > 0, qPrintable(created.failureText()));
        // The catalogue was loaded before the new product existed. It is fetched again here so
        // that the weight page can offer the product.
        QVERIFY(tasktest::run(catalogue.reloadAllProducts()).done);
        QVERIFY(tasktest::run(catalogue.loadProducts()).done);
        QTRY_VERIFY_WITH_TIMEOUT(!catalogue.isLoading(), 15000);
        QVERIFY(tasktest::run(program.scope().get<SettingsProvider>().loadSettings()).done);

        // A run of seven serial numbers of a product.
        program.nav().pushReplacementNamed(u"/serial-barcode-print"_s);
        SerialBarcodePrintScreen *serial = nullptr;
        // The page needs the printer settings to lay out its labels, so they are waited for along
        // with the page.
        QTRY_VERIFY_WITH_TIMEOUT((serial = program.page()->findChild<SerialBarcodePrintScreen *>())
                && serial->isVisible() && serial->state().hasPrinterSettings(),
            10000);
        // Index 1 is the second product, so the catalogue must hold at least two.
        serial->state().selectProduct(catalogue.products().at(1));
        auto *prefixField = testseam::named<QLineEdit>(serial, u"serialPrefixField"_s);
        QVERIFY(prefixField);
        prefixField->setText(u"SN2026"_s);
        auto *startField = testseam::named<QLineEdit>(serial, u"serialStartField"_s);
        QVERIFY(startField);
        startField->setText(u"1"_s);
        auto *endField = testseam::named<QLineEdit>(serial, u"serialEndField"_s);
        QVERIFY(endField);
        // Both ends count: from 1 to 7 gives 7 - 1 + 1 = 7 labels.
        endField->setText(u"7"_s);
        auto *previewCard = testseam::named<QWidget>(serial, u"serialPreviewCard"_s);
        QVERIFY(previewCard);
        // The preview card is waited for after the product, prefix and both ends of the range are
        // in, and its appearance shows that the page has taken them up.
        QTRY_VERIFY(previewCard->isVisible());
        shoot(program, u"serial_barcode_print"_s);
        // The matches float over the page under the search field.
        auto *searchField = testseam::named<QLineEdit>(serial, u"serialSearchField"_s);
        QVERIFY(searchField);
        searchField->setFocus();
        // With the old text selected the typed letter replaces it, so the search is for that
        // letter alone and not for the text already there with a letter added.
        searchField->selectAll();
        // Real key events are sent because QLineEdit emits textEdited() for typing but not for
        // setText().
        QTest::keyClicks(searchField, u"a"_s);
        auto *matchList = testseam::named<QListView>(serial, u"serialMatchList"_s);
        QVERIFY(matchList);
        QTRY_VERIFY(matchList->isVisible());
        shoot(program, u"serial_barcode_print_matches"_s);

        // The weight page with the scale's reading and a weighed product chosen.
        WeightScaleConfig scale;
        // The scale is switched on before the page opens. The port need not exist on this machine,
        // since LabelScale takes no notice of it.
        scale.enabled = true;
        scale.comPort = u"COM3"_s;
        // A save that failed without a value and one that answered false both end the test here.
        QVERIFY(tasktest::run(program.scope().get<WeightScaleProvider>().saveConfig(scale)).value.value_or(false));
        program.nav().pushReplacementNamed(u"/weight-barcode-print"_s);
        WeightBarcodePrintScreen *weight = nullptr;
        // The list of weighed products has to hold something, as its first entry is chosen next;
        // the pork created above has isWeight set for this.
        QTRY_VERIFY_WITH_TIMEOUT((weight = program.page()->findChild<WeightBarcodePrintScreen *>())
                && weight->isVisible() && !weight->state().weighedProducts().isEmpty(),
            10000);
        weight->state()._selectProduct(weight->state().weighedProducts().constFirst());
        auto *printButton = testseam::named<QPushButton>(weight, u"weightPrintButton"_s);
        QVERIFY(printButton);
        // The reading comes in after the product is chosen. The print button turning enabled is
        // taken as the sign that the page has all it needs.
        QTRY_VERIFY_WITH_TIMEOUT(printButton->isEnabled(), 10000);
        shoot(program, u"weight_barcode_print"_s);

        // The scale switched off.
        scale.enabled = false;
        // Saves the same configuration with only the switch changed, so the next picture differs
        // from the last by that alone.
        QVERIFY(tasktest::run(program.scope().get<WeightScaleProvider>().saveConfig(scale)).value.value_or(false));
        program.nav().pushReplacementNamed(u"/weight-barcode-print"_s);
        // The route is opened a second time, which builds a new page. The pointer is looked up
        // again because the old one belongs to the page that was replaced.
        QTRY_VERIFY_WITH_TIMEOUT((weight = program.page()->findChild<WeightBarcodePrintScreen *>())
                && weight->isVisible() && testseam::named<QLabel>(weight, u"weightMessage"_s)->isVisible(),
            10000);
        shoot(program, u"weight_barcode_print_scale_off"_s);

        // One picture of each new label.
        LabelPrinterSettings settings;
        settings.printerName = u"Label Printer"_s;
        settings.labelWidth = u"50"_s;
        settings.labelHeight = u"40"_s;
        // Drawn straight from the given values, without a page or a printer. The language in the
        // file name keeps the rows apart.
        LabelImages::serialImage(u"8850123456787"_s, u"กาแฟเย็นกระป๋อง"_s, u"SN20260001"_s, settings)
            .save(QStringLiteral("%1/label_serial-%2.png").arg(shotFolder(), m_language));
        // The values belong together: 1.25 kg at 120 a kilogram cost 150, and the pork's barcode
        // 56789 stands within the label's number.
        LabelImages::weightImage(u"หมูสับ (ชั่งน้ำหนัก)"_s, settings, u"2156789012500"_s, 150, 1.25)
            .save(QStringLiteral("%1/label_weight-%2.png").arg(shotFolder(), m_language));
        // The factory is global and would outlast this test, so it is emptied to keep the made-up
        // scale out of anything run afterwards.
        WeightScaleService::setFactory({});
        reportFaults();
    }
};

QTEST_MAIN(TestScreenshotsSettings)
#include "tst_screenshots_settings.moc"
