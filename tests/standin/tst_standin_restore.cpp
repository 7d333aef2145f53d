// The stand-in's database restore over real HTTP: a backup it made comes back whole and ends
// every session; an upload that is not this shop's own readable backup with an administrator who
// can sign in is refused with a Thai message and the data (sessions included) unchanged; a reset
// keeps the sessions.
#include "../../app/services/settings/database_reset_phrase.h"
#include "routes/database_routes.h"
#include "routes/zip_archive.h"
#include "schema/shop_schema.h"
#include "standin_client.h"
#include "standin_server.h"
#include "wait_for.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace standin;
using namespace Qt::StringLiterals;

namespace {

// The refusal tests compare these texts letter for letter with the answer's message, so a wording
// changed in the server has to be changed here too.
const QString kNotOurs = u"ไฟล์นี้ไม่ใช่ไฟล์สำรองข้อมูลของร้านนี้"_s;
const QString kUnreadable = u"ไฟล์สำรองข้อมูลนี้อ่านไม่ได้ (รูปแบบฐานข้อมูลไม่ตรงกับระบบนี้)"_s;
const QString kNoAdmin = u"ไฟล์สำรองข้อมูลนี้ไม่มีผู้ดูแลระบบที่ใช้งานได้ กู้คืนแล้วจะเข้าสู่ระบบไม่ได้"_s;

// Every row of every table but the sessions, as text, by table.
QMap<QString, QStringList> contentsOf(QSqlDatabase db)
{
    QMap<QString, QStringList> contents;
    QSqlQuery tables(db);
    // SQLite keeps its own bookkeeping in tables named sqlite_..., such as sqlite_sequence, so
    // autoincrement counters take no part in the comparison.
    tables.exec(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"_s);
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        // Logins and a restore change the sessions on purpose; the tests check them by asking for
        // the profile with the old tokens instead.
        if (table == u"sessions"_s)
            continue;
        QSqlQuery rows(db);
        // The fixed order lets two snapshots be compared line by line. It relies on the tables
        // having a rowid.
        rows.exec(u"SELECT * FROM \""_s + table + u"\" ORDER BY rowid"_s);
        // Taking the reference creates the entry even when the table has no rows, so an empty
        // table that disappears still shows as a difference.
        QStringList &lines = contents[table];
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << rows.value(i).toString();
            // A row with id 1, name a and a NULL becomes "1|a|"; NULL and empty text look alike
            // here.
            lines << values.join(u'|');
        }
    }
    return contents;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so no test meets
// the data or sessions of another. Only the client, the network manager and the temporary folder
// live on between them.
class TstStandinRestore final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinServer> m_shop;
    StandinClient m_client;
    QNetworkAccessManager m_network;
    // Shared by all tests of the run and deleted with the test object, so file names in it are
    // reused.
    QTemporaryDir m_files;
    QString m_admin;
    QString m_cashier;

    // Sends one request with the given token. The content type is added only when given; the JSON
    // bodies in this class go without one.
    StandinClient::Result call(const QString &token, const QByteArray &verb, const QString &path,
        const QByteArray &body = {}, const QByteArray &contentType = {})
    {
        StandinClient::Headers headers { { "Authorization", StandinClient::bearer(token) } };
        if (!contentType.isEmpty())
            headers.append({ "Content-Type", contentType });
        return m_client.call(m_shop->baseUrl(), verb, path, body, headers);
    }

    StandinClient::Result restore(const QByteArray &archive)
    {
        // The content type has to travel with the body, because it names the boundary that
        // separates the form's parts.
        const StandinClient::Multipart form = StandinClient::filePart("file", "backup.zip", archive);
        return call(m_admin, "POST", u"/api/database/restore"_s, form.body, form.contentType);
    }

    // The archive the backup command answers.
    QByteArray backup()
    {
        // The answer is a zip and not a JSON object, so it is fetched with the plain network
        // manager and its bytes are kept as they came.
        QNetworkRequest request(QUrl(m_shop->baseUrl().toString() + u"/api/database/backup"_s));
        request.setRawHeader("Authorization", StandinClient::bearer(m_admin));
        QNetworkReply *reply = m_network.post(request, QByteArray());
        testsupport::waitFor([reply] { return reply->isFinished(); }, 20000);
        const QByteArray bytes = reply->readAll();
        // The caller owns a reply from the network manager; deleteLater() leaves the deletion to
        // the event loop, after pending events of the reply.
        reply->deleteLater();
        return bytes;
    }

