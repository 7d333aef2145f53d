// The decisions behind the login screen, reached without widgets: choosing the shop server of a
// sign-in (the stored directory entry or the directory's answer, stored) and the staff code's
// entry rules, check and storage.
#include "central_world.h"

#include "config/api_config.h"
#include "scripted_http_server.h"
#include "services/login/shop_server_chooser.h"
#include "services/login/staff_code_service.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_error.h"

#include <QTest>

using testsupport::ScriptedHttpServer;

namespace {

// The last segment is the shop name that chooseShopServer passes to choose(), so the path and that
// argument must change together.
const QString kInfoPath = QStringLiteral("/api/public/shops/info/shop1");
// Fifteen digits, the one length the entry rules accept. The same value is typed, looked for in
// the request body and the store, and searched for in the console lines.
const QString kStaffCode = QStringLiteral("123456789012345");

// The shop name is fixed to shop1; only the address varies.
QJsonObject shopAnswer(const QString &serverIp)
{
    return QJsonObject { { QStringLiteral("success"), true },
        { QStringLiteral("data"),
            QJsonObject { { QStringLiteral("shop_name"), QStringLiteral("shop1") },
                { QStringLiteral("server_ip"), serverIp } } } };
}

} // namespace

// Qt Test calls init() before and cleanup() after each data row, so every row works on a
// CentralWorld of its own.
class TstLoginServices final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<logintest::CentralWorld> m_world;
    // Borrowed from m_world, so it is valid only between init() and cleanup() and is never deleted
    // here.
    ScriptedHttpServer *m_central = nullptr;

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<logintest::CentralWorld>();
        m_central = &m_world->central;
    }
    void cleanup()
    {
        // The hook is set on the class, not on the world, so dropping the world does not remove
        // it. A failed check returns from the test function before its own reset line; without
        // this one the next row would inherit the failing writes.
        SecureStore::setFailureHook(nullptr);
        m_central = nullptr;
        m_world.reset();
    }

    void chooseShopServer_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedAddress");
        QTest::addColumn<int>("status"); // the directory's answer; 0: it must not be asked
        QTest::addColumn<QString>("failure"); // empty: chosen
        QTest::addColumn<QString>("address"); // the shop server afterwards
        QTest::newRow("stored entry of the same shop") << "shop1"
                                                       << "10.0.0.5" << 0 << QString() << "10.0.0.5";
        QTest::newRow("nothing stored") << QString() << QString() << 200 << QString() << "10.0.0.9";
        QTest::newRow("another shop stored") << "shop2"
                                             << "10.0.0.5" << 200 << QString() << "10.0.0.9";
        // The name matches, yet a loopback address does not count as a stored server, so the
        // directory is asked all the same.
        QTest::newRow("stored loopback address") << "shop1"
                                                 << "127.0.0.1" << 200 << QString() << "10.0.0.9";
        QTest::newRow("unknown shop") << QString() << QString() << 404 << QStringLiteral("ไม่พบร้านค้า \"shop1\" ในระบบ")
                                      << QString();
        // The entry of shop2 is there so that the refusal can be shown to leave it alone.
        QTest::newRow("refused name") << "shop2"
                                      << "10.0.0.5" << 400 << QStringLiteral("ชื่อร้านค้าไม่ถูกต้อง") << QString();
        // Just the beginning of the text is given, because the rest comes from the transport
        // layer; the check uses startsWith for that reason.
        QTest::newRow("directory failing")
            << QString() << QString() << 500 << QStringLiteral("เกิดข้อผิดพลาด: เกิดข้อผิดพลาดในการเชื่อมต่อ: ") << QString();
    }
    void chooseShopServer()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, storedAddress);
        QFETCH(int, status);
        QFETCH(QString, failure);
        QFETCH(QString, address);
        // An empty name means no entry at all, not an entry with an empty name.
        if (!storedName.isEmpty())
            StorageService::saveShopInfo(storedName, storedAddress);
        if (status == 200)
            m_central->respondJson("GET", kInfoPath, 200, shopAnswer(QStringLiteral("10.0.0.9")));
        else if (status != 0)
            m_central->respondJson("GET", kInfoPath, status, QJsonObject { { QStringLiteral("success"), false } });

        // Counts how often choose() announces a look-up. The callback holds the counter by
        // reference, so the counter has to outlive the run.
        int lookUps = 0;
        const auto result
            = authtest::run(ShopServerChooser::choose(QStringLiteral("shop1"), [&lookUps] { ++lookUps; }));
        // A refusal is a value, not a failure: choose() finishes with an optional text, even for
        // status 500, and an empty optional means the server was chosen.
        QVERIFY(result.done && !result.failure);
        QCOMPARE(m_central->requestCount(), status == 0 ? 0 : 1);
        QCOMPARE(lookUps, status == 0 ? 0 : 1);
        if (failure.isEmpty()) {
            // Three places must agree after a choice: the address in use, the stored name and the
            // stored address.
            QCOMPARE(*result.value, std::optional<QString>());
            QCOMPARE(ApiConfig::shopServerIp(), std::optional<QString>(address));
            QCOMPARE(StorageService::getShopName(), std::optional<QString>(QStringLiteral("shop1")));
            QCOMPARE(StorageService::getShopServerIp(), std::optional<QString>(address));
            return;
        }
        QVERIFY2(result.value->has_value() && (*result.value)->startsWith(failure),
            qPrintable(result.value->value_or(QString())));
        // A refusal stores nothing and leaves the server as it was.
        QCOMPARE(StorageService::getShopName(),
            storedName.isEmpty() ? std::optional<QString>() : std::optional<QString>(storedName));
        QVERIFY(!ApiConfig::shopServerIp() || *ApiConfig::shopServerIp() != QStringLiteral("10.0.0.9"));
        // Status 500 must leave exactly one error line in the console; the 404 and 400 rows make
        // no demand on the log.
        if (status == 500)
            QCOMPARE(apitest::countLinesContaining(QStringLiteral("❌ [LoginScreen] Login error: ")), 1);
    }

    void staffCodeEntryRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty") << QString() << QStringLiteral("กรุณากรอกรหัสพนักงาน");
        // Fourteen and sixteen sit on either side of the required fifteen, so an "at least" or "at
        // most" rule would fail one of the rows.
        QTest::newRow("fourteen digits") << QStringLiteral("12345678901234") << QStringLiteral("รหัสพนักงานต้องมี 15 หลัก");
        QTest::newRow("sixteen digits") << QStringLiteral("1234567890123456") << QStringLiteral("รหัสพนักงานต้องมี 15 หลัก");
        QTest::newRow("fifteen digits") << kStaffCode << QString();
    }
    void staffCodeEntryRules()
    {
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        const std::optional<QString> got = StaffCodeService::entryRefusal(code);
        // No refusal is folded into an empty string, which is what the accepted row expects.
        QCOMPARE(got.value_or(QString()), refusal);
    }

    // Only a verified code is stored, with its expiry; a store that cannot keep it is a failure.
    void staffCodeCheckAndSave_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("failure");
        QTest::newRow("verified") << true << false << QString();
        QTest::newRow("refused") << false << false << QStringLiteral("รหัสพนักงานไม่ถูกต้อง");
        QTest::newRow("verified, store failing") << true << true << QStringLiteral("เกิดข้อผิดพลาด: ");
    }
    void staffCodeCheckAndSave()
    {
        QFETCH(bool, success);
        QFETCH(bool, storeFails);
        QFETCH(QString, failure);
        // Both outcomes arrive with status 200, so it is the success member of the body that
        // decides.
        m_central->respondJson(
            "POST", "/api/staff/verify-password", 200, QJsonObject { { QStringLiteral("success"), success } });
        if (storeFails) {
            // Only writes throw. The error must come back as a text with the general prefix, since
            // result.failure has to stay empty in this row too.
            SecureStore::setFailureHook([](SecureStore::Operation op, const QString &) {
                if (op == SecureStore::Operation::Write)
                    throw StoreError(QStringLiteral("disk full"));
            });
        }
        const auto result = authtest::run(StaffCodeService::verifyAndSave(kStaffCode));
        QVERIFY(result.done && !result.failure);
        // The extra parentheses keep the macro from splitting the braces at their commas. Whole
        // objects are compared, so an additional member would fail as well.
        QCOMPARE(m_central->lastRequest().jsonObject(), (QJsonObject { { QStringLiteral("password"), kStaffCode } }));
        // Removed before the store is read, so the checks below see it without the injected fault.
        SecureStore::setFailureHook(nullptr);
        if (failure.isEmpty()) {
            QCOMPARE(*result.value, std::optional<QString>());
            QCOMPARE(SecureStore::read(StorageService::Keys::staffPassword), std::optional<QString>(kStaffCode));
            QVERIFY(SecureStore::read(StorageService::Keys::staffPasswordExpiration));
        } else {
            QVERIFY2(
                result.value->value_or(QString()).startsWith(failure), qPrintable(result.value->value_or(QString())));
            // Neither a refused code nor a failed write may leave a code behind.
            QVERIFY(!SecureStore::read(StorageService::Keys::staffPassword));
        }
        QCOMPARE(apitest::countLinesContaining(kStaffCode), 0);
    }
};

// No widget is involved, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TstLoginServices)
#include "tst_login_services.moc"
