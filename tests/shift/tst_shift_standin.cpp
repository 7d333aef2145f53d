// The ownership check and the terminal look-ups against the stand-in shop server, and the checks
// that server makes on its own: a shift opens on the caller's default terminal, a terminal holds
// one open shift, only the owner closes it, and every call needs a live token.
#include "../common/standin_session.h"
#include "shift_test_support.h"

#include "../standin/standin_client.h"
#include "config/api_config.h"
#include "services/shifts/shift_ownership_service.h"
#include "services/shifts/shift_service.h"
#include "services/terminals/terminal_service.h"
#include "standin_server.h"
#include "temp_data_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTest>

using namespace std::chrono_literals;
using namespace shifttest;
using Status = ShiftOwnershipStatus;

namespace {

// Who makes a call: the token sent as the bearer header, and the user id that shifts are compared
// with. After a refused login the token is empty and the id is 0.
struct Login
{
    QString token;
    qint64 userId = 0;
};

// Turns a JSON object into the request bytes, without spaces or line breaks.
QByteArray body(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class TstShiftStandin final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the server works in the prepared folder, its address is known once it has
    // started, and the logins need both the server and the client.
    void init()
    {
        m_data = std::make_unique<testsupport::TempDataFolder>();
        QVERIFY(m_data->isValid());
        m_server = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        ApiConfig::resetForTests();
        standintest::pointAt(*m_server, QStringLiteral("test"));
        // This setting is static and outlives the test object's members, so cleanup() puts it
        // back.
        BaseApiService::setTimeoutsForTests(5s, 5s);
        m_client = std::make_unique<StandinClient>();
        m_admin = login(u"admin"_qs, u"admin1234"_qs);
        m_cashier = login(u"cashier"_qs, u"cashier1234"_qs);
        // login() reports no error of its own, so a refused login is caught here by its empty
        // token before a test can use it.
        QVERIFY(!m_admin.token.isEmpty() && !m_cashier.token.isEmpty());
    }

    // Takes things down in the reverse order of init(): the server goes before the folder its data
    // lies in.
    void cleanup()
    {
        BaseApiService::resetTimeouts();
        LocalModeConfig::resetForTests();
        m_client.reset();
        m_server.reset();
        m_data.reset();
    }

    // Follows one terminal through a whole shift: no shift, then blocked for the admin, then owner
    // for the cashier, then no shift again.
    void ownershipFollowsTheServersShift()
    {
        ShiftOwnershipService service(ShiftOwnershipService::Timing { 10ms, 5000ms });

        BaseApiService::storeToken(m_admin.token);
        auto none = run(service.validateShiftOwnership(m_admin.userId, 1));
        QVERIFY2(none.value, qPrintable(none.failureText()));
        // Without a shift the answer still carries the terminal, so its name and stock location
        // can be shown.
        QCOMPARE(none.value->status(), Status::noShift);
        QCOMPARE(none.value->terminalName(), std::optional<QString>(u"POS-01"_qs));
        QCOMPARE(none.value->terminal()->stockLocationId(), 1);

        // The request names no terminal. The 1 found in the new shift below comes from the
        // cashier's account on the server.
        const auto opened = call(m_cashier, "POST", u"/api/shifts/open"_qs,
            { { u"opening_balance"_qs, 500.0 }, { u"notes"_qs, u"เริ่มกะเช้า"_qs } });
        QCOMPARE(opened.status, 201);
        const Shift shift = Shift::fromJson(opened.body.value(u"data").toObject());
        QCOMPARE(shift.userId, m_cashier.userId);
        QCOMPARE(shift.posTerminalId, 1);
        QCOMPARE(shift.username, std::optional<QString>(u"cashier"_qs));
        QCOMPARE(shift.openingBalance, 500.0);
        QVERIFY(shift.isOpen() && shift.machineTimestamp);

        // The same user and terminal as in the first question, which was answered with noShift.
        // Now that the cashier has opened a shift, the answer has to change.
        auto blocked = run(service.validateShiftOwnership(m_admin.userId, 1, true));
        QVERIFY2(blocked.value, qPrintable(blocked.failureText()));
        QCOMPARE(blocked.value->status(), Status::blocked);
        QCOMPARE(blocked.value->blockingUsername(), std::optional<QString>(u"cashier"_qs));
        QCOMPARE(blocked.value->shiftId(), std::optional<qint64>(shift.id));
        QCOMPARE(blocked.value->terminalName(), std::optional<QString>(u"POS-01"_qs));

        // Token and user id change together, so the server and the ownership check both see the
        // cashier.
        BaseApiService::storeToken(m_cashier.token);
        auto owner = run(service.validateShiftOwnership(m_cashier.userId, 1));
        QVERIFY2(owner.value, qPrintable(owner.failureText()));
        QCOMPARE(owner.value->status(), Status::owner);
        // Compares the whole record: the shift looked up now must equal the one read from the
        // answer to the opening call.
        QCOMPARE(owner.value->shift(), std::optional<Shift>(shift));

        QCOMPARE(call(m_cashier, "POST", u"/api/shifts/"_qs + QString::number(shift.id) + u"/close"_qs,
                     { { u"closing_balance"_qs, 800.0 } })
                     .status,
            200);
        auto closed = run(service.validateShiftOwnership(m_cashier.userId, 1, true));
        QCOMPARE(closed.value->status(), Status::noShift);
    }

    // Terminal 999 does not exist. The server's message must reach the caller, and the failure
    // must not be kept as a cached answer.
    void lookupFailureReachesTheCaller()
    {
        ShiftOwnershipService service(ShiftOwnershipService::Timing { 10ms, 5000ms });
        BaseApiService::storeToken(m_admin.token);
        const auto out = run(service.validateShiftOwnership(m_admin.userId, 999));
        QCOMPARE(out.failureText(), u"ไม่พบเครื่อง POS"_qs);
        QCOMPARE(service.cachedAnswerCount(), 0);
    }

    void serverRulesForOpening()
    {
        QCOMPARE(call(m_cashier, "POST", u"/api/shifts/open"_qs, { { u"opening_balance"_qs, 100 } }).status, 201);

        // The admin's default terminal is the same one, so the cashier's shift is in the way, and
        // the message has to name its holder.
        const auto taken = call(m_admin, "POST", u"/api/shifts/open"_qs, { { u"opening_balance"_qs, 100 } });
        QCOMPARE(taken.status, 409);
        QVERIFY(taken.body.value(u"message").toString().contains(u"cashier"));
        // The holder is refused as well: an open shift does not entitle its owner to a second one.
        QCOMPARE(call(m_cashier, "POST", u"/api/shifts/open"_qs, { { u"opening_balance"_qs, 100 } }).status, 409);

        // The terminal is still taken at this point, so 400 instead of 409 shows that the amount
        // is checked before the terminal.
        const auto negative = call(m_admin, "POST", u"/api/shifts/open"_qs, { { u"opening_balance"_qs, -1 } });
        QCOMPARE(negative.status, 400);
        QCOMPARE(negative.body.value(u"error_code").toString(), u"VALIDATION_ERROR"_qs);
        // The text "100" is not converted; the amount has to be a JSON number.
        QCOMPARE(call(m_admin, "POST", u"/api/shifts/open"_qs, { { u"opening_balance"_qs, u"100"_qs } }).status, 400);

        // The default terminal is taken away directly in the database. An opening balance of 0 is
        // valid, so the 400 that follows comes from the missing terminal.
        QSqlQuery detach(m_server->database());
        QVERIFY(detach.exec(u"UPDATE users SET default_pos_terminal_id = NULL WHERE username = 'supervisor'"_qs));
        const Login supervisor = login(u"supervisor"_qs, u"supervisor1234"_qs);
        QCOMPARE(call(supervisor, "POST", u"/api/shifts/open"_qs, { { u"opening_balance"_qs, 0 } }).status, 400);

        // Calls the client directly, because call() would add a bearer header.
        const auto anonymous = m_client->call(
            m_server->baseUrl(), "POST", u"/api/shifts/open"_qs, body({ { u"opening_balance"_qs, 0 } }));
        QCOMPARE(anonymous.status, 401);
        QCOMPARE(m_client->call(m_server->baseUrl(), "GET", u"/api/pos-terminals/1/current-shift"_qs).status, 401);
    }

    // The refused attempts must leave the shift open, or the cashier's valid close after them
    // could not return 200.
    void onlyTheOwnerCloses()
    {
        const auto opened = call(m_cashier, "POST", u"/api/shifts/open"_qs, { { u"opening_balance"_qs, 100 } });
        const QString closePath
            = u"/api/shifts/"_qs + QString::number(opened.body.value(u"data")[u"id"].toInteger()) + u"/close"_qs;

        // The admin account gets no exception from the ownership rule.
        QCOMPARE(call(m_admin, "POST", closePath, { { u"closing_balance"_qs, 100 } }).status, 403);
        QCOMPARE(call(m_cashier, "POST", closePath, { { u"closing_balance"_qs, -5 } }).status, 400);
        const auto closed = call(m_cashier, "POST", closePath, { { u"closing_balance"_qs, 350.5 } });
        QCOMPARE(closed.status, 200);
        const Shift shift = Shift::fromJson(closed.body.value(u"data").toObject());
        QVERIFY(!shift.isOpen() && shift.endTime);
        QCOMPARE(shift.closingBalance, std::optional<double>(350.5));
        // Closing twice is a conflict (409), whereas an id the server does not have is 404.
        QCOMPARE(call(m_cashier, "POST", closePath, { { u"closing_balance"_qs, 1 } }).status, 409);
        QCOMPARE(call(m_cashier, "POST", u"/api/shifts/9999/close"_qs, { { u"closing_balance"_qs, 1 } }).status, 404);

        const auto current = call(m_admin, "GET", u"/api/pos-terminals/1/current-shift"_qs);
        QCOMPARE(current.status, 200);
        // isNull() is false for a missing key, so the server has to send data as an explicit null.
        QVERIFY(current.body.value(u"data").isNull());
        // The terminal is free again: another user may open it.
        QCOMPARE(call(m_admin, "POST", u"/api/shifts/open"_qs, { { u"opening_balance"_qs, 0 } }).status, 201);
    }

    void terminalLookups()
    {
        BaseApiService::storeToken(m_admin.token);
        TerminalService service;
        const auto all = run(service.getAllPOSTerminals());
        QVERIFY2(all.value, qPrintable(all.failureText()));
        QCOMPARE(all.value->size(), 1);
        QCOMPARE(all.value->first().name(), u"POS-01"_qs);
        QCOMPARE(all.value->first().stockLocationName(), std::optional<QString>(u"คลังหน้าร้าน"_qs));

        // The shop's single terminal is active: the filter false leaves 0 records, and true leaves
        // the same 1 as no filter.
        QCOMPARE(run(service.getAllPOSTerminals(false)).value->size(), 0);
        QCOMPARE(run(service.getAllPOSTerminals(true)).value->size(), 1);

        const auto one = run(service.getPOSTerminalById(1));
        QVERIFY2(one.value, qPrintable(one.failureText()));
        QCOMPARE(*one.value, all.value->first());
    }

private:
    // Missing parts of the answer turn into an empty token and the id 0 instead of an error, so
    // the caller has to look at the token.
    Login login(const QString &username, const QString &password)
    {
        const auto result = m_client->call(m_server->baseUrl(), "POST", u"/api/auth/login"_qs,
            body({ { u"shop_name"_qs, m_server->shopName() }, { u"username"_qs, username },
                { u"password"_qs, password } }));
        const QJsonObject data = result.body.value(u"data").toObject();
        return Login { data.value(u"token").toString(), data.value(u"user")[u"id"].toInteger() };
    }

    // Sends one request as the given user. For GET the json argument is ignored and the body stays
    // empty; other verbs send it even when it is an empty object.
    StandinClient::Result call(
        const Login &who, const QByteArray &verb, const QString &path, const QJsonObject &json = {})
    {
        return m_client->call(m_server->baseUrl(), verb, path, verb == "GET" ? QByteArray() : body(json),
            { { QByteArrayLiteral("Authorization"), StandinClient::bearer(who.token) } });
    }

    // Members are destroyed from the last to the first, so this order also ends client, server and
    // folder in turn if cleanup() has not done so.
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<standin::StandinServer> m_server;
    std::unique_ptr<StandinClient> m_client;
    Login m_admin;
    Login m_cashier;
};

QTEST_GUILESS_MAIN(TstShiftStandin)
#include "tst_shift_standin.moc"