    // The database inside an archive, changed by the statements, archived again under `member`.
    QByteArray changed(const QByteArray &archive, const QStringList &statements,
        const QString &member = DatabaseRoutes::backupMemberName())
    {
        // An archive that cannot be read or has no member gives an empty result, which the callers
        // check for. Only the first member is used.
        const auto members = ZipArchive::read(archive);
        const QString path = m_files.filePath(u"edit.sqlite"_s);
        QFile::remove(path);
        QFile file(path);
        if (!members || members->isEmpty() || !file.open(QIODevice::WriteOnly))
            return {};
        file.write(members->first().data);
        // The bytes must be on disk before SQLite opens the same path.
        file.close();
        {
            // The inner block ends the life of the connection and its query before
            // removeDatabase(); Qt warns about a connection still in use otherwise.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"edit"_s);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            for (const QString &statement : statements)
                if (!query.exec(statement))
                    qWarning() << statement << "failed";
            // The file is read back as plain bytes below, so SQLite has to let go of it first.
            db.close();
        }
        QSqlDatabase::removeDatabase(u"edit"_s);
        file.open(QIODevice::ReadOnly);
        return ZipArchive::write({ { member, file.readAll() } });
    }

private Q_SLOTS:
    void init()
    {
        m_shop = std::make_unique<StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        m_admin = m_client.login(*m_shop);
        m_cashier = m_client.login(*m_shop, u"cashier"_s, u"cashier1234"_s);
        // A failed check here keeps the test function from running, so the tests can rely on both
        // tokens.
        QVERIFY(!m_admin.isEmpty() && !m_cashier.isEmpty());
    }
    void cleanup() { m_shop.reset(); }

