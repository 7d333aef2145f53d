// The database client against the in-process stand-in shop (backup archive and its file name,
// restore, reset with its phrase and role checks) and against scripted answers (hostile file
// names, incomplete result records); the two result records on their own.
#include "admin_test_base.h"

#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/json_reader.h"
#include "models/shared/reset_result.h"
#include "models/shared/restore_result.h"
#include "routes/zip_archive.h"
#include "scripted_http_server.h"
#include "services/api/api_exceptions.h"
#include "services/settings/database_management_service.h"
#include "services/settings/database_reset_phrase.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tasktest::run;

namespace {

// The explicit length of 16 keeps the closing NUL in the array: the text alone is 15 bytes, and a
// QByteArray built without a length would stop before the NUL.
const QByteArray kSqliteMagic("SQLite format 3\0", 16);

// A complete restore record with every member valid. The refusal tests spoil one member of a copy,
// so this one must stay readable: if a second member were wrong, each of those rows would pass for
// the wrong reason.
QJsonObject restoreData()
{
    return QJsonObject { { u"shop_name"_s, u"demo"_s }, { u"sql_file"_s, u"database.sql"_s },
        { u"uploads_restored"_s, true }, { u"timestamp"_s, u"2024-05-01T02:00:00Z"_s },
        { u"performed_by"_s, u"admin"_s } };
}

// The reset counterpart of restoreData(), with two deliberate variations: a count given as the
// real 3.0, and a timestamp with a blank instead of the T and no zone.
QJsonObject resetData()
{
    return QJsonObject { { u"tables_truncated"_s, 12 }, { u"sequences_reset"_s, 3.0 },
        { u"timestamp"_s, u"2024-05-01 09:00:00"_s }, { u"performed_by"_s, u"admin"_s } };
}

} // namespace

// Tests of the service at three levels: the records parsed from JSON alone, whole calls against a
// shop with a real SQLite database, and calls answered by a script. A test picks its backend by
// calling startShop() with a user or pointAtScripted() after setting an answer. Service calls are
// coroutines, so they go through run(), which processes events until the task ends and keeps
// either its value or its exception. Effects are then checked outside the service: in the shop's
// database, in the downloads folder and in the captured log lines.
class TstDatabaseManagement final : public admintest::AdminTestBase
{
    Q_OBJECT

private:
    // Reads the first column of the first row straight from the shop's database, past the service
    // under test. A failed query and an empty result both give an invalid QVariant, which toInt()
    // turns into 0 and toString() into an empty string.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery query(m_shop->database());
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so rows of a
    // table do not share backends.
    void init() { initBackends(); }

    void cleanup() { cleanupBackends(); }

    // ---- Records ----

    void resultRecordsRead()
    {
        const RestoreResult restore = RestoreResult::fromJson(restoreData());
        QCOMPARE(restore.shopName, u"demo"_s);
        QCOMPARE(restore.sqlFile, u"database.sql"_s);
        QVERIFY(restore.uploadsRestored);
        // The Z suffix makes this 02:00 UTC, so the expected value names Qt::UTC; without it the
        // comparison would depend on the time zone of the machine.
        QCOMPARE(restore.timestamp, QDateTime(QDate(2024, 5, 1), QTime(2, 0), Qt::UTC));
        // Round trip: what toJson() writes must read back as an equal record.
        QCOMPARE(RestoreResult::fromJson(restore.toJson()), restore);

        const ResetResult reset = ResetResult::fromJson(resetData());
        QCOMPARE(reset.tablesTruncated, 12);
        QCOMPARE(reset.sequencesReset, 3); // a whole-valued real is a whole number
        // No zone in the text means local time, which is also what this QDateTime constructor
        // assumes.
        QCOMPARE(reset.timestamp, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        QCOMPARE(reset.performedBy, u"admin"_s);
    }

    void restoreResultRefusesBadMembers_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value"); // undefined: left out
        QTest::newRow("no shop_name") << u"shop_name"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("shop_name number") << u"shop_name"_s << QJsonValue(5);
        QTest::newRow("no sql_file") << u"sql_file"_s << QJsonValue(QJsonValue::Undefined);
        // The text "true" is not taken for a boolean; members are not converted from one JSON type
        // to another.
        QTest::newRow("uploads_restored text") << u"uploads_restored"_s << QJsonValue(u"true"_s);
        QTest::newRow("no uploads_restored") << u"uploads_restored"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("timestamp not a date") << u"timestamp"_s << QJsonValue(u"yesterday"_s);
        // A null is a member that is present without a usable value; it is refused just like a
        // missing one.
        QTest::newRow("timestamp null") << u"timestamp"_s << QJsonValue(QJsonValue::Null);
        QTest::newRow("no performed_by") << u"performed_by"_s << QJsonValue(QJsonValue::Undefined);
    }

