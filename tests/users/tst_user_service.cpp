// The user accounts' client and holder against the stand-in shop: what each call sends and
// reads, the server's refusals (a taken name, roles, wrong or missing current passwords, records
// that block a delete) as the typed failures the screens test for, and the holder's list.
#include "users_test_support.h"

#include "providers/users/user_provider.h"
#include "services/api/api_exceptions.h"
#include "services/users/user_service.h"

#include "scripted_http_server.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace userstest;

namespace {

// Keeps the order of the list, so a comparison with the result checks the server's ordering as
// well as which accounts came back.
QStringList namesOf(const QList<User> &users)
{
    QStringList names;
    for (const User &user : users)
        names.append(user.username());
    return names;
}

// The id of a demo account.
qint64 demoId(const QString &username)
{
    // Ids follow the position in this list, counted from 1: admin 1, manager 2, cashier 3,
    // supervisor 4. The literal paths such as /api/users/3 in the tests rest on the same order. A
    // name outside the list gives indexOf -1 and so id 0.
    static const QStringList order { u"admin"_s, u"manager"_s, u"cashier"_s, u"supervisor"_s };
    return order.indexOf(username) + 1;
}

// Rethrows the stored failure to reach the details that only the typed exception carries.
// std::rethrow_exception needs a non-null pointer, so callers first check that the call did not
// succeed. Any failure other than a ValidationException gives an empty map, which then fails the
// caller's comparison.
template <class T> QMap<QString, QStringList> fieldErrorsOf(const Outcome<T> &outcome)
{
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const ValidationException &refusal) {
        return refusal.fieldErrors();
    } catch (...) {
    }
    return {};
}

// Works like fieldErrorsOf, but for the text of a failure. Catching by const reference also takes
// types derived from AppError; anything else gives an empty string. The outcome must hold a
// failure here too.
template <class T> QString messageOf(const Outcome<T> &outcome)
{
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const AppError &error) {
        return error.message();
    } catch (...) {
    }
    return {};
}

} // namespace

// Each test signs in through the shared world, drives UserService or UserProvider with run(), and
// then checks both the typed outcome and the requests the shop recorded. Fresh logins through the
// world's own client confirm what really changed on the server, independently of what the service
// reported.
class TstUserService final : public QObject
{
    Q_OBJECT

private:
    // Qt Test calls init() and cleanup() around every test function and every data row, so each
    // one gets a new shop. Accounts renamed, switched off or deleted in one row are back in the
    // next.
    std::unique_ptr<ShopWorld> m_world;

    // The start of the shop is checked first, so a server that could not start is reported with
    // its own error text and not as a failed sign-in.
    void signIn(const QString &user)
    {
        QVERIFY2(m_world->started, qPrintable(m_world->shop->errorString()));
        QVERIFY(m_world->signIn(user));
    }

private Q_SLOTS:
    void init() { m_world = std::make_unique<ShopWorld>(); }
    void cleanup() { m_world.reset(); }

