// The payment screens in a window against the stand-in shop: an administrator keeps the payment
// methods (switching one off, a refused name, the system method's fixed name), and imports a
// merchant's QR picture through the stand-in's reading service into the shop setting the QR view
// then draws from.
#include "../api/api_test_support.h"
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "../common/qr_reader.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "answers_out_of_order.h"
#include "config/local_mode_config.h"
#include "config/payment_endpoints.h"
#include "core/app_scope.h"
#include "models/settings/maemanee_config.h"
#include "providers/login/auth_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/payment_method_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/settings/payment_integration_settings_screen.h"
#include "screens/settings/payment_method_form_screen.h"
#include "screens/settings/payment_method_list_screen.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "standin_server.h"
#include "store_fixture.h"
#include "utils/maemanee_qr_generator.h"
#include "utils/qr_code_image.h"
#include "widgets/dialogs/picture_picker.h"
#include "widgets/form_field.h"
#include "widgets/universal_qr_code.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Each test gets a fresh shop, scope and window from init() and signs in itself. Screens load in
// the background, so most checks on them use the QTRY macros, which keep the event loop running
// until the condition holds or the time is up.
class TstPaymentScreens final : public QObject
{
    Q_OBJECT

private:
    // cleanup() resets these by hand because member order would not do: left to the destructor,
    // m_cache would go before m_scope.
    std::unique_ptr<storetest::StoreFixture> m_stores;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;

