// The shop sign-up page driven through its widgets: the entry rules, the whole sign-up against the
// stand-in central service (code request, the code read from the stand-in, verification, the
// result dialog and the way back to the login page), a failed request, a new code request, going
// back to the shop's data, and the buttons a running verification locks.
#include "login_test_support.h"

#include "config/api_config.h"
#include "directory_server.h"
#include "screens/login/register_shop_screen.h"
#include "screens/login/shop_created_dialog.h"
#include "scripted_http_server.h"
#include "wait_for.h"

#include <QLabel>
#include <QPushButton>

using namespace logintest;
using testsupport::ScriptedHttpServer;
using testsupport::ScriptedResponse;

namespace {

const QString kPhone = QStringLiteral("0812345678");
const QString kEmail = QStringLiteral("owner@example.com");

// The answer to a successful code request. The page shows ref as its reference code and has to
// send token back with the verification.
QJsonObject codeSent(const QString &token, const QString &ref)
{
    return QJsonObject { { QStringLiteral("success"), true },
        { QStringLiteral("data"),
            QJsonObject { { QStringLiteral("token"), token }, { QStringLiteral("ref_code"), ref },
                { QStringLiteral("phone_number"), kPhone } } } };
}

} // namespace

// Each test starts its own central server and sets its address in ApiConfig before it shows the
// page, so no request depends on a server left from an earlier test.
class TstRegisterShop final : public QObject
{
    Q_OBJECT

private:
    // Made anew for every data row; the pages are shown in its host and built with its scope.
    std::unique_ptr<World> m_world;

    // The login page at the bottom of the stack and the sign-up page pushed over it.
    RegisterShopScreen *showSignUp()
    {
        // The page underneath gives the sign-up something to return to: finishing it must bring
        // the depth back to 1 and the route to /login.
        m_world->host->show(new QLabel(QStringLiteral("login")), QStringLiteral("/login"));
        auto *screen = new RegisterShopScreen(m_world->scope);
        m_world->host->nav.push(screen);
        return screen;
    }

    // Widgets are found by object name, so renaming one in the page breaks these tests even if
    // nothing visible changes.
    static QLineEdit *field(RegisterShopScreen *screen, const char *name)
    {
        return child<QLineEdit>(screen, QString::fromLatin1(name));
    }
    static QPushButton *button(RegisterShopScreen *screen, const char *name)
    {
        return child<QPushButton>(screen, QString::fromLatin1(name));
    }

    // All three fields are set every time; an empty string stands for a field the user left blank.
    static void fill(RegisterShopScreen *screen, const QString &shop, const QString &phone, const QString &email)
    {
        typeInto(field(screen, "register_shopname_field"), shop);
        typeInto(field(screen, "register_phone_field"), phone);
        typeInto(field(screen, "register_email_field"), email);
    }

    // Fills valid data, asks for a code and waits for the code step.
    static bool reachCodeStep(RegisterShopScreen *screen, const QString &shop = QStringLiteral("my_coffee_shop"))
    {
        fill(screen, shop, kPhone, kEmail);
        click(button(screen, "register_send_otp_button"));
        // Waits for the step and for the end of sending, because the buttons of the code step are
        // used right afterwards. The result is false after ten seconds, so callers wrap it in
        // QVERIFY.
        return QTest::qWaitFor([screen] { return screen->step() == 1 && !screen->isSending(); }, 10000);
    }

    // A hidden panel counts as empty, so a text left in an invisible label does not pass for a
    // shown message.
    static QString panelText(RegisterShopScreen *screen)
    {
        auto *text = child<QLabel>(screen, QStringLiteral("register_message_text"));
        return text->isVisible() ? text->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_world = std::make_unique<World>();
        // A failed check in init() keeps the test function from running on a world without its
        // folder.
        QVERIFY(m_world->device.folder.isValid());
    }
    void cleanup() { m_world.reset(); }