    // The columns hold the two filters, the query keys expected in order, the expected text of the
    // is_active value, and the accounts expected back. The names assume that the test has already
    // switched the manager off.
    void pageQueryAndFilters_data()
    {
        QTest::addColumn<std::optional<QString>>("role");
        QTest::addColumn<std::optional<bool>>("active");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("activeText");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("no filter") << std::optional<QString>() << std::optional<bool>()
                                   << QStringList { u"page"_s, u"per_page"_s } << QString()
                                   << QStringList { u"admin"_s, u"manager"_s, u"cashier"_s, u"supervisor"_s };
        QTest::newRow("role") << std::optional<QString>(u"cashier"_s) << std::optional<bool>()
                              << QStringList { u"page"_s, u"per_page"_s, u"role"_s } << QString()
                              << QStringList { u"cashier"_s };
        // An optional holding false is a filter in its own right, unlike an empty optional: the
        // key has to be sent, with the text "false".
        QTest::newRow("inactive only") << std::optional<QString>() << std::optional<bool>(false)
                                       << QStringList { u"page"_s, u"per_page"_s, u"is_active"_s } << u"false"_s
                                       << QStringList { u"manager"_s };
        // Both filters apply together: the account with the manager role is the one switched off,
        // so asking for active managers gives an empty page, which is a success and not a failure.
        QTest::newRow("both") << std::optional<QString>(u"manager"_s) << std::optional<bool>(true)
                              << QStringList { u"page"_s, u"per_page"_s, u"role"_s, u"is_active"_s } << u"true"_s
                              << QStringList {};
    }
    void pageQueryAndFilters()
    {
        QFETCH(std::optional<QString>, role);
        QFETCH(std::optional<bool>, active);
        QFETCH(QStringList, keys);
        QFETCH(QString, activeText);
        QFETCH(QStringList, names);
        signIn(u"admin"_s);
        UserService service;
        // Gives the is_active filter something to tell apart. The record is cleared afterwards so
        // that it holds only what getUsers sends.
        QVERIFY(run(service.toggleUserStatus(demoId(u"manager"_s), false)).value);
        m_world->seen->clear();

        const auto page = run(service.getUsers(1, 10, role, active));
        QVERIFY2(page.value, qPrintable(page.failureText()));
        QCOMPARE(namesOf(page.value->data()), names);
        // The total counts the accounts that match the filter, not all accounts: the "role" row
        // expects 1 although the shop has 4.
        QCOMPARE(page.value->pagination().total(), int(names.size()));

        const QList<SeenRequest> sent = m_world->requestsTo(u"/api/users"_s, u"GET"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(ShopWorld::queryKeys(sent.first()), keys);
        // The is_active pair comes last in the query whenever it is sent. Without that filter the
        // last pair is per_page or role, so there is nothing to compare.
        if (active)
            QCOMPARE(sent.first().query.last().second, activeText);
    }

    void pagingReadsThePageObject()
    {
        signIn(u"admin"_s);
        UserService service;
        // Four accounts at three a page make two pages: the first holds admin, manager and
        // cashier, and the second only supervisor. It is the last page, so there is a previous one
        // but no next.
        const auto second = run(service.getUsers(2, 3));
        QVERIFY2(second.value, qPrintable(second.failureText()));
        QCOMPARE(namesOf(second.value->data()), QStringList { u"supervisor"_s });
        const Pagination &pagination = second.value->pagination();
        QCOMPARE(pagination.currentPage(), 2);
        QCOMPARE(pagination.totalPages(), 2);
        QCOMPARE(pagination.total(), 4);
        QVERIFY(pagination.hasPrevious());
        QVERIFY(!pagination.hasNext());

        const auto all = run(service.getAllUsers());
        QCOMPARE(namesOf(*all.value), (QStringList { u"admin"_s, u"manager"_s, u"cashier"_s, u"supervisor"_s }));
        // The full list also has to read the nested details of an account, here the name of the
        // administrator's terminal.
        QCOMPARE(all.value->first().terminalName(), std::optional<QString>(u"POS-01"_s));
    }

    // Shapes the stand-in never answers, from a scripted server.
    void oddPageShapes()
    {
        testsupport::ScriptedHttpServer server;
        // Points the client at the scripted server before the first call. The base address ends in
        // /api, which is why the scripted routes start with /api as well.
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"demo"_s);
        // The first answer has paging but no list of accounts. It reads as an empty page that
        // keeps the server's numbers, 3 pages and 25 in total, instead of deriving them from the
        // empty list.
        const QJsonObject pagination { { u"current_page"_s, 1 }, { u"total_pages"_s, 3 }, { u"total"_s, 25 } };
        server.respondJson(
            "GET", "/api/users", 200, QJsonObject { { u"data"_s, QJsonObject { { u"pagination"_s, pagination } } } });
        UserService service;
        const auto empty = run(service.getUsers(1, 10));
        QVERIFY2(empty.value, qPrintable(empty.failureText()));
        QVERIFY(empty.value->data().isEmpty());
        QCOMPARE(empty.value->pagination().totalPages(), 3);
        QCOMPARE(empty.value->pagination().total(), 25);

        server.respondJson(
            "GET", "/api/users", 200, QJsonObject { { u"data"_s, QJsonObject { { u"data"_s, QJsonArray {} } } } });
        // The reverse case: an empty list is present but the paging object is missing. That fails
        // as an AppError, so a caller never gets a page with made-up paging.
        const auto noPaging = run(service.getUsers(1, 10));
        QVERIFY(!noPaging.value);
        QVERIFY(noPaging.failedWith<AppError>());

        // A refusal for related records without a message of its own.
        server.respondJson("DELETE", "/api/users/7", 409, QJsonObject { { u"success"_s, false } });
        UserProvider provider;
        const auto refused = run(provider.deleteUser(7));
        QVERIFY(refused.failedWith<AppError>());
        QVERIFY(!refused.failedWith<SmartDeleteException>());
        // With neither a message nor related records in the 409 answer, the holder still has to
        // give the screen a text to show, so a fixed one stands in.
        QCOMPARE(messageOf(refused), u"Cannot delete: has related data"_s);
    }