    void aBackupComesBackWholeAndEndsEverySession()
    {
        // Taken before the backup and before the edits below; this is the state the restore must
        // bring back.
        const QMap<QString, QStringList> before = contentsOf(m_shop->database());
        const QByteArray archive = backup();
        // The backup names its shop and schema, and carries no session.
        const QByteArray marked = changed(archive,
            { u"CREATE TABLE seen AS SELECT shop_name, schema_version, (SELECT COUNT(*) FROM sessions) AS sessions"
              " FROM backup_marker"_s });
        // The statement copies the marker and the number of session rows into a new table of the
        // edited copy. This archive is never restored; the untouched one is.
        QVERIFY(!marked.isEmpty());
        {
            // changed() leaves its edited database at this path, so the new table can be read
            // without unpacking the archive again.
            const QString path = m_files.filePath(u"edit.sqlite"_s);
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"read"_s);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(u"SELECT shop_name, schema_version, sessions FROM seen"_s) && query.next());
            QCOMPARE(query.value(0).toString(), u"demo"_s);
            QCOMPARE(query.value(1).toInt(), ShopSchema::kVersion);
            QCOMPARE(query.value(2).toInt(), 0);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"read"_s);

        // The edits cover a single row, a whole table, a user's role and, through the server, an
        // added row. A restore that only put back missing rows would leave all of them behind.
        QSqlQuery change(m_shop->database());
        QVERIFY(change.exec(u"UPDATE products SET name = 'changed' WHERE id = 1"_s));
        QVERIFY(change.exec(u"UPDATE customers SET name = 'renamed'"_s));
        QVERIFY(change.exec(u"UPDATE users SET role = 'admin' WHERE username = 'cashier'"_s));
        QVERIFY(call(m_admin, "POST", u"/api/categories"_s, R"({"name":"ใหม่"})").status == 201);

        const StandinClient::Result restored = restore(archive);
        QCOMPARE(restored.status, 200);
        QCOMPARE(restored.body.value(u"data"_s).toObject().value(u"shop_name"_s).toString(), u"demo"_s);
        // The added category must be gone as well, since an extra row makes the snapshots differ.
        QCOMPARE(contentsOf(m_shop->database()), before);
        // Every session has ended, the administrator's own included; the login still works.
        QCOMPARE(call(m_admin, "GET", u"/api/auth/profile"_s).status, 401);
        QCOMPARE(call(m_cashier, "GET", u"/api/auth/profile"_s).status, 401);
        const QString again = m_client.login(*m_shop);
        QVERIFY(!again.isEmpty());
        QCOMPARE(
            call(again, "GET", u"/api/auth/profile"_s).body.value(u"data"_s).toObject().value(u"role"_s).toString(),
            u"admin"_s);
    }

    void uploadsThatAreNotThisShopsBackupChangeNothing_data()
    {
        // The words junk, unrelated and renamed choose how the upload is built; any other kind is
        // an SQL statement run on a real backup. An empty message means the text is not compared.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a zip") << u"junk"_s << QString();
        QTest::newRow("an unrelated SQLite file") << u"unrelated"_s << kNotOurs;
        QTest::newRow("the database under another name") << u"renamed"_s << kNotOurs;
        QTest::newRow("without its marker") << u"DELETE FROM backup_marker"_s << kNotOurs;
        QTest::newRow("another shop's backup") << u"UPDATE backup_marker SET shop_name = 'other'"_s << kNotOurs;
        // The copied row is identical to the first, so the refusal must come from there being two
        // rows and not from a wrong shop name.
        QTest::newRow("two markers") << u"INSERT INTO backup_marker SELECT * FROM backup_marker"_s << kNotOurs;
        QTest::newRow("a schema it cannot read") << u"UPDATE backup_marker SET schema_version = 99"_s << kUnreadable;
        QTest::newRow("a table missing") << u"DROP TABLE products"_s << kUnreadable;
        QTest::newRow("a column missing") << u"ALTER TABLE customers DROP COLUMN phone"_s << kUnreadable;
        // Three ways to have no administrator who can sign in: the row is gone, is_active is 0, or
        // deleted_at is set. The marker and the tables stay intact, so just this check can refuse.
        QTest::newRow("no administrator") << u"DELETE FROM users WHERE role = 'admin'"_s << kNoAdmin;
        QTest::newRow("the administrator switched off")
            << u"UPDATE users SET is_active = 0 WHERE role = 'admin'"_s << kNoAdmin;
        QTest::newRow("the administrator deleted")
            << u"UPDATE users SET deleted_at = '2024-01-01' WHERE role = 'admin'"_s << kNoAdmin;
    }
    void uploadsThatAreNotThisShopsBackupChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QByteArray archive = backup();
        QByteArray upload;
        if (kind == u"junk"_s) {
            upload = "not a zip at all";
        } else if (kind == u"unrelated"_s) {
            // Any SQLite file: the magic alone once replaced the whole shop.
            const QString path = m_files.filePath(u"other.sqlite"_s);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery(db).exec(u"CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"_s);
                QSqlQuery(db).exec(u"INSERT INTO notes (text) VALUES ('hello')"_s);
                db.close();
            }
            QSqlDatabase::removeDatabase(u"other"_s);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The member has the name a real backup uses, so the refusal has to come from what the
            // database contains.
            upload = ZipArchive::write({ { DatabaseRoutes::backupMemberName(), file.readAll() } });
        } else if (kind == u"renamed"_s) {
            // No statements are run, so the member's name is the only thing wrong.
            upload = changed(archive, {}, u"shop.db"_s);
        } else {
            upload = changed(archive, { kind });
        }
        // An upload that could not be built would also be refused, and the test would pass for the
        // wrong reason.
        QVERIFY(!upload.isEmpty());
        QSqlQuery change(m_shop->database());
        // The shop now differs from the backup, so a restore that was carried out despite the
        // refusal would bring the old product name back and show in the comparison.
        QVERIFY(change.exec(u"UPDATE products SET name = 'after the backup' WHERE id = 1"_s));
        const QMap<QString, QStringList> before = contentsOf(m_shop->database());

        const StandinClient::Result refused = restore(upload);
        QCOMPARE(refused.status, 400);
        // The default of true makes a missing success field fail the check.
        QCOMPARE(refused.body.value(u"success"_s).toBool(true), false);
        if (!message.isEmpty())
            QCOMPARE(refused.body.value(u"message"_s).toString(), message);
        QCOMPARE(contentsOf(m_shop->database()), before);
        // The snapshots leave out the sessions, so the tokens from init() are tried here.
        QCOMPARE(call(m_admin, "GET", u"/api/auth/profile"_s).status, 200);
        QCOMPARE(call(m_cashier, "GET", u"/api/auth/profile"_s).status, 200);
    }

    void aResetKeepsTheSessions()
    {
        // The phrase comes from the application's own header, so the test and the application
        // cannot drift apart.
        const QByteArray body
            = QJsonDocument(QJsonObject { { u"confirm_token"_s, QLatin1String(database_reset::kConfirmPhrase) } })
                  .toJson();
        QCOMPARE(call(m_admin, "POST", u"/api/database/reset-transactions"_s, body).status, 200);
        QCOMPARE(call(m_admin, "GET", u"/api/auth/profile"_s).status, 200);
        QCOMPARE(call(m_cashier, "GET", u"/api/auth/profile"_s).status, 200);
    }
};

// Runs the tests with a QCoreApplication, without a display. The .moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstStandinRestore)
#include "tst_standin_restore.moc"