    // Each row spoils one field and leaves the other two valid, so the expected error line can
    // have only one cause.
    void entryRules_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("errorLine");
        QTest::addColumn<QString>("message");
        const QString length = QStringLiteral("ชื่อร้านต้องมีความยาว 3-50 ตัวอักษร");
        const QString chars = QStringLiteral("ใช้ได้เฉพาะ a-z, 0-9, และ _ เท่านั้น");
        const QString digits = QStringLiteral("เบอร์โทรศัพท์ต้องเป็นตัวเลข 9-20 หลัก");
        const QString mail = QStringLiteral("รูปแบบอีเมลไม่ถูกต้อง");
        const QString shopField = QStringLiteral("register_shopname_field_error");
        const QString phoneField = QStringLiteral("register_phone_field_error");
        const QString emailField = QStringLiteral("register_email_field_error");
        QTest::newRow("no shop") << QString() << kPhone << kEmail << shopField << QStringLiteral("กรุณากรอกชื่อร้านค้า");
        // One below the minimum of 3, made of allowed letters so that only the length can refuse
        // it.
        QTest::newRow("two characters") << "ab" << kPhone << kEmail << shopField << length;
        // One above the maximum of 50.
        QTest::newRow("51 characters") << QString(51, u'a') << kPhone << kEmail << shopField << length;
        QTest::newRow("capital letter") << "My_shop" << kPhone << kEmail << shopField << chars;
        QTest::newRow("Thai letters") << "ร้านกาแฟ" << kPhone << kEmail << shopField << chars;
        QTest::newRow("no phone") << "my_shop" << QString() << kEmail << phoneField
                                  << QStringLiteral("กรุณากรอกเบอร์โทรศัพท์");
        // Eleven digits would be long enough; it is the plus sign that is refused.
        QTest::newRow("leading plus") << "my_shop"
                                      << "+66812345678" << kEmail << phoneField << digits;
        // Eight and, in the next row, 21 digits lie just outside the range of 9 to 20.
        QTest::newRow("eight digits") << "my_shop"
                                      << "08123456" << kEmail << phoneField << digits;
        QTest::newRow("21 digits") << "my_shop" << QString(21, u'1') << kEmail << phoneField << digits;
        QTest::newRow("no e-mail") << "my_shop" << kPhone << QString() << emailField << QStringLiteral("กรุณากรอกอีเมล");
        // There is no dot after the @, so the address has no ending.
        QTest::newRow("no domain") << "my_shop" << kPhone << "owner@example" << emailField << mail;
        // The form is otherwise complete; the six letters of the ending are too many for the
        // page's rule.
        QTest::newRow("long ending") << "my_shop" << kPhone << "owner@example.coffee" << emailField << mail;
    }
    void entryRules()
    {
        QFETCH(QString, shop);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, errorLine);
        QFETCH(QString, message);
        // Gets no scripted answers; it is there to count requests that must not come.
        ScriptedHttpServer central;
        ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString());
        RegisterShopScreen *screen = showSignUp();
        fill(screen, shop, phone, email);
        click(button(screen, "register_send_otp_button"));
        // The column holds the object name of the label that belongs to the spoiled field.
        auto *line = child<QLabel>(screen, errorLine);
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), message);
        // The count is watched for 200 ms, since a request started by the click would reach the
        // server only later and a single look would miss it.
        QVERIFY(testsupport::holdsFor([&central] { return central.requestCount() == 0; }, 200));
        QCOMPARE(screen->step(), 0);
    }

    void signUpAgainstTheStandIn()
    {
        // Unlike the scripted server this one keeps state: it issues a code, records the shop and
        // later refuses the same name. The steps below build on each other and cannot be
        // reordered.
        standin::DirectoryServer central;
        QVERIFY2(central.start(), qPrintable(central.errorString()));
        ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString());
        RegisterShopScreen *screen = showSignUp();
        fill(screen, QStringLiteral("new_shop"), kPhone, kEmail);
        testsupport::deliverQueued(); // the pushed page lays itself out
        m_world->host->screenshot(QStringLiteral("register_shop_screen"));

        click(button(screen, "register_send_otp_button"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->step() == 1, 10000);
        // Checked before the lines below dereference it. The reference is made by the service, so
        // the expected texts are put together from what the page holds.
        QVERIFY(screen->referenceCode());
        QCOMPARE(m_world->snackText(),
            QStringLiteral("ส่ง OTP ไปที่ ") + kPhone + QStringLiteral(" แล้ว\nRef: ") + *screen->referenceCode());
        QCOMPARE(m_world->host->snackBars->currentKind(), core::SnackBarHost::Kind::Success);
        QCOMPARE(child<QLabel>(screen, QStringLiteral("register_ref_code"))->text(),
            QStringLiteral("Ref Code: ") + *screen->referenceCode());
        const std::optional<QString> code = central.lastOtpCode(kPhone);
        QVERIFY(code);
        QCOMPARE(apitest::countLinesContaining(*code), 0); // only the stand-in shows the code

        // A wrong code first: the service's text in the panel, and the code step stays.
        QString wrong = *code;
        // Changes only the first digit, so the code stays six digits long, passes the entry rule
        // and reaches the service: 123456 becomes 223456, and 912345 becomes 112345 because 9 has
        // no next digit.
        wrong[0] = wrong[0] == u'9' ? u'1' : QChar(wrong[0].unicode() + 1);
        typeInto(field(screen, "register_otp_field"), wrong);
        click(button(screen, "register_verify_button"));
        // Both conditions are needed: the end of the verification alone would not show that a
        // message arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isVerifying() && screen->message(), 10000);
        QCOMPARE(panelText(screen), QStringLiteral("รหัส OTP ไม่ถูกต้อง"));

        // No new code is requested in between, so a wrong attempt must leave the token and the
        // code usable.
        typeInto(field(screen, "register_otp_field"), *code);
        click(button(screen, "register_verify_button"));
        ShopCreatedDialog *result = nullptr;
        // The pointer is assigned inside the polled condition, which stays false until the dialog
        // is open.
        QTRY_VERIFY_WITH_TIMEOUT((result = openDialog<ShopCreatedDialog>(*m_world)) != nullptr, 10000);
        // The page stays in its verifying state beneath the dialog, so it cannot start a second
        // verification.
        QVERIFY(screen->isVerifying());
        QStringList texts;
        // Texts are gathered from all labels, which checks what the dialog says without fixing
        // where it says it.
        for (const QLabel *label : result->findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("new_shop")));
        QVERIFY(texts.contains(QStringLiteral("active")));
        QVERIFY(texts.contains(kPhone)); // the first administrator's password
        QVERIFY(texts.contains(QStringLiteral("Shop created successfully")));
        QVERIFY(texts.contains(QStringLiteral("ระบบได้ส่งข้อมูลการเข้าใช้งานไปยัง ") + kEmail + QStringLiteral(" แล้ว")));
        // The dialog shows what was answered; this asks the service whether the shop really
        // exists.
        QVERIFY(central.shops().find(QStringLiteral("new_shop")));

        result->reject(); // Escape leaves it open
        QVERIFY(result->isVisible());
        click(result->findChild<QPushButton *>(QStringLiteral("shop_created_login_button")));
        // The button closes the dialog and also takes the sign-up page off the stack.
        QTRY_COMPARE(m_world->host->nav.depth(), 1);
        QCOMPARE(m_world->host->routeName(), QStringLiteral("/login"));

        // The name is taken now.
        screen = showSignUp();
        // A new page with the name created above; the refusal comes from the service, since the
        // name itself meets the entry rules.
        fill(screen, QStringLiteral("new_shop"), kPhone, kEmail);
        click(button(screen, "register_send_otp_button"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isSending() && screen->message(), 10000);
        QCOMPARE(screen->step(), 0);
        QCOMPARE(panelText(screen), QStringLiteral("ชื่อร้านค้านี้ถูกใช้แล้ว"));
    }

    void refusedRequestShowsTheDefaultText()
    {
        // Status 201 is no success, and a body without "error" or "message" gives the default text.
        ScriptedHttpServer central;
        // The body is that of a full success, so the status alone makes this a failure.
        central.respondJson("POST", "/api/public/otp/request", 201, codeSent(QStringLiteral("t"), QStringLiteral("R")));
        ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString());
        RegisterShopScreen *screen = showSignUp();
        fill(screen, QStringLiteral("my_shop"), kPhone, kEmail);
        click(button(screen, "register_send_otp_button"));
        // Read right after the click: the page must lock itself before any answer arrives, or a
        // second click could send again.
        QVERIFY(screen->isSending());
        QVERIFY(!field(screen, "register_phone_field")->isEnabled());
        QTRY_VERIFY(!screen->isSending());
        QCOMPARE(screen->step(), 0);
        QCOMPARE(panelText(screen), QStringLiteral("Failed to send OTP"));
        // The fields open again with their text kept, so the user can retry without typing
        // everything anew.
        QVERIFY(field(screen, "register_phone_field")->isEnabled());
        QCOMPARE(field(screen, "register_phone_field")->text(), kPhone);
    }

    void codeEntryRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QStringLiteral("กรุณากรอกรหัส OTP");
        // One digit short of six.
        QTest::newRow("five digits") << QStringLiteral("12345") << QStringLiteral("รหัส OTP ต้องมี 6 หลัก");
    }
    void codeEntryRules()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        ScriptedHttpServer central;
        central.respondJson("POST", "/api/public/otp/request", 200, codeSent(QStringLiteral("t"), QStringLiteral("R")));
        ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString());
        RegisterShopScreen *screen = showSignUp();
        // The code field belongs to the second step, so one request for a code has to succeed
        // first.
        QVERIFY(reachCodeStep(screen));
        typeInto(field(screen, "register_otp_field"), code);
        click(button(screen, "register_verify_button"));
        // No waiting here: the page refuses by itself and shows the text in the shared panel, not
        // in a line below the field.
        QCOMPARE(panelText(screen), message);
        // Only the verification path is counted, because the request for the code has already
        // reached this server.
        QVERIFY(testsupport::holdsFor([&central] { return central.requestCount("/api/public/otp/verify") == 0; }, 200));
    }

    void newCodeReplacesTheTokenAndBackKeepsTheData()
    {
        ScriptedHttpServer central;
        // Answers are given in this order: the first click receives AAAA and the resend button
        // BBBB, each with its own token.
        central.respondSequence("POST", "/api/public/otp/request",
            { ScriptedResponse::json(200, codeSent(QStringLiteral("first"), QStringLiteral("AAAA"))),
                ScriptedResponse::json(200, codeSent(QStringLiteral("second"), QStringLiteral("BBBB"))) });
        // The verification is refused on purpose, which keeps the page in the code step for the
        // way back tested below.
        central.respondJson("POST", "/api/public/otp/verify", 400,
            QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("error"), QStringLiteral("ผิด") } });
        ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString());
        RegisterShopScreen *screen = showSignUp();
        QVERIFY(reachCodeStep(screen));
        QCOMPARE(screen->referenceCode(), QStringLiteral("AAAA"));

        click(button(screen, "register_resend_button"));
        // The new reference shows that the second answer has been taken over; verifying earlier
        // could still send the first token.
        QTRY_COMPARE(screen->referenceCode(), QStringLiteral("BBBB"));
        QCOMPARE(screen->step(), 1);
        typeInto(field(screen, "register_otp_field"), QStringLiteral("654321"));
        click(button(screen, "register_verify_button"));
        QTRY_COMPARE(panelText(screen), QStringLiteral("ผิด"));
        const QJsonObject sent = central.requests("/api/public/otp/verify").value(0).jsonObject();
        // Sending "first" here would mean that the resend changed the shown reference but not the
        // token behind it.
        QCOMPARE(sent.value(u"token").toString(), QStringLiteral("second"));
        QCOMPARE(sent.value(u"otp_code").toString(), QStringLiteral("654321"));
        // The request for a code does not carry the address, so the page has to keep it from the
        // first step until now.
        QCOMPARE(sent.value(u"email").toString(), kEmail);

        click(button(screen, "register_back_button"));
        QCOMPARE(screen->step(), 0);
        QVERIFY(!screen->message());
        // The typed code and the message belong to the step being left and are cleared; the shop's
        // data stays for correction.
        QVERIFY(field(screen, "register_otp_field")->text().isEmpty());
        QCOMPARE(field(screen, "register_shopname_field")->text(), QStringLiteral("my_coffee_shop"));
        QVERIFY(button(screen, "register_send_otp_button")->isVisible());
    }

    void runningVerificationLocksTheButtons()
    {
        ScriptedHttpServer central;
        central.respondJson("POST", "/api/public/otp/request", 200, codeSent(QStringLiteral("t"), QStringLiteral("R")));
        // The delay of 800 ms holds the verification open while the locked buttons are checked; an
        // immediate answer could unlock them first.
        central.respond("POST", "/api/public/otp/verify",
            ScriptedResponse::json(400, QJsonObject { { QStringLiteral("success"), false } }).withDelay(800));
        ApiConfig::setCentralRootUrlForTests(central.baseUrl().toString());
        RegisterShopScreen *screen = showSignUp();
        QVERIFY(reachCodeStep(screen));
        typeInto(field(screen, "register_otp_field"), QStringLiteral("123456"));
        click(button(screen, "register_verify_button"));
        QVERIFY(screen->isVerifying());
        // A new code during the verification would replace the token in use, and going back would
        // leave the step that the answer belongs to.
        QVERIFY(!button(screen, "register_resend_button")->isEnabled());
        QVERIFY(!button(screen, "register_back_button")->isEnabled());
        QVERIFY(!button(screen, "register_verify_button")->isEnabled());
        QCOMPARE(button(screen, "register_verify_button")->text(), QStringLiteral("กำลังยืนยันและสร้างร้าน..."));
        QVERIFY(!field(screen, "register_otp_field")->isEnabled());
        // The default wait of five seconds leaves ample room for the delayed answer.
        QTRY_VERIFY(!screen->isVerifying());
        // The scripted body has neither "error" nor "message", so the default text of the
        // verification appears.
        QCOMPARE(panelText(screen), QStringLiteral("OTP verification failed"));
        QVERIFY(button(screen, "register_resend_button")->isEnabled());
        // The one request made by reachCodeStep; nothing was sent again while the page was locked.
        QCOMPARE(central.requestCount("/api/public/otp/request"), 1);
    }
};

// Widgets need a full application object, unlike the two service tests, which run without a GUI.
QTEST_MAIN(TstRegisterShop)
#include "tst_register_shop.moc"