    void createSendsTheTerminalOnlyWhenChosen_data()
    {
        QTest::addColumn<std::optional<qint64>>("terminal");
        QTest::newRow("no terminal") << std::optional<qint64>();
        QTest::newRow("terminal 1") << std::optional<qint64>(1);
    }
    void createSendsTheTerminalOnlyWhenChosen()
    {
        QFETCH(std::optional<qint64>, terminal);
        signIn(u"admin"_s);
        UserService service;
        // Distinctive enough that a match in linesContaining can only come from the password
        // itself.
        const QString secret = u"s3cret-pass"_s;
        const auto created = run(service.createUser(u"newbie"_s, secret, u"cashier"_s, terminal));
        QVERIFY2(created.value, qPrintable(created.failureText()));
        QCOMPARE(created.value->username(), u"newbie"_s);
        QCOMPARE(created.value->role(), u"cashier"_s);
        // Compares optionals, so the row without a terminal demands an empty value and not an id
        // of 0.
        QCOMPARE(created.value->defaultPosTerminalId(), terminal);
        QVERIFY(created.value->isActive());

        // value(0) yields a default request when none was recorded, so a missing POST shows up as
        // a failed comparison below rather than an out-of-range access.
        const SeenRequest sent = m_world->requestsTo(u"/api/users"_s, u"POST"_s).value(0);
        QCOMPARE(sent.body.value(u"username"_s).toString(), u"newbie"_s);
        QCOMPARE(sent.body.value(u"password"_s).toString(), secret);
        // Without a terminal the key must be absent altogether; a null under that key would fail
        // this check.
        QCOMPARE(sent.body.contains(u"default_pos_terminal_id"_s), terminal.has_value());
        QVERIFY(ShopWorld::linesContaining(secret).isEmpty());

        // The new account signs in with its password.
        QVERIFY(!m_world->client.login(*m_world->shop, u"newbie"_s, secret).isEmpty());
    }

    // Leaving out the terminal argument gives an account with neither a terminal id nor a terminal
    // name, although the body does not mention the terminal at all.
    void updateSendsNoPasswordAndClearsTheTerminal()
    {
        signIn(u"admin"_s);
        UserService service;
        const auto changed = run(service.updateUser(demoId(u"cashier"_s), u"cashier2"_s, u"manager"_s));
        QVERIFY2(changed.value, qPrintable(changed.failureText()));
        QCOMPARE(changed.value->username(), u"cashier2"_s);
        QCOMPARE(changed.value->role(), u"manager"_s);
        QCOMPARE(changed.value->defaultPosTerminalId(), std::optional<qint64>());
        QCOMPARE(changed.value->terminalName(), std::optional<QString>());

        const SeenRequest sent = m_world->requestsTo(u"/api/users/3"_s, u"PUT"_s).value(0);
        // QJsonObject returns its keys sorted, hence role before username. Comparing the whole
        // list rules out a password or any other extra key.
        QCOMPARE(sent.body.keys(), (QStringList { u"role"_s, u"username"_s }));
    }

