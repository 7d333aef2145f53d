// The two stores under StorageService: typed preference values and sealed secret values in the
// device database.
#include "services/local_database.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "services/store_error.h"
#include "store_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>
#include <optional>

using storetest::StoreFixture;

namespace {

QByteArray storedCiphertext(const QString &key)
{
    QSqlQuery query = LocalDatabase::run(QStringLiteral("SELECT ciphertext FROM secrets WHERE key = ?"), { key });
    return query.next() ? query.value(0).toByteArray() : QByteArray();
}

void restart()
{
    LocalDatabase::resetForTests();
    SecureStore::resetForTests();
}

} // namespace

class TstLocalStores final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture.emplace(); }
    void cleanup() { m_fixture.reset(); }

    void databaseLivesInTheAppDataFolder()
    {
        PreferenceStore::setValue(QStringLiteral("k"), 1);
        const QString path = m_fixture->folder.appDataPath() + QStringLiteral("/ordelo.db");
        QCOMPARE(LocalDatabase::filePath(), path);
        QVERIFY(QFile::exists(path));
        QSqlQuery mode = LocalDatabase::run(QStringLiteral("PRAGMA journal_mode"));
        QVERIFY(mode.next());
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
    }

    void preferenceValuesKeepTheirType_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("text") << QJsonValue(QStringLiteral("สวัสดี 'quoted'; DROP TABLE preferences"));
        QTest::newRow("empty text") << QJsonValue(QString());
        QTest::newRow("integer") << QJsonValue(qint64(1714528800123));
        QTest::newRow("real") << QJsonValue(2.675);
        QTest::newRow("true") << QJsonValue(true);
        QTest::newRow("false") << QJsonValue(false);
        QTest::newRow("list") << QJsonValue(
            QJsonArray { 1, QStringLiteral("a"), QJsonObject { { QStringLiteral("b"), 2 } } });
        QTest::newRow("object") << QJsonValue(QJsonObject { { QStringLiteral("mode"), true } });
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void preferenceValuesKeepTheirType()
    {
        QFETCH(QJsonValue, value);
        PreferenceStore::setValue(QStringLiteral("key"), value);
        restart();
        const auto stored = PreferenceStore::value(QStringLiteral("key"));
        QVERIFY(stored.has_value());
        QCOMPARE(stored->type(), value.type());
        QCOMPARE(*stored, value);
    }

    void preferenceTypedGettersAndRemoval()
    {
        const QString key = QStringLiteral("n");
        QVERIFY(!PreferenceStore::value(key).has_value());
        QVERIFY(!PreferenceStore::integer(key).has_value());
        PreferenceStore::setValue(key, 2.0);
        QCOMPARE(PreferenceStore::integer(key), std::optional<qint64>(2));
        QVERIFY(!PreferenceStore::string(key).has_value());
        QVERIFY(!PreferenceStore::boolean(key).has_value());
        PreferenceStore::setValue(key, 2.5);
        QVERIFY(!PreferenceStore::integer(key).has_value());
        PreferenceStore::setValue(QStringLiteral("other"), QStringLiteral("x"));
        QCOMPARE(PreferenceStore::keys(), (QStringList { key, QStringLiteral("other") }));
        PreferenceStore::remove(key);
        QVERIFY(!PreferenceStore::contains(key));
        QVERIFY(PreferenceStore::contains(QStringLiteral("other")));
        PreferenceStore::removeAll();
        QVERIFY(PreferenceStore::keys().isEmpty());
    }

    void preferenceFailureHookMakesOperationsFail()
    {
        PreferenceStore::setFailureHook([](PreferenceStore::Operation op, const QString &key) {
            if (op == PreferenceStore::Operation::Write && key == QLatin1String("bad"))
                throw StoreError(QStringLiteral("disk full"));
        });
        QVERIFY_THROWS_EXCEPTION(StoreError, PreferenceStore::setValue(QStringLiteral("bad"), 1));
        PreferenceStore::setValue(QStringLiteral("good"), 1);
        QVERIFY(!PreferenceStore::contains(QStringLiteral("bad")));
    }

    void secretRoundTripAndRestart()
    {
        const QString token = QStringLiteral("eyJhbGciOi.secret-token.ไทย");
        SecureStore::write(QStringLiteral("auth_token"), token);
        SecureStore::write(QStringLiteral("empty"), QString());
        QCOMPARE(SecureStore::read(QStringLiteral("auth_token")), std::optional<QString>(token));
        QVERIFY(!storedCiphertext(QStringLiteral("auth_token")).contains("secret-token"));

        restart();
        QCOMPARE(SecureStore::read(QStringLiteral("auth_token")), std::optional<QString>(token));
        QCOMPARE(SecureStore::read(QStringLiteral("empty")), std::optional<QString>(QString()));
        QVERIFY(!SecureStore::read(QStringLiteral("absent")).has_value());
        QCOMPARE(SecureStore::keys(), (QStringList { QStringLiteral("auth_token"), QStringLiteral("empty") }));
    }

    void eachWriteTakesAFreshNonce()
    {
        SecureStore::write(QStringLiteral("a"), QStringLiteral("same"));
        const QByteArray first = storedCiphertext(QStringLiteral("a"));
        SecureStore::write(QStringLiteral("a"), QStringLiteral("same"));
        QVERIFY(storedCiphertext(QStringLiteral("a")) != first);
    }

    void valueMovedToAnotherKeyIsRefused()
    {
        SecureStore::write(QStringLiteral("staff_password"), QStringLiteral("1234"));
        LocalDatabase::run(QStringLiteral("INSERT INTO secrets (key, nonce, ciphertext) "
                                          "SELECT ?, nonce, ciphertext FROM secrets WHERE key = ?"),
            { QStringLiteral("shop_info_name"), QStringLiteral("staff_password") });
        QVERIFY_THROWS_EXCEPTION(StoreError, SecureStore::read(QStringLiteral("shop_info_name")));
        QCOMPARE(SecureStore::read(QStringLiteral("staff_password")), std::optional<QString>(QStringLiteral("1234")));
    }

    void alteredValueIsRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("byteIndex");
        QTest::newRow("ciphertext first byte") << QStringLiteral("ciphertext") << 0;
        QTest::newRow("tag last byte") << QStringLiteral("ciphertext") << -1;
        QTest::newRow("nonce") << QStringLiteral("nonce") << 3;
    }
    void alteredValueIsRefused()
    {
        QFETCH(QString, column);
        QFETCH(int, byteIndex);
        SecureStore::write(QStringLiteral("k"), QStringLiteral("value"));
        QSqlQuery query
            = LocalDatabase::run(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM secrets WHERE key = ?"),
                { QStringLiteral("k") });
        QVERIFY(query.next());
        QByteArray bytes = query.value(0).toByteArray();
        const qsizetype at = byteIndex < 0 ? bytes.size() + byteIndex : byteIndex;
        bytes[at] = char(bytes.at(at) ^ 0x01);
        LocalDatabase::run(QStringLiteral("UPDATE secrets SET ") + column + QStringLiteral(" = ? WHERE key = ?"),
            { bytes, QStringLiteral("k") });
        QVERIFY_THROWS_EXCEPTION(StoreError, SecureStore::read(QStringLiteral("k")));
    }

    void anotherKeyFileCannotOpenTheValues()
    {
        SecureStore::write(QStringLiteral("k"), QStringLiteral("value"));
        restart();
        const QString keyFile = m_fixture->folder.appDataPath() + QStringLiteral("/secure_store.key");
        QVERIFY(QFile::remove(keyFile));
        QVERIFY_THROWS_EXCEPTION(StoreError, SecureStore::read(QStringLiteral("k")));
    }

    void keyFileIsOwnerOnly()
    {
        SecureStore::write(QStringLiteral("k"), QStringLiteral("v"));
        const QFileInfo keyFile(m_fixture->folder.appDataPath() + QStringLiteral("/secure_store.key"));
        QVERIFY(keyFile.exists());
        QCOMPARE(keyFile.size(), qint64(32));
        QCOMPARE(keyFile.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(storetest::linesStartingWith(QStringLiteral("ℹ️ [SecureStore]")).size(), 1);
    }

    void removeAllEmptiesOnlyTheEncryptedStore()
    {
        SecureStore::write(QStringLiteral("a"), QStringLiteral("1"));
        SecureStore::write(QStringLiteral("b"), QStringLiteral("2"));
        PreferenceStore::setValue(QStringLiteral("p"), 1);
        SecureStore::remove(QStringLiteral("a"));
        QCOMPARE(SecureStore::keys(), QStringList { QStringLiteral("b") });
        SecureStore::removeAll();
        QVERIFY(SecureStore::keys().isEmpty());
        QVERIFY(!SecureStore::read(QStringLiteral("b")).has_value());
        QVERIFY(PreferenceStore::contains(QStringLiteral("p")));
        // The store still works afterwards with the same key.
        SecureStore::write(QStringLiteral("c"), QStringLiteral("3"));
        restart();
        QCOMPARE(SecureStore::read(QStringLiteral("c")), std::optional<QString>(QStringLiteral("3")));
    }

    void secureFailureHookMakesReadsFail()
    {
        SecureStore::write(QStringLiteral("k"), QStringLiteral("v"));
        SecureStore::setFailureHook([](SecureStore::Operation op, const QString &) {
            if (op == SecureStore::Operation::Read)
                throw StoreError(QStringLiteral("keychain locked"));
        });
        QVERIFY_THROWS_EXCEPTION(StoreError, SecureStore::read(QStringLiteral("k")));
        SecureStore::setFailureHook(nullptr);
        QCOMPARE(SecureStore::read(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
    }

    void folderChangeReopensTheDatabase()
    {
        PreferenceStore::setValue(QStringLiteral("first"), 1);
        SecureStore::write(QStringLiteral("s"), QStringLiteral("first"));
        {
            testsupport::TempDataFolder other;
            QVERIFY(!PreferenceStore::contains(QStringLiteral("first")));
            QVERIFY(!SecureStore::read(QStringLiteral("s")).has_value());
            SecureStore::write(QStringLiteral("s"), QStringLiteral("second"));
            QCOMPARE(SecureStore::read(QStringLiteral("s")), std::optional<QString>(QStringLiteral("second")));
            LocalDatabase::resetForTests();
        }
        QVERIFY(PreferenceStore::contains(QStringLiteral("first")));
        QCOMPARE(SecureStore::read(QStringLiteral("s")), std::optional<QString>(QStringLiteral("first")));
    }

private:
    std::optional<StoreFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TstLocalStores)
#include "tst_local_stores.moc"
