// The two stores under StorageService: typed preference values and sealed secret values in the
// device database.
#include "services/storage/local_database.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "services/storage/secure_store_keychain.h"
#include "services/storage/store_error.h"
#include "services/storage/wal_checkpoints.h"
#include "store_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using storetest::StoreFixture;

namespace {

// Reads the sealed bytes straight from the table, past SecureStore, so tests see what is really
// stored. A key without a row gives an empty array, so a caller must know that the row exists
// before it draws anything from the bytes.
QByteArray storedCiphertext(const QString &key)
{
    QSqlQuery query = LocalDatabase::run(QStringLiteral("SELECT ciphertext FROM secrets WHERE key = ?"), { key });
    return query.next() ? query.value(0).toByteArray() : QByteArray();
}

// Acts as a process restart: the files in the data folder stay, while the next store call has to
// open the database and obtain the sealing key again. Without it a check could pass on state still
// held in memory.
void restart()
{
    LocalDatabase::resetForTests();
    SecureStore::resetForTests();
}

// A keychain that answers as the test says and keeps what it is given.
class ScriptedKeychain final : public SecureStoreKeychain
{
public:
    // NotFound is the state of a keychain before its first use; a successful writeKey turns it to
    // Done.
    Status readStatus = Status::NotFound;
    Status writeStatus = Status::Done;
    QByteArray held;
    // Counts the calls of readKey, so that a test can tell a single question from repeated ones.
    int reads = 0;