    void refusedFieldsArriveByName_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken name") << u"cashier"_s << u"123456"_s << u"username"_s << u"ชื่อผู้ใช้นี้ถูกใช้แล้ว"_s;
        // Five characters as typed but only two once the spaces around them are dropped, so the
        // minimum of three has to be applied to the trimmed name.
        QTest::newRow("short name") << u"  ab "_s << u"123456"_s << u"username"_s << u"ชื่อผู้ใช้ต้องมีอย่างน้อย 3 ตัวอักษร"_s;
        // One character below the limit of six; the "123456" of the other rows is exactly at it,
        // so those rows are refused for the name alone.
        QTest::newRow("short password") << u"newbie"_s << u"12345"_s << u"password"_s
                                        << u"รหัสผ่านต้องมีอย่างน้อย 6 ตัวอักษร"_s;
    }
    void refusedFieldsArriveByName()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, field);
        QFETCH(QString, message);
        signIn(u"admin"_s);
        UserService service;
        const auto refused = run(service.createUser(username, password, u"cashier"_s));
        QVERIFY(refused.failedWith<ValidationException>());
        // Demands exactly one message under the field, so a second complaint about the same field
        // would fail the test.
        QCOMPARE(fieldErrorsOf(refused).value(field), QStringList { message });
    }

    void statusSwitchEndsTheAccountsAccess()
    {
        signIn(u"admin"_s);
        UserService service;
        const auto off = run(service.toggleUserStatus(demoId(u"cashier"_s), false));
        QVERIFY2(off.value, qPrintable(off.failureText()));
        QVERIFY(!off.value->isActive());
        // Compares the whole body, so the switch may send is_active and nothing else.
        QCOMPARE(
            m_world->requestsTo(u"/api/users/3/status"_s).value(0).body, (QJsonObject { { u"is_active"_s, false } }));
        // login returns an empty token when the shop refuses. The password is the right one, so
        // the refusal comes from the status.
        QVERIFY(m_world->client.login(*m_world->shop, u"cashier"_s, u"cashier1234"_s).isEmpty());

        // Switching back on restores access with the same password, so the switch leaves the
        // stored password alone.
        QVERIFY(run(service.toggleUserStatus(demoId(u"cashier"_s), true)).value->isActive());
        QVERIFY(!m_world->client.login(*m_world->shop, u"cashier"_s, u"cashier1234"_s).isEmpty());
    }

    void passwordChanges_data()
    {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("target");
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<QString>("outcome"); // "ok", a refused field name, or "forbidden"

        QTest::newRow("own, with current")
            << u"admin"_s << u"admin"_s << std::optional<QString>(u"admin1234"_s) << u"ok"_s;
        QTest::newRow("own, wrong current")
            << u"admin"_s << u"admin"_s << std::optional<QString>(u"nope-nope"_s) << u"current_password"_s;
        // Changing one's own password requires the current one, even for an administrator. Leaving
        // it out is refused under the same field as a wrong one, while the next row shows that an
        // administrator needs none for another account.
        QTest::newRow("own, without current")
            << u"admin"_s << u"admin"_s << std::optional<QString>() << u"current_password"_s;
        QTest::newRow("admin for another") << u"admin"_s << u"cashier"_s << std::optional<QString>() << u"ok"_s;
        // The user pages, the change of password among them, are the administrator's.
        QTest::newRow("manager for a cashier")
            << u"manager"_s << u"cashier"_s << std::optional<QString>(u"cashier1234"_s) << u"forbidden"_s;
        QTest::newRow("cashier's own") << u"cashier"_s << u"cashier"_s << std::optional<QString>(u"cashier1234"_s)
                                       << u"forbidden"_s;
        // Supplies the target's correct password, so only the role can be the reason for the
        // refusal. The two rows above do the same.
        QTest::newRow("cashier for another")
            << u"cashier"_s << u"manager"_s << std::optional<QString>(u"manager1234"_s) << u"forbidden"_s;
    }
    void passwordChanges()
    {
        QFETCH(QString, actor);
        QFETCH(QString, target);
        QFETCH(std::optional<QString>, current);
        QFETCH(QString, outcome);
        signIn(actor);
        UserService service;
        const QString fresh = u"fresh-pass-9"_s;
        const auto changed = run(service.changePassword(demoId(target), current, fresh));

        // A refusal by role comes before the recording of what reached the routes.
        const QList<SeenRequest> seen = m_world->requestsTo(u"/api/users/%1/password"_s.arg(demoId(target)));
        QCOMPARE(seen.isEmpty(), outcome == u"forbidden"_s);
        // The forbidden rows record no request, and first() must not be called on an empty list.
        if (!seen.isEmpty()) {
            QCOMPARE(seen.first().body.value(u"new_password"_s).toString(), fresh);
            QCOMPARE(seen.first().body.contains(u"current_password"_s), current.has_value());
        }
        // Checked before the outcome is told apart, so neither password may turn up in the lines
        // after a refused change either.
        QVERIFY(ShopWorld::linesContaining(fresh).isEmpty());
        if (current)
            QVERIFY(ShopWorld::linesContaining(*current).isEmpty());

        // The demo passwords are the account name followed by 1234, for example cashier1234.
        const QString oldPassword = target + u"1234"_s;
        if (outcome == u"ok"_s) {
            QVERIFY2(changed.value, qPrintable(changed.failureText()));
            QVERIFY(!m_world->client.login(*m_world->shop, target, fresh).isEmpty());
            // The old password must stop working; a successful login with the new one would not
            // prove that by itself.
            QVERIFY(m_world->client.login(*m_world->shop, target, oldPassword).isEmpty());
        } else {
            QVERIFY(!changed.value);
            if (outcome == u"forbidden"_s) {
                QVERIFY(changed.failedWith<AppError>());
                QVERIFY(!changed.failedWith<ValidationException>());
            } else {
                // In this branch the outcome column holds the name of the refused field.
                QVERIFY(fieldErrorsOf(changed).contains(outcome));
            }
            // After any refusal the old password still signs in, so nothing was changed on the
            // way.
            QVERIFY(!m_world->client.login(*m_world->shop, target, oldPassword).isEmpty());
        }
    }

    // The accounts are administered by administrators only; every role reads the whole list,
    // which the shift pages name users from.
    void onlyAdministratorsManageAccounts()
    {
        signIn(u"manager"_s);
        UserService service;
        // Name and password would both pass the field checks, so the refusal can only be about the
        // role. That is why it must not arrive as a ValidationException.
        const auto created = run(service.createUser(u"helper"_s, u"123456"_s, u"cashier"_s));
        QVERIFY(created.failedWith<AppError>());
        QVERIFY(!created.failedWith<ValidationException>());
        QVERIFY(!run(service.toggleUserStatus(demoId(u"cashier"_s), false)).value);
        QVERIFY(!run(service.updateUser(demoId(u"cashier"_s), u"cashier"_s, u"cashier"_s)).value);
        QVERIFY(!run(service.getUsers(1, 10)).value);
        QVERIFY(m_world->requestsTo(u"/api/users"_s, u"POST"_s).isEmpty());

        // Signs in again within the same shop. The supervisor gets the full list from getAllUsers,
        // whereas the paged getUsers was refused to the manager just above.
        QVERIFY(m_world->signIn(u"supervisor"_s));
        const auto all = run(service.getAllUsers());
        QVERIFY2(all.value, qPrintable(all.failureText()));
        QCOMPARE(namesOf(*all.value), (QStringList { u"admin"_s, u"manager"_s, u"cashier"_s, u"supervisor"_s }));
    }

    void deleteRefusedForRelatedRecords()
    {
        signIn(u"admin"_s);
        UserService service;
        // The demo catalogue was entered by the administrator.
        const auto refused = run(service.deleteUser(demoId(u"admin"_s)));
        QVERIFY(refused.failedWith<SmartDeleteException>());
        // Rethrown to read the parts a screen shows separately: the plain message and the list of
        // related records, which has one entry here, for the products.
        try {
            std::rethrow_exception(refused.failure);
        } catch (const SmartDeleteException &e) {
            QCOMPARE(e.plainMessage(), u"ไม่สามารถลบผู้ใช้ได้ เนื่องจากมีข้อมูลที่เกี่ยวข้อง"_s);
            QCOMPARE(e.relatedRecords().size(), 1);
            QVERIFY(e.relatedRecords().first().startsWith(u"สินค้า "_s));
        }

        // The holder passes on one text that still names the related records.
        UserProvider provider;
        // The refused delete left the account in place, so the same call through the holder meets
        // the same refusal. It arrives as an AppError and no longer as a SmartDeleteException,
        // with the message and the records joined in one text.
        const auto fromHolder = run(provider.deleteUser(demoId(u"admin"_s)));
        QVERIFY(fromHolder.failedWith<AppError>());
        QVERIFY(!fromHolder.failedWith<SmartDeleteException>());
        QVERIFY(messageOf(fromHolder).startsWith(u"ไม่สามารถลบผู้ใช้ได้"_s));
        QVERIFY(messageOf(fromHolder).contains(u"สินค้า "_s));

        // An account nothing refers to goes, and its sessions with it.
        const QString token = m_world->client.login(*m_world->shop, u"supervisor"_s, u"supervisor1234"_s);
        QVERIFY(run(provider.deleteUser(demoId(u"supervisor"_s))).value);
        QVERIFY(m_world->client.login(*m_world->shop, u"supervisor"_s, u"supervisor1234"_s).isEmpty());
        const auto withOldToken = m_world->client.call(m_world->shop->baseUrl(), "GET", u"/api/auth/profile"_s, {},
            { { QByteArrayLiteral("Authorization"), StandinClient::bearer(token) } });
        QCOMPARE(withOldToken.status, 401);
        // Only the supervisor is gone; the administrator outlasted both refused deletes.
        QCOMPARE(namesOf(*run(service.getAllUsers()).value), (QStringList { u"admin"_s, u"manager"_s, u"cashier"_s }));
    }

    void holderKeepsItsListThroughFailures()
    {
        signIn(u"admin"_s);
        UserProvider provider;
        QSignalSpy changes(&provider, &core::ChangeNotifier::changed);
        QVERIFY(provider.users().isEmpty());
        QVERIFY(run(provider.loadUsers()).value);
        // One holder call emits changed twice, so the count stands at 2 after the load and at 4
        // after the create below.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(provider.users().size(), 4);

        // Only loadUsers touches the list.
        QVERIFY(run(provider.createUser(u"newbie"_s, u"123456"_s, u"cashier"_s)).value);
        // The server now has five accounts, but the holder shows the four it loaded until
        // loadUsers runs again.
        QCOMPARE(provider.users().size(), 4);
        QCOMPARE(changes.size(), 4);

        // Other failures reach the caller, after the holder notified: a cashier may not page
        // through the accounts.
        QVERIFY(m_world->signIn(u"cashier"_s));
        // Restarts the count, so the 2 expected below belongs to the refused call alone: a failure
        // notifies as often as a success.
        changes.clear();
        const auto page = run(provider.getUsers(1, 10));
        QVERIFY(page.failedWith<AppError>());
        QCOMPARE(changes.size(), 2);

        // A failed load: the list stays and the caller sees no failure.
        m_world->shop->stop();
        // With the shop stopped, the load can get no answer. The outcome still holds a value
        // because loadUsers keeps the failure to itself, so callers cannot detect a failed load
        // from it. The list remains at the four accounts loaded earlier.
        changes.clear();
        const auto failed = run(provider.loadUsers());
        QVERIFY2(failed.value, qPrintable(failed.failureText()));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(provider.users().size(), 4);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstUserService)
#include "tst_user_service.moc"