    void signIn(const QString &user)
    {
        auto &auth = m_scope->get<AuthProvider>();
        const auto done = tasktest::run(auth.login(u"demo"_s, user, user + u"1234"_s));
        // Comparing with a filled optional turns down two cases at once: a login that failed and
        // left no value, and one that answered false.
        QCOMPARE(done.value, std::optional<bool>(true));
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    // The order matters: the shop must be running before its address is read, and the scope and
    // the cache must both exist before the app's objects are registered with them.
    void init()
    {
        m_stores = std::make_unique<storetest::StoreFixture>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        PaymentEndpoints::setForTests(QString(), QString(), m_shop->baseUrl().toString());
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        m_host = std::make_unique<screentest::ScreenHost>();
    }
    void cleanup()
    {
        // The window goes first, because its pages were built on the scope, then the scope, whose
        // objects were registered with the cache, and then the cache. The shop stays up until
        // nothing is left that could call it.
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        m_shop.reset();
        // The endpoints and the picker's prepared answer are static, not part of any object reset
        // here. Left set, they would carry over into the next test.
        PaymentEndpoints::setForTests({}, {}, {});
        PicturePicker::clearNextAnswer();
        m_stores.reset();
    }

    // One method is added, switched off and switched on again. Each step is checked in the list,
    // and the first two in the cart as well, which must follow without being reloaded by the test.
    void adminKeepsPaymentMethods()
    {
        signIn(u"admin"_s);
        auto *list = new PaymentMethodListScreen(*m_scope);
        m_host->show(list, u"/payment-methods"_s);
        // Both conditions are needed: a list that has not started loading is not loading either,
        // but it is still empty.
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && !list->methods().isEmpty(), 20000);
        QVERIFY(testseam::named<QPushButton>(list, u"paymentMethodAdd"_s)->isVisible());
        // A copy, so that its size can still be compared after the list has reloaded.
        const QList<PaymentMethod> seeded = list->methods();
        // The comparison is strict, so two methods with the same order count as sorted.
        QVERIFY(std::is_sorted(seeded.begin(), seeded.end(),
            [](const PaymentMethod &a, const PaymentMethod &b) { return a.displayOrder < b.displayOrder; }));
        // A system method is never offered for deletion.
        for (const PaymentMethod &m : seeded)
            QCOMPARE(list->canDelete(m), !m.isSystem);

        // Add one through the form: a one-letter name is refused, then saved with its order.
        tasktest::start(list->openForm(std::nullopt));
        PaymentMethodFormScreen *form = nullptr;
        // The form becomes the host's page only once the started task has got that far, hence the
        // retry. The cast gives null for any other page, so the loop also waits for the right
        // type.
        QTRY_VERIFY((form = qobject_cast<PaymentMethodFormScreen *>(m_host->page())));
        QVERIFY(testseam::named<FormField>(form, u"paymentMethodNameField"_s));
        // Three characters with the spaces, but one after trimming. The "at least 2" message below
        // shows that the length is taken from the trimmed name.
        testseam::named<FormField>(form, u"paymentMethodNameField"_s)->setText(u" Q "_s);
        QVERIFY(testseam::named<FormField>(form, u"paymentMethodOrderField"_s));
        // Trimmed as well: the saved method is expected to have order 7.
        testseam::named<FormField>(form, u"paymentMethodOrderField"_s)->setText(u" 7 "_s);
        QVERIFY(testseam::named<QPushButton>(form, u"paymentMethodSave"_s));
        QTest::mouseClick(testseam::named<QPushButton>(form, u"paymentMethodSave"_s), Qt::LeftButton);
        // Read right after the click without waiting, so the refusal has to come from the form
        // itself and not from a server answer.
        QCOMPARE(testseam::named<FormField>(form, u"paymentMethodNameField"_s)->errorText(),
            u"Payment method name must be at least 2 characters"_s);
        // Only the name is typed again; the order field still holds its text from before the
        // refused attempt.
        testseam::named<FormField>(form, u"paymentMethodNameField"_s)->setText(u"QR ร้าน"_s);
        QTest::mouseClick(testseam::named<QPushButton>(form, u"paymentMethodSave"_s), Qt::LeftButton);
        // A successful save brings the list back as the host's page. The cast gives both sides of
        // the comparison the same pointer type.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->page(), static_cast<QWidget *>(list), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->methods().size() == seeded.size() + 1, 20000);
        // Found by its name, as the test does not know the id the shop gave it.
        const auto added = std::find_if(
            list->methods().begin(), list->methods().end(), [](const PaymentMethod &m) { return m.name == u"QR ร้าน"; });
        QVERIFY(added != list->methods().end());
        QCOMPARE(added->displayOrder, 7);
        // The counter's cart has the new set at once, and follows a switch from the list too.
        const CartProvider &cart = m_scope->get<CartProvider>();
        // Three answers are kept apart: no value when the cart lacks the method, false when it has
        // it switched off, true when it is active. The cart is thus expected to keep inactive
        // methods too.
        const auto inCart = [&cart](const QString &name) -> std::optional<bool> {
            for (const PaymentMethod &m : cart.paymentMethods()) {
                if (m.name == name)
                    return m.isActive;
            }
            return std::nullopt;
        };
        QTRY_COMPARE_WITH_TIMEOUT(inCart(u"QR ร้าน"_s), std::optional<bool>(true), 20000);

        // With the filter "Inactive", the method switched on again leaves the list.
        const PaymentMethod method = *added;
        // Works on a copy of the record, because the list replaces its methods after a switch and
        // the iterator found above would no longer be valid. The method was active, so this turns
        // it off.
        tasktest::run(list->toggleStatus(method));
        QTRY_COMPARE_WITH_TIMEOUT(inCart(u"QR ร้าน"_s), std::optional<bool>(false), 20000);
        QVERIFY(testseam::named<QComboBox>(list, u"paymentMethodFilter"_s));
        testseam::named<QComboBox>(list, u"paymentMethodFilter"_s)->setCurrentIndex(2);
        // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the
        // test sends the signal itself.
        Q_EMIT testseam::named<QComboBox>(list, u"paymentMethodFilter"_s)->activated(2);
        // Just the method switched off above is left, since the demo shop's own methods are all
        // active.
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->methods().size() == 1, 20000);
        // Turns that method on while the filter still asks for inactive ones, so the reloaded list
        // must come back empty.
        tasktest::run(list->toggleStatus(list->methods().first()));
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->methods().isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snackBars->currentText(), u"Payment method enabled successfully"_s, 10000);
    }

    // Two filters answered out of order: the list keeps what the newer one asked for.
    void aSlowerOlderFilterDoesNotReplaceTheNewer()
    {
        signIn(u"admin"_s);
        auto *list = new PaymentMethodListScreen(*m_scope);
        m_host->show(list, u"/payment-methods"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && !list->methods().isEmpty(), 20000);
        const qsizetype active = list->methods().size(); // the demo shop's methods are all active
        // Put in between after the first load, so that the requests it holds back and reorders are
        // those of the two filter choices.
        testsupport::ForwardingProxy proxy(m_shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        // Sets the index and then sends activated() by hand, as a user's choice would.
        const auto choose = [list](int index) {
            QVERIFY(testseam::named<QComboBox>(list, u"paymentMethodFilter"_s));
            testseam::named<QComboBox>(list, u"paymentMethodFilter"_s)->setCurrentIndex(index);
            Q_EMIT testseam::named<QComboBox>(list, u"paymentMethodFilter"_s)->activated(index);
        };
        // Filter 2 (inactive) is asked for first and filter 1 (active) second, but the answers
        // arrive the other way round. If the late answer won, the list would show the shop's
        // inactive methods, of which there are none, instead of the active ones counted above.
        const QString failure = testsupport::answerOutOfOrder(proxy,
            { "GET", "/api/payment-methods", [&choose] { choose(2); }, [&choose] { choose(1); },
                [list, active] { return !list->isLoading() && list->methods().size() == active; } });
        // The helper returns a description of what went wrong; an empty text means the final
        // condition held.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // An empty text in an error column means that the field is accepted.
    void formChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("orderError");
        // Blanks alone are reported as a missing name, not as one that is too short. The empty
        // order passes, so that field may be left out.
        QTest::newRow("empty name") << u"   "_s << u""_s << u"Payment method name is required"_s << QString();
        // The last accepted length. This letter takes three bytes in UTF-8, so the limit counts
        // characters: 255 of them pass although they make 765 bytes.
        QTest::newRow("255 characters") << QString(255, u'ก') << u"0"_s << QString() << QString();
        QTest::newRow("256 characters") << QString(256, u'ก') << u"0"_s
                                        << u"Payment method name must not exceed 255 characters"_s << QString();
        // The whole text must be a number; the 7 at the front is not taken on its own.
        QTest::newRow("order with letters") << u"Cash"_s << u"7a"_s << QString() << u"Please enter a valid number"_s;
    }
    void formChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, order);
        QFETCH(QString, nameError);
        QFETCH(QString, orderError);
        // The checks are static and need no form or shop. They return no value for a good field,
        // which value_or() turns into the empty text of the table.
        QCOMPARE(PaymentMethodFormScreen::nameError(name).value_or(QString()), nameError);
        QCOMPARE(PaymentMethodFormScreen::orderError(order).value_or(QString()), orderError);
    }

    // Follows the import from picture to counter: choose the mode, read the picture, save, then
    // draw. The save button is checked before and after the reading, since it must be enabled only
    // once there is something to save.
    void adminImportsAMaeManeeQr()
    {
        signIn(u"admin"_s);
        auto &settings = m_scope->get<SettingsProvider>();
        tasktest::run(settings.loadSettings(true));
        auto *page = new PaymentIntegrationSettingsScreen(*m_scope);
        m_host->show(page, u"/payment-integration-settings"_s);
        QTRY_VERIFY_WITH_TIMEOUT(page->isLoaded(), 20000);
        QCOMPARE(page->selectedMode(), u"promptpay"_s);
        // The gateway key is typed hidden and cannot be revealed.
        QVERIFY(testseam::named<FormField>(page, u"beamApiKey"_s));
        QCOMPARE(testseam::named<FormField>(page, u"beamApiKey"_s)->lineEdit()->echoMode(), QLineEdit::Password);
        // The eye button is searched for inside this field among the shown widgets, so an empty
        // result means that the user has nothing to press.
        QVERIFY(testseam::shownNamed<QToolButton>(testseam::named<FormField>(page, u"beamApiKey"_s), u"formFieldEye"_s)
                    .isEmpty());
        QVERIFY(testseam::named<QWidget>(page, u"promptPayPanel"_s)->isVisible());

        // Choosing the mode shows its panel before anything is saved.
        QVERIFY(testseam::named<QComboBox>(page, u"qrModeBox"_s));
        // Looks the mode up by its stored data and not by position, so reordering the box does not
        // break the test. A missing mode would give -1.
        const int index = testseam::named<QComboBox>(page, u"qrModeBox"_s)->findData(u"maemanee"_s);
        testseam::named<QComboBox>(page, u"qrModeBox"_s)->setCurrentIndex(index);
        Q_EMIT testseam::named<QComboBox>(page, u"qrModeBox"_s)->activated(index);
        QVERIFY(testseam::named<QWidget>(page, u"maemaneePanel"_s)->isVisible());
        // Searched from the panel down, so an importSave button in another panel cannot be taken
        // for this one.
        QVERIFY(testseam::named<QPushButton>(testseam::named<QWidget>(page, u"maemaneePanel"_s), u"importSave"_s));
        QVERIFY(!testseam::named<QPushButton>(testseam::named<QWidget>(page, u"maemaneePanel"_s), u"importSave"_s)
                     ->isEnabled());

        // The shop's own Mae Manee QR code as a picture, read by the stand-in's service.
        const QString shopQr
            = MaeMaNeeQRGenerator::generatePayload(u"010753600031508"_s, u"7"_s, u"014000001512345"_s, 0);
        const QImage qr = QrCodeImage::render(shopQr, QrCodeImage::ErrorCorrection::L);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Enlarged by a whole factor with Qt's default fast scaling, which does not smooth: each
        // pixel becomes an 8 by 8 block and the edges stay sharp for the reader.
        qr.scaled(qr.size() * 8).save(&buffer, "PNG");
        // Must be set before selectImage(), which takes this answer in place of a picture the user
        // would choose.
        PicturePicker::setNextAnswer(PickedPicture::fromBytes(u"qr.png"_s, png));
        tasktest::run(page->selectImage(MerchantQrImport::App::MaeManee));
        QTRY_VERIFY(!page->isImportBusy(MerchantQrImport::App::MaeManee));
        // Compared as text, so the key order counts too. The reference went into the code as "7"
        // and comes back padded with leading zeros.
        QCOMPARE(page->importConfigText(MerchantQrImport::App::MaeManee),
            u"{\"BILLER_ID\":\"010753600031508\",\"SHOP_ID\":\"014000001512345\",\"REFERENCE_ID\":\"0000000000000007\"}"_s);
        QVERIFY(testseam::named<QPushButton>(testseam::named<QWidget>(page, u"maemaneePanel"_s), u"importSave"_s)
                    ->isEnabled());
        m_host->screenshot(u"payment_integration_maemanee"_s);

        tasktest::run(page->saveImportedConfig(MerchantQrImport::App::MaeManee));
        // Waits on the settings provider and not on the page, because that is where the counter
        // takes the configuration from.
        QTRY_VERIFY_WITH_TIMEOUT(settings.maeMaNeeConfigObj().has_value(), 20000);
        QCOMPARE(settings.maeMaNeeConfigObj()->billerId(), u"010753600031508"_s);
        // The counter's QR view now draws a Mae Manee code of these ids.
        UniversalQRCode view(u"maemanee"_s, std::nullopt, 99, &settings, nullptr);
        QCOMPARE(view.content().kind, QrPaymentContent::Kind::Code);
        QVERIFY(view.content().payload.contains(u"010753600031508"_s));
    }

    // When the service finds no code in the picture, the page offers a dialog for typing the
    // payload. A typed text that does not hold what is needed must leave the page as it was
    // before.
    void unreadablePictureOpensTheTypedPayload()
    {
        signIn(u"admin"_s);
        auto *page = new PaymentIntegrationSettingsScreen(*m_scope);
        m_host->show(page, u"/payment-integration-settings"_s);
        QTRY_VERIFY_WITH_TIMEOUT(page->isLoaded(), 20000);
        // A valid picture without any code in it, so it is the reading that fails and not the
        // loading of the file.
        QImage blank(64, 64, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        blank.save(&buffer, "PNG");
        PicturePicker::setNextAnswer(PickedPicture::fromBytes(u"blank.png"_s, png));
        // Started but not run to its end: the task waits for the dialog, which is answered further
        // down, so running it here would block the test.
        auto picked = tasktest::start(page->selectImage(MerchantQrImport::App::MaeManee));
        QDialog *dialog = nullptr;
        // Searched from the window, as the dialog need not be a child of the page.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = page->window()->findChild<QDialog *>(u"qrPayloadDialog"_s)), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snackBars->currentText(),
            u"❌ เกิดข้อผิดพลาด: Exception: ไม่สามารถ decode QR ได้\n\n💡 จะเปิด Manual Input ให้"_s, 10000);
        // A typed payload without a reference is refused.
        dialog->findChild<QPlainTextEdit *>(u"qrPayloadEntry"_s)->setPlainText(u"30120102AB0202CD"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"qrPayloadOk"_s), Qt::LeftButton);
        // With the dialog answered, the task can now end.
        QVERIFY(tasktest::finish(picked));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snackBars->currentText(), u"❌ Extract ไม่สำเร็จ กรุณาเปลี่ยนรูปใหม่"_s, 10000);
        // After the refusal the import can be tried again, but there is still nothing to save.
        QVERIFY(!page->isImportBusy(MerchantQrImport::App::MaeManee));
        QVERIFY(testseam::named<QPushButton>(testseam::named<QWidget>(page, u"maemaneePanel"_s), u"importSave"_s));
        QVERIFY(!testseam::named<QPushButton>(testseam::named<QWidget>(page, u"maemaneePanel"_s), u"importSave"_s)
                     ->isEnabled());
    }
};

// Needs a full QApplication, since the tests create widgets.
QTEST_MAIN(TstPaymentScreens)
#include "tst_payment_screens.moc"