    void restoreResultRefusesBadMembers()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QJsonObject data = restoreData();
        // Undefined can't be stored in JSON, so it serves as the marker for leaving the member
        // out. A null is inserted like any other value and tests a different case.
        if (value.isUndefined())
            data.remove(member);
        else
            data.insert(member, value);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, RestoreResult::fromJson(data));
    }

    void resetResultRefusesBadMembers_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("no tables_truncated") << u"tables_truncated"_s << QJsonValue(QJsonValue::Undefined);
        // The pair to the 3.0 in resetData(): a real is accepted as a count only when it has no
        // fraction, so 1.5 must be refused rather than cut to 1.
        QTest::newRow("fractional tables_truncated") << u"tables_truncated"_s << QJsonValue(1.5);
        QTest::newRow("sequences_reset text") << u"sequences_reset"_s << QJsonValue(u"3"_s);
        QTest::newRow("no timestamp") << u"timestamp"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("performed_by bool") << u"performed_by"_s << QJsonValue(true);
    }

    void resetResultRefusesBadMembers()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QJsonObject data = resetData();
        if (value.isUndefined())
            data.remove(member);
        else
            data.insert(member, value);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, ResetResult::fromJson(data));
    }

    // ---- Backup ----

    void backupFromTheStandin()
    {
        startShop(u"admin"_s);
        DatabaseManagementService service;
        const auto backup = run(service.createBackup());
        // The value is an optional and must be checked before it is dereferenced below. If run()
        // gives up at its time limit, neither value nor failure is set, so the text printed here
        // is empty and the warning from run() is the only hint.
        QVERIFY2(backup.value, qPrintable(backup.failureText()));
        QVERIFY(backup.value->fileName.startsWith(u"backup_demo_"_s));
        QVERIFY(backup.value->fileName.endsWith(u".zip"_s));
        const auto members = standin::ZipArchive::read(backup.value->bytes);
        QVERIFY(members);
        QCOMPARE(members->size(), 1);
        // The single member is the SQLite database file itself, recognised by its header, and not
        // a script of SQL statements.
        QVERIFY(members->first().data.startsWith(kSqliteMagic));

        const QString path = DatabaseManagementService::saveToDownloads(backup.value->bytes, backup.value->fileName);
        QCOMPARE(path, QDir(m_stores->folder.downloadPath()).filePath(backup.value->fileName));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), backup.value->bytes);
        QVERIFY(storetest::lines().contains(
            u"   File size: "_s + QString::number(backup.value->bytes.size()) + u" bytes"_s));
    }

    // Each row holds a whole Content-Disposition value and the name it must be reduced to. The
    // rule behind the rows is that only the part after the last separator counts, and that the
    // default name is used when this part is empty, "." or "..".
    void backupFileNames_data()
    {
        QTest::addColumn<QByteArray>("disposition"); // empty: no header
        QTest::addColumn<QString>("expected"); // empty: the default name
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"shop_2024.zip\"") << u"shop_2024.zip"_s;
        QTest::newRow("bare") << QByteArray("attachment; filename=shop.zip") << u"shop.zip"_s;
        QTest::newRow("parent folder") << QByteArray("attachment; filename=\"../x.zip\"") << u"x.zip"_s;
        // After the C++ escapes the header carries doubled backslashes, which is how a quoted
        // header string writes a single one. The name read is C:\tmp\..\y.zip, and its last part
        // is y.zip.
        QTest::newRow("deep windows path")
            << QByteArray("attachment; filename=\"C:\\\\tmp\\\\..\\\\y.zip\"") << u"y.zip"_s;
        QTest::newRow("absolute") << QByteArray("attachment; filename=/etc/passwd") << u"passwd"_s;
        QTest::newRow("empty") << QByteArray("attachment; filename=\"\"") << QString();
        QTest::newRow("dot") << QByteArray("attachment; filename=\".\"") << QString();
        QTest::newRow("dot dot") << QByteArray("attachment; filename=\"..\"") << QString();
        // Nothing follows the last separator, so the folder name is not used in its place.
        QTest::newRow("trailing slash") << QByteArray("attachment; filename=\"backups/\"") << QString();
        QTest::newRow("no file name") << QByteArray("attachment") << QString();
        QTest::newRow("no header") << QByteArray() << QString();
        // Over 255 bytes: cut between two characters as read (a consonant keeps its tone mark),
        // the extension kept.
        const QString thai = u"ก้"_s.repeated(60);
        // One consonant with its tone mark takes 6 bytes in UTF-8, so the 60 pairs and ".zip" make
        // 364. Of the 255 allowed, 4 go to the extension and 251 remain: 41 pairs fill 246. The
        // next consonant alone would still fit with its 3 bytes, but is dropped because its mark
        // would not.
        QTest::newRow("longer than a name can be")
            << QByteArray("attachment; filename=\"") + thai.toUtf8() + ".zip\"" << u"ก้"_s.repeated(41) + u".zip"_s;
        // "invoice<RLO>piz.exe" shows as "invoiceexe.zip"; an isolate mark is dropped as well.
        QTest::newRow("text reordering marks")
            << QByteArray("attachment; filename=\"invoice\xE2\x80\xAEpiz\xE2\x81\xA6.exe\"") << u"invoicepiz.exe"_s;
    }

    // Whatever the server names the file, it lands inside the downloads folder.
    void backupFileNames()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, expected);
        testsupport::ScriptedResponse answer = testsupport::ScriptedResponse::raw(200, "PK-bytes", "application/zip");
        // The header is added only when the row has one, so "no header" tests a missing header and
        // not an empty one.
        if (!disposition.isEmpty())
            answer.withHeader("Content-Disposition", disposition);
        m_scripted->respond("POST", "/api/database/backup", answer);
        pointAtScripted();

        DatabaseManagementService service;
        const auto backup = run(service.createBackup());
        QVERIFY2(backup.value, qPrintable(backup.failureText()));
        // The default name carries the test clock's start time in milliseconds, which is why it
        // can be predicted exactly.
        const QString name = expected.isEmpty()
            ? u"database_backup_"_s + QString::number(storetest::startTime().toMSecsSinceEpoch()) + u".zip"_s
            : expected;
        QCOMPARE(backup.value->fileName, name);
        QCOMPARE(backup.value->bytes, QByteArray("PK-bytes"));

        const QString path = DatabaseManagementService::saveToDownloads(backup.value->bytes, backup.value->fileName);
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_stores->folder.downloadPath()).absolutePath());
        // The listing must hold this one name: it shows that the file was really written under it
        // and that no second file was left beside it.
        QCOMPARE(QDir(m_stores->folder.downloadPath()).entryList(QDir::Files), QStringList { name });
    }

    void savingNeedsADownloadsFolder()
    {
        // The provider is set on the class, not on an object, so it stays in force for later saves
        // until it is replaced further down.
        DatabaseManagementService::setDownloadsFolderProvider([] { return QString(); });
        // A try block instead of QVERIFY_THROWS_EXCEPTION, because the message is checked as well
        // as the type.
        try {
            DatabaseManagementService::saveToDownloads("bytes", u"a.zip"_s);
            QFAIL("saved without a downloads folder");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), u"Cannot access downloads directory"_s);
        }
        // A hostile name passed straight to the saver is reduced as well.
        DatabaseManagementService::setDownloadsFolderProvider([this] { return m_stores->folder.downloadPath(); });
        // Backslashes count as separators here too, even on systems whose own paths use only the
        // slash.
        const QString path = DatabaseManagementService::saveToDownloads("bytes", u"..\\..\\evil.zip"_s);
        QCOMPARE(path, QDir(m_stores->folder.downloadPath()).filePath(u"evil.zip"_s));
    }

    void backupFailureReachesTheCaller()
    {
        startShop(u"manager"_s);
        DatabaseManagementService service;
        const auto backup = run(service.createBackup());
        QVERIFY(backup.failedWith<ApiFailure>());
        // The outcome from run() can only tell whether the failure has a given type. Wrapping the
        // same exception pointer in the apitest outcome gives a copy of the ApiFailure, whose
        // status can then be read.
        const auto failure = apitest::Outcome { std::nullopt, backup.failure, true }.apiFailure();
        QCOMPARE(failure->statusCode(), std::optional<int>(403));
        QVERIFY(storetest::lines().contains(
            u"❌ [DatabaseManagement] Backup failed: The server answered with status 403"_s));
    }

    // ---- Restore ----

    void restoreBringsTheBackupBack()
    {
        startShop(u"admin"_s);
        DatabaseManagementService service;
        const auto backup = run(service.createBackup());
        QVERIFY2(backup.value, qPrintable(backup.failureText()));
        const QString path = DatabaseManagementService::saveToDownloads(backup.value->bytes, backup.value->fileName);

        // The reference values are read after the backup and before the changes, so they describe
        // exactly what the archive holds.
        const QString original = scalar(u"SELECT name FROM products WHERE id = 1"_s).toString();
        const int categories = scalar(u"SELECT COUNT(*) FROM categories"_s).toInt();
        QSqlQuery change(m_shop->database());
        // One existing row is changed and one row is added. A restore that merged the backup into
        // the database could bring the name back but would leave the extra category; both checks
        // pass only if the contents are replaced.
        QVERIFY(change.exec(u"UPDATE products SET name = 'changed' WHERE id = 1"_s));
        QVERIFY(change.exec(u"INSERT INTO categories (name, created_at, updated_at) VALUES ('new', 'x', 'x')"_s));

        const auto restored = run(service.restoreFromBackup(path, backup.value->fileName));
        QVERIFY2(restored.value, qPrintable(restored.failureText()));
        QCOMPARE(restored.value->shopName, u"demo"_s);
        QCOMPARE(restored.value->sqlFile, u"database.sqlite"_s);
        QCOMPARE(restored.value->performedBy, u"admin"_s);
        QCOMPARE(scalar(u"SELECT name FROM products WHERE id = 1"_s).toString(), original);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM categories"_s).toInt(), categories);
        QVERIFY(storetest::lines().contains(u"   File: "_s + backup.value->fileName));
        QVERIFY(storetest::lines().contains(u"   Shop: demo"_s));

        // Every session ended with the restore: the same token is refused.
        const auto afterwards = run(service.createBackup());
        const auto refused = apitest::Outcome { std::nullopt, afterwards.failure, true }.apiFailure();
        QVERIFY(refused);
        QCOMPARE(refused->statusCode(), std::optional<int>(401));
    }

    void restoreRefusals()
    {
        startShop(u"admin"_s);
        const QString junk = m_files.filePath(u"junk.zip"_s);
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a zip at all");
        // Closing flushes the buffered text to disk before the service opens the file by its path.
        file.close();

        DatabaseManagementService service;
        const auto refused = run(service.restoreFromBackup(junk, u"junk.zip"_s));
        const auto failure = apitest::Outcome { std::nullopt, refused.failure, true }.apiFailure();
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(400));
        QVERIFY(storetest::linesStartingWith(u"   Error details: "_s).size() == 1);
        // The page shows the server's reason after "❌ กู้คืนข้อมูลล้มเหลว: ".
        QVERIFY2(describeApiFailure(*failure).contains(u"ไฟล์นี้ไม่ใช่ไฟล์สำรองข้อมูลของร้านนี้"_s),
            qPrintable(describeApiFailure(*failure)));

        const auto missing = run(service.restoreFromBackup(m_files.filePath(u"absent.zip"_s), u"absent.zip"_s));
        QVERIFY(missing.failedWith<AppError>());
    }

    // The server reports success, but the record lacks a member: the call must fail with a
    // JsonError and not return a partly filled result. The request is recorded all the same, so
    // its multipart form is checked here too.
    void restoreAnswerMissingAMember()
    {
        QJsonObject data = restoreData();
        data.remove(u"performed_by"_s);
        m_scripted->respondJson(
            "POST", "/api/database/restore", 200, QJsonObject { { u"success"_s, true }, { u"data"_s, data } });
        pointAtScripted();
        const QString file = m_files.filePath(u"b.zip"_s);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Not a real archive: the client uploads the file without judging its contents and leaves
        // that to the server.
        out.write("zip");
        out.close();

        DatabaseManagementService service;
        QVERIFY(run(service.restoreFromBackup(file, u"b.zip"_s)).failedWith<core::JsonError>());
        const testsupport::RecordedRequest sent = m_scripted->lastRequest();
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data"));
        QVERIFY(sent.body.contains("name=\"file\"; filename=\"b.zip\""));
    }

    // ---- Reset ----

    void resetWipesSalesAndKeepsMasterData()
    {
        startShop(u"admin"_s);
        QSqlQuery setup(m_shop->database());
        // Two sales give the reset something to delete and make SQLite note the last id of the
        // table in sqlite_sequence.
        QVERIFY(setup.exec(u"INSERT INTO sales (bill_number, user_id, total_amount, created_at, record)"
                           " VALUES ('B1', 1, 10, '2025-01-01', '{}'), ('B2', 1, 20, '2025-01-01', '{}')"_s));
        const int products = scalar(u"SELECT COUNT(*) FROM products"_s).toInt();
        const int users = scalar(u"SELECT COUNT(*) FROM users"_s).toInt();
        // Rules out an empty table and a failed query, since scalar() would give 0 for both and
        // the comparison after the reset would prove nothing.
        QVERIFY(products > 0);

        DatabaseManagementService service;
        const auto reset = run(service.resetTransactions());
        QVERIFY2(reset.value, qPrintable(reset.failureText()));
        // Lower bounds only, because the exact counts depend on the shop's schema.
        QVERIFY(reset.value->tablesTruncated >= 1);
        QVERIFY(reset.value->sequencesReset >= 1);
        QCOMPARE(reset.value->performedBy, u"admin"_s);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM sales"_s).toInt(), 0);
        // With its row gone from sqlite_sequence, the numbering of sales starts again at 1.
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM sqlite_sequence WHERE name = 'sales'"_s).toInt(), 0);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM products"_s).toInt(), products);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM users"_s).toInt(), users);
        QVERIFY(storetest::lines().contains(u"   Performed by: admin"_s));
        // The confirmation phrase must not appear in any log line, even after a successful reset.
        for (const QString &line : std::as_const(storetest::lines()))
            QVERIFY2(!line.contains(admintest::resetPhrase()), qPrintable(line));
    }

    // Each row has one thing wrong: an admin with a bad phrase gets 400, another role with the
    // right phrase gets 403. The phrase is compared exactly, without ignoring case or trimming
    // blanks.
    void resetRefusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QJsonValue>("token");
        QTest::addColumn<int>("status");
        QTest::newRow("lower-case phrase") << u"admin"_s << QJsonValue(admintest::resetPhrase().toLower()) << 400;
        QTest::newRow("trailing blank") << u"admin"_s << QJsonValue(admintest::resetPhrase() + u' ') << 400;
        QTest::newRow("no phrase") << u"admin"_s << QJsonValue(QJsonValue::Undefined) << 400;
        QTest::newRow("manager") << u"manager"_s << QJsonValue(admintest::resetPhrase()) << 403;
        QTest::newRow("cashier") << u"cashier"_s << QJsonValue(admintest::resetPhrase()) << 403;
    }

    void resetRefusals()
    {
        QFETCH(QString, user);
        QFETCH(QJsonValue, token);
        QFETCH(int, status);
        startShop(user);
        QSqlQuery setup(m_shop->database());
        // One sale is enough to show below that a refused reset deleted nothing.
        QVERIFY(setup.exec(u"INSERT INTO sales (bill_number, user_id, total_amount, created_at, record)"
                           " VALUES ('B1', 1, 10, '2025-01-01', '{}')"_s));

        QJsonObject body;
        if (!token.isUndefined())
            body.insert(u"confirm_token"_s, token);
        // The request is posted through the bare probe, since resetTransactions() takes no phrase
        // and could not send a wrong or missing one.
        apitest::ProbeService probe;
        const apitest::Outcome answer = apitest::run(probe.post(u"/database/reset-transactions"_s, body));
        QVERIFY(answer.apiFailure());
        QCOMPARE(answer.apiFailure()->statusCode(), std::optional<int>(status));
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM sales"_s).toInt(), 1);
    }

    // The same role check through the real service, which must pass the 403 on to the caller and
    // log the failure exactly once.
    void nonAdminResetThroughTheService()
    {
        startShop(u"supervisor"_s);
        DatabaseManagementService service;
        const auto reset = run(service.resetTransactions());
        const auto failure = apitest::Outcome { std::nullopt, reset.failure, true }.apiFailure();
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(403));
        QVERIFY(storetest::linesStartingWith(u"❌ [DatabaseManagement] Reset failed: "_s).size() == 1);
    }
};

// Runs the tests with a QCoreApplication, which provides the event loop that run() relies on
// without needing a display.
QTEST_GUILESS_MAIN(TstDatabaseManagement)
#include "tst_database_management.moc"