    QCoro::Task<Answer> readKey() override
    {
        ++reads;
        Answer answer;
        answer.status = readStatus;
        // The key is handed out with Done only; the other statuses carry empty data.
        if (readStatus == Status::Done)
            answer.data = held;
        co_return answer;
    }
    QCoro::Task<Answer> writeKey(QByteArray key) override
    {
        // A stored key is found by later reads, so one object passed to several start-ups behaves
        // like a keychain that outlives the process. With another writeStatus nothing is kept.
        if (writeStatus == Status::Done) {
            held = key;
            readStatus = Status::Done;
        }
        Answer answer;
        answer.status = writeStatus;
        co_return answer;
    }
};

// Both parameters are taken by value because the coroutine may still be running after its caller
// has returned; references could dangle by then.
QCoro::Task<void> initializeInto(
    std::shared_ptr<SecureStoreKeychain> keychain, std::shared_ptr<std::optional<bool>> out)
{
    *out = co_await SecureStore::initialize(std::move(keychain));
}

// The start-up's key loading with that keychain; none when it did not end.
std::optional<bool> initializeWith(const std::shared_ptr<ScriptedKeychain> &keychain)
{
    // The result is shared with the coroutine, not a local variable, because a start-up that ends
    // after the timeout still writes to it.
    auto out = std::make_shared<std::optional<bool>>();
    initializeInto(keychain, out);
    // Runs the event loop until the coroutine has stored its answer, for at most 20 seconds. After
    // a timeout the optional is still empty, which callers tell apart from false by comparing with
    // std::optional<bool>(true) or (false).
    QTest::qWaitFor([&out] { return out->has_value(); }, 20000);
    return *out;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers also
// compare the size.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds the log's checkpoint thread before each checkpoint it takes, until opened (at the latest
// when it goes, so a failed check never leaves the thread waiting).
class CheckpointGate final
{
public:
    CheckpointGate()
    {
        // A shared future can be copied into the hook and waited on at each checkpoint; once the
        // promise is set, later waits return at once.
        std::shared_future<void> opened = m_open.get_future().share();
        walcheckpoints::setBeforeCheckpointHook([this, opened] {
            // Counted before the wait, so the test can see that the thread has arrived while it is
            // still held.
            ++m_reached;
            opened.wait();
        });
    }
    ~CheckpointGate()
    {
        // The order matters: waiting for idle before opening would wait for a thread that stands
        // in the hook, and the hook uses this object's members, so the thread must be done before
        // they go.
        open();
        walcheckpoints::waitUntilIdle();
        walcheckpoints::setBeforeCheckpointHook(nullptr);
    }
    void open()
    {
        // Setting a promise twice throws. A test may open the gate itself and the destructor opens
        // it again, so only the first call sets the value.
        if (!m_opened.exchange(true))
            m_open.set_value();
    }
    int reached() const { return m_reached; }

private:
    std::promise<void> m_open;
    std::atomic<bool> m_opened { false };
    // Written by the checkpoint thread and read by the test's thread, hence atomic.
    std::atomic<int> m_reached { 0 };
};

// A pragma's first value; the statement is done with at once, so that it keeps no snapshot of the
// log that a checkpoint would have to leave.
int pragmaValue(const QString &pragma, int column = 0)
{
    QSqlQuery query = LocalDatabase::run(QStringLiteral("PRAGMA ") + pragma);
    // No row gives -1, which is neither a page size nor a number of pages.
    const int value = query.next() ? query.value(column).toInt() : -1;
    query.finish();
    return value;
}

int pageBytes()
{
    return pragmaValue(QStringLiteral("page_size"));
}

// The pages the log holds, as a checkpoint taken now reports them.
int logPages()
{
    return pragmaValue(QStringLiteral("wal_checkpoint(PASSIVE)"), 1);
}

} // namespace

// Each test, and each data row, runs against its own StoreFixture, made in init() and dropped in
// cleanup(). The tests write through the stores and then check from a second side: after
// restart(), in the raw tables, or in the files of the data folder.
class TstLocalStores final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture.emplace(); }
    void cleanup() { m_fixture.reset(); }

    void databaseLivesInTheAppDataFolder()
    {
        // The write comes first so that the database has been opened and its file made before the
        // checks.
        PreferenceStore::setValue(QStringLiteral("k"), 1);
        const QString path = m_fixture->folder.appDataPath() + QStringLiteral("/ordelo.db");
        QCOMPARE(LocalDatabase::filePath(), path);
        QVERIFY(QFile::exists(path));
        // The journal mode is asked of the open database; the checkpoint test further down relies
        // on a write-ahead log.
        QSqlQuery mode = LocalDatabase::run(QStringLiteral("PRAGMA journal_mode"));
        QVERIFY(mode.next());
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
    }

    void preferenceValuesKeepTheirType_data()
    {
        QTest::addColumn<QJsonValue>("value");
        // Quotes and SQL words would break or change a statement that had the value pasted into
        // its text; the Thai letters check the text encoding.
        QTest::newRow("text") << QJsonValue(QStringLiteral("สวัสดี 'quoted'; DROP TABLE preferences"));
        // Empty text has to come back as a string, not as null or as an absent value.
        QTest::newRow("empty text") << QJsonValue(QString());
        // This number needs more than 32 bits, so a detour through int would change it.
        QTest::newRow("integer") << QJsonValue(qint64(1714528800123));
        // 2.675 has no exact binary form, so it comes back equal only when it is stored with full
        // precision.
        QTest::newRow("real") << QJsonValue(2.675);
        QTest::newRow("true") << QJsonValue(true);
        QTest::newRow("false") << QJsonValue(false);
        QTest::newRow("list") << QJsonValue(
            QJsonArray { 1, QStringLiteral("a"), QJsonObject { { QStringLiteral("b"), 2 } } });
        QTest::newRow("object") << QJsonValue(QJsonObject { { QStringLiteral("mode"), true } });
        // A stored null is a value: the test asks has_value() to be true for it, unlike for a key
        // that was not written.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void preferenceValuesKeepTheirType()
    {
        QFETCH(QJsonValue, value);
        PreferenceStore::setValue(QStringLiteral("key"), value);
        restart();
        const auto stored = PreferenceStore::value(QStringLiteral("key"));
        QVERIFY(stored.has_value());
        // The type is compared as well as the value, so true read back as 1 would fail here.
        QCOMPARE(stored->type(), value.type());
        QCOMPARE(*stored, value);
    }

    void preferenceTypedGettersAndRemoval()
    {
        const QString key = QStringLiteral("n");
        QVERIFY(!PreferenceStore::value(key).has_value());
        QVERIFY(!PreferenceStore::integer(key).has_value());
        // A whole real counts as an integer, so 2.0 gives 2, while the 2.5 stored below gives none
        // instead of being rounded.
        PreferenceStore::setValue(key, 2.0);
        QCOMPARE(PreferenceStore::integer(key), std::optional<qint64>(2));
        // The typed getters do not convert: a number asked for as text or as a boolean gives none.
        QVERIFY(!PreferenceStore::string(key).has_value());
        QVERIFY(!PreferenceStore::boolean(key).has_value());
        PreferenceStore::setValue(key, 2.5);
        QVERIFY(!PreferenceStore::integer(key).has_value());
        PreferenceStore::setValue(QStringLiteral("other"), QStringLiteral("x"));
        // The key was written twice and is listed once, because a second write replaces the first.
        // The comparison also fixes the order.
        QCOMPARE(PreferenceStore::keys(), (QStringList { key, QStringLiteral("other") }));
        PreferenceStore::remove(key);
        QVERIFY(!PreferenceStore::contains(key));
        QVERIFY(PreferenceStore::contains(QStringLiteral("other")));
        PreferenceStore::removeAll();
        QVERIFY(PreferenceStore::keys().isEmpty());
    }

    void preferenceFailureHookMakesOperationsFail()
    {
        // An exception from the hook comes out of the store's call. This one fails a single key on
        // writes only, so the contains() check below still works.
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
        // The Thai ending checks the encoding on the way through sealing; the ASCII part in the
        // middle is what the raw bytes are searched for.
        const QString token = QStringLiteral("eyJhbGciOi.secret-token.ไทย");
        SecureStore::write(QStringLiteral("auth_token"), token);
        SecureStore::write(QStringLiteral("empty"), QString());
        QCOMPARE(SecureStore::read(QStringLiteral("auth_token")), std::optional<QString>(token));
        // The search would also succeed on a missing row, whose bytes are empty; the read above
        // has shown that the row is there.
        QVERIFY(!storedCiphertext(QStringLiteral("auth_token")).contains("secret-token"));

        restart();
        QCOMPARE(SecureStore::read(QStringLiteral("auth_token")), std::optional<QString>(token));
        // Sealed empty text is present and empty, while a key that was not written gives none;
        // callers can tell the two apart.
        QCOMPARE(SecureStore::read(QStringLiteral("empty")), std::optional<QString>(QString()));
        QVERIFY(!SecureStore::read(QStringLiteral("absent")).has_value());
        QCOMPARE(SecureStore::keys(), (QStringList { QStringLiteral("auth_token"), QStringLiteral("empty") }));
    }

    void eachWriteTakesAFreshNonce()
    {
        SecureStore::write(QStringLiteral("a"), QStringLiteral("same"));
        const QByteArray first = storedCiphertext(QStringLiteral("a"));
        SecureStore::write(QStringLiteral("a"), QStringLiteral("same"));
        // Key and text are the same in both writes, so only a new nonce can make the bytes differ.
        // With a repeated nonce, equal secrets would show as equal ciphertexts.
        QVERIFY(storedCiphertext(QStringLiteral("a")) != first);
    }

    void valueMovedToAnotherKeyIsRefused()
    {
        SecureStore::write(QStringLiteral("staff_password"), QStringLiteral("1234"));
        // The row is copied with its nonce and ciphertext intact and only the name changed.
        // Reading it can fail only if the name takes part in the sealing, which stops one secret
        // from standing in for another.
        LocalDatabase::run(QStringLiteral("INSERT INTO secrets (key, nonce, ciphertext) "
                                          "SELECT ?, nonce, ciphertext FROM secrets WHERE key = ?"),
            { QStringLiteral("shop_info_name"), QStringLiteral("staff_password") });
        QVERIFY_THROWS_EXCEPTION(StoreError, SecureStore::read(QStringLiteral("shop_info_name")));
        QCOMPARE(SecureStore::read(QStringLiteral("staff_password")), std::optional<QString>(QStringLiteral("1234")));
    }

    void alteredValueIsRefused_data()
    {
        QTest::addColumn<QString>("column");
        // A negative index counts from the end, as the tag sits behind the encrypted text in the
        // same column.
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
        // A column name cannot be bound as a parameter, so it is joined into the statement; it
        // comes from the rows above.
        QSqlQuery query
            = LocalDatabase::run(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM secrets WHERE key = ?"),
                { QStringLiteral("k") });
        QVERIFY(query.next());
        QByteArray bytes = query.value(0).toByteArray();
        // With 20 bytes stored, -1 gives index 19 and 0 stays 0.
        const qsizetype at = byteIndex < 0 ? bytes.size() + byteIndex : byteIndex;
        // Flipping one bit is sure to change the byte and leaves the length as it was, so a length
        // check alone would not notice.
        bytes[at] = char(bytes.at(at) ^ 0x01);
        LocalDatabase::run(QStringLiteral("UPDATE secrets SET ") + column + QStringLiteral(" = ? WHERE key = ?"),
            { bytes, QStringLiteral("k") });
        QVERIFY_THROWS_EXCEPTION(StoreError, SecureStore::read(QStringLiteral("k")));
    }

    void anotherKeyFileCannotOpenTheValues()
    {
        SecureStore::write(QStringLiteral("k"), QStringLiteral("value"));
        // Drops the key held in memory; without this the read would still open the value after its
        // file is gone.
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
        // The file holds the bare key of 32 bytes, with no header or text encoding around it.
        QCOMPARE(keyFile.size(), qint64(32));
        // Qt reports the current user's rights beside the owner's, so those two flags are masked
        // out. What remains must be exactly read and write for the owner, with nothing for group
        // or others.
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
        // Removing one name leaves the other secret in place.
        QCOMPARE(SecureStore::keys(), QStringList { QStringLiteral("b") });
        SecureStore::removeAll();
        QVERIFY(SecureStore::keys().isEmpty());
        QVERIFY(!SecureStore::read(QStringLiteral("b")).has_value());
        // Preferences share the database file but have their own table, which clearing the secrets
        // must not touch.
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
        // With the hook gone the same value opens again, so a failed read changes nothing in the
        // store.
        SecureStore::setFailureHook(nullptr);
        QCOMPARE(SecureStore::read(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
    }

    // The keychain's first use: the key file's key moves there, the file is overwritten and then
    // deleted, and what was sealed before stays readable, now and after a restart.
    void keyFileKeyMovesIntoTheKeychain()
    {
        // No keychain has been given yet, so this write makes the key file that the start-up below
        // has to move.
        SecureStore::write(QStringLiteral("k"), QStringLiteral("sealed before"));
        const QString keyFile = m_fixture->folder.appDataPath() + QStringLiteral("/secure_store.key");
        // Kept for the comparisons below, since the file is gone after the move.
        const QByteArray key = fileBytes(keyFile);
        QCOMPARE(key.size(), 32);
#ifdef Q_OS_UNIX
        // A second name for the file's blocks shows what the deletion left in them.
        const QString otherName = m_fixture->folder.appDataPath() + QStringLiteral("/same_blocks");
        // The hard link must exist before the move: deleting the first name then leaves the
        // content readable under the second.
        QCOMPARE(::link(QFile::encodeName(keyFile).constData(), QFile::encodeName(otherName).constData()), 0);
#endif
        restart();
        auto keychain = std::make_shared<ScriptedKeychain>();
        QCOMPARE(initializeWith(keychain), std::optional<bool>(true));
        QCOMPARE(keychain->held, key);
        QVERIFY(!QFile::exists(keyFile));
#ifdef Q_OS_UNIX
        const QByteArray left = fileBytes(otherName);
        // The same size with other bytes means the file was overwritten in place; a new file put
        // under the old name would have left the key in the linked one.
        QCOMPARE(left.size(), key.size());
        QVERIFY(left != key);
#endif
        QCOMPARE(SecureStore::read(QStringLiteral("k")), std::optional<QString>(QStringLiteral("sealed before")));

        restart();
        // The second start finds the key in the keychain and no file, so the read and write below
        // depend on the keychain's key alone.
        QCOMPARE(initializeWith(keychain), std::optional<bool>(true));
        QCOMPARE(SecureStore::read(QStringLiteral("k")), std::optional<QString>(QStringLiteral("sealed before")));
        SecureStore::write(QStringLiteral("k2"), QStringLiteral("sealed after"));
        QVERIFY(!QFile::exists(keyFile));
    }

    // A keychain that is known to hold the key but does not give it: asked again, then the store
    // stays locked; no key file and no new key appear, and once the keychain answers, every value
    // sealed before opens. Without that knowledge a silent keychain means the key file.
    void silentKeychain_data()
    {
        QTest::addColumn<bool>("holdsTheKey");
        QTest::addColumn<SecureStoreKeychain::Status>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("holds the key, no answer in time")
            << true << SecureStoreKeychain::Status::NoAnswer << QByteArray();
        QTest::newRow("holds the key, refuses") << true << SecureStoreKeychain::Status::Failed << QByteArray();
        // Five bytes arrive with the status Done, so the store has to check the length of the key
        // and not just the status.
        QTest::newRow("holds the key, gives a damaged entry")
            << true << SecureStoreKeychain::Status::Done << QByteArray("short");
        QTest::newRow("never held it, no answer") << false << SecureStoreKeychain::Status::NoAnswer << QByteArray();
    }
    // One start decides where the key lives, the next meets the scripted keychain, and for the
    // rows that hold the key a last one gets the right key back. The store must not replace a key
    // it cannot reach, or the values sealed with it would be lost.
    void silentKeychain()
    {
        QFETCH(bool, holdsTheKey);
        QFETCH(SecureStoreKeychain::Status, status);
        QFETCH(QByteArray, answer);
        auto keychain = std::make_shared<ScriptedKeychain>();
        if (holdsTheKey)
            QCOMPARE(initializeWith(keychain), std::optional<bool>(true));
        SecureStore::write(QStringLiteral("k"), QStringLiteral("v"));
        const QByteArray key = keychain->held;
        const QString keyFile = m_fixture->folder.appDataPath() + QStringLiteral("/secure_store.key");
        // The two kinds of row differ here: the key is either in the keychain with no file, or in
        // the file.
        QCOMPARE(QFile::exists(keyFile), !holdsTheKey);

        restart();
        keychain->readStatus = status;
        keychain->held = answer;
        // Only the questions of the coming start-up are counted.
        keychain->reads = 0;
        storetest::lines().clear();
        QCOMPARE(initializeWith(keychain), std::optional<bool>(!holdsTheKey));
        if (!holdsTheKey) {
            QCOMPARE(keychain->reads, 1);
            QCOMPARE(SecureStore::read(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
            return;
        }
        // A missing or refused answer is asked for three times in all, as it may still come; a
        // damaged entry was answered, so it is asked for once.
        QCOMPARE(keychain->reads, status == SecureStoreKeychain::Status::Done ? 1 : 3);
        QVERIFY(!storetest::linesStartingWith(QStringLiteral("❌ [SecureStore]")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(StoreError, SecureStore::read(QStringLiteral("k")));
        // Writing is refused too, since a value sealed with a new key could not be read beside the
        // old ones.
        QVERIFY_THROWS_EXCEPTION(StoreError, SecureStore::write(QStringLiteral("k"), QStringLiteral("new")));
        QVERIFY(!QFile::exists(keyFile));
        // Without the start-up step (a later restart that skips it) no key file is made either.
        restart();
        QVERIFY_THROWS_EXCEPTION(StoreError, SecureStore::read(QStringLiteral("k")));
        QVERIFY(!QFile::exists(keyFile));

        restart();
        keychain->readStatus = SecureStoreKeychain::Status::Done;
        keychain->held = key;
        QCOMPARE(initializeWith(keychain), std::optional<bool>(true));
        QCOMPARE(SecureStore::read(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
    }

    void theLogIsCopiedByItsOwnThreadAndStaysBounded()
    {
        const QString file = LocalDatabase::filePath();
        PreferenceStore::setValue(QStringLiteral("small"), 1);
        // In this journal mode writes go to the log first, so the database file grows only when a
        // checkpoint copies pages into it. This size is the mark for that.
        const qint64 emptyFile = QFileInfo(file).size();
        // Each write takes about 512 pages of the log (a page the same as before is not written).
        constexpr qsizetype kSize = 2 * 1024 * 1024;
        // With pages of 4096 bytes this is 2097152 / 4096 = 512.
        const int pagesPerWrite = int(kSize / pageBytes());
        QString value;
        const auto writeValue = [&value] {
            // Alternates between all a and all b, starting with a, so each write changes the
            // value's pages and fills the log anew.
            value = QString(kSize, QChar(value.startsWith(u'a') ? u'b' : u'a'));
            PreferenceStore::setValue(QStringLiteral("large"), value);
        };

        {
            // The block ends the first gate before the second is made; otherwise its destructor
            // would remove the second gate's hook.
            CheckpointGate gate;
            // The division rounds down and the loop runs once more, so the writes pass the
            // threshold: with 1000 pages and 512 a write, 1000 / 512 = 1, so two writes give 1024.
            for (int i = 0; i <= walcheckpoints::kCheckpointPages / pagesPerWrite; ++i)
                writeValue();
            // Past the point a checkpoint is asked, the writer went on without copying the log.
            QTRY_VERIFY(gate.reached() > 0);
            QCOMPARE(QFileInfo(file).size(), emptyFile);
            gate.open();
            QTRY_VERIFY(QFileInfo(file).size() > emptyFile + kSize);
        }
        {
            // With the thread held, the log is copied by the writer itself once it reaches its cap,
            // and starts over.
            CheckpointGate gate;
            // Four writes beyond the cap, so that the log has to start over while the gate is
            // still closed.
            const int writes = walcheckpoints::kCapPages / pagesPerWrite + 4;
            for (int i = 0; i < writes; ++i)
                writeValue();
            QTRY_VERIFY(gate.reached() > 0);
            const int held = logPages();
            QVERIFY2(held < walcheckpoints::kCapPages, qPrintable(QString::number(held)));
        }
        // The last value written must survive both ways of copying the log.
        QCOMPARE(PreferenceStore::value(QStringLiteral("large")), std::optional<QJsonValue>(value));
    }

    void folderChangeReopensTheDatabase()
    {
        PreferenceStore::setValue(QStringLiteral("first"), 1);
        SecureStore::write(QStringLiteral("s"), QStringLiteral("first"));
        {
            // The new folder becomes the data folder while this object lives. restart() is left
            // out on purpose here: both stores have to notice the change by themselves.
            testsupport::TempDataFolder other;
            QVERIFY(!PreferenceStore::contains(QStringLiteral("first")));
            QVERIFY(!SecureStore::read(QStringLiteral("s")).has_value());
            SecureStore::write(QStringLiteral("s"), QStringLiteral("second"));
            QCOMPARE(SecureStore::read(QStringLiteral("s")), std::optional<QString>(QStringLiteral("second")));
            // Lets go of the database in the inner folder before that folder's object is
            // destroyed.
            LocalDatabase::resetForTests();
        }
        QVERIFY(PreferenceStore::contains(QStringLiteral("first")));
        // Both folders use the name s with different values, so a database or sealing key carried
        // over from the inner folder would show here.
        QCOMPARE(SecureStore::read(QStringLiteral("s")), std::optional<QString>(QStringLiteral("first")));
    }

    // A device's first start opens the new file from several threads at once; none of them may be
    // turned away with "database is locked".
    void firstOpensFromSeveralThreads()
    {
        // The collision depends on timing, so one round proves little; each round takes a new
        // folder, where the database has to be created again.
        constexpr int kRounds = 40;
        constexpr int kThreads = 4;
        for (int round = 0; round < kRounds; ++round) {
            testsupport::TempDataFolder fresh;
            std::atomic<int> failures { 0 };
            std::atomic<int> ready { 0 };
            std::vector<std::unique_ptr<QThread>> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back(QThread::create([&failures, &ready, t] {
                    // Each thread reports in and then spins until all four have, so that their
                    // first store calls fall close together.
                    ++ready;
                    while (ready.load() < kThreads) { } // start together, as the device's workers do
                    try {
                        // A StoreError is counted on the thread itself, since an exception leaving
                        // a thread's function would end the program.
                        PreferenceStore::setValue(QStringLiteral("writer-%1").arg(t), t);
                    } catch (const StoreError &) {
                        ++failures;
                    }
                }));
                threads.back()->start();
            }
            // The threads use the counters by reference, so they are waited for before the
            // counters are read.
            for (const std::unique_ptr<QThread> &thread : threads)
                QVERIFY(thread->wait(30000));
            QCOMPARE(failures.load(), 0);
            for (int t = 0; t < kThreads; ++t)
                QCOMPARE(PreferenceStore::value(QStringLiteral("writer-%1").arg(t)).value_or(QJsonValue()).toInt(), t);
            LocalDatabase::resetForTests();
        }
    }

private:
    std::optional<StoreFixture> m_fixture;
};

// Runs with a QCoreApplication and no GUI; the waits above need its event loop. The moc include
// below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstLocalStores)
#include "tst_local_stores.moc"
