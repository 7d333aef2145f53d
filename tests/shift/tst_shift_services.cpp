// The terminal and shift look-ups over real HTTP: paths, the "is_active" query, answers read as
// records, a null current shift, and failures passed through the failure mapping.
#include "shift_test_support.h"

#include "scripted_http_server.h"
#include "services/api/api_exceptions.h"
#include "services/shifts/shift_service.h"
#include "services/terminals/terminal_service.h"

#include <QJsonArray>
#include <QTest>

using namespace std::chrono_literals;
using namespace shifttest;
using testsupport::ScriptedResponse;

// Checks the two services against a scripted HTTP server. A test first gives the server its answer
// for one verb and path, then runs the service's task to its end, and last looks at the outcome,
// which holds either a value or a failure, and at the lines written to the console. Data rows with
// their fetches cover the variants. The world that holds the server and the data folder is built
// anew for every row, so scripted answers and recorded requests do not pass from one row to the
// next.
class TstShiftServices final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row, not just once per test function. If a QVERIFY fails
    // here, the test body of that row is skipped, so the bodies use m_world without checking it.
    void init()
    {
        m_world = std::make_unique<ScriptedWorld>(u"tok-terminal-test"_qs);
        QVERIFY(m_world->data.isValid());
        // Capturing has to start before the service runs, because the tests look for its log lines
        // afterwards.
        ScriptedWorld::captureConsole();
    }

    void cleanup() { m_world.reset(); }

    // The filter has three states: an empty optional sends no query at all, while false must still
    // be sent as is_active=false and not be taken for "no filter".
    void allTerminalsQuery_data()
    {
        // QFETCH compares type names at run time, so the column and the fetch must both say
        // std::optional<bool>; a plain bool in either place aborts the test.
        QTest::addColumn<std::optional<bool>>("isActive");
        QTest::addColumn<QByteArray>("rawQuery");
        QTest::addColumn<QString>("detail");

        QTest::newRow("no filter") << std::optional<bool>() << QByteArray() << u"is_active: null"_qs;
        QTest::newRow("inactive") << std::optional<bool>(false) << QByteArray("is_active=false")
                                  << u"is_active: false"_qs;
        QTest::newRow("active") << std::optional<bool>(true) << QByteArray("is_active=true") << u"is_active: true"_qs;
    }

    void allTerminalsQuery()
    {
        QFETCH(std::optional<bool>, isActive);
        QFETCH(QByteArray, rawQuery);
        QFETCH(QString, detail);

        // The records run against the order of both id (5, 2) and name (B, A), so sorting by
        // either one would put A first and fail the check below.
        m_world->server.respondJson("GET", "/api/pos-terminals/all", 200,
            envelope(QJsonArray { terminalJson(5, u"B"_qs), terminalJson(2, u"A"_qs) }));
        TerminalService service;
        const auto out = run(service.getAllPOSTerminals(isActive));
        // This must come before the value is dereferenced: on a failure it prints the reason and
        // leaves the test.
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(out.value->size(), 2);
        QCOMPARE(out.value->at(0).name(), u"B"_qs); // the server's order
        QCOMPARE(out.value->at(1).id(), std::optional<qint64>(2));
        // A null and an empty QByteArray compare equal, so the "no filter" row passes for either
        // form of an empty query.
        QCOMPARE(m_world->server.lastRequest().rawQuery, rawQuery);
        QVERIFY(apitest::hasLine(u"🔍 [TerminalService] กำลังดึงรายการ POS terminals ทั้งหมด: "_qs + detail));
        QVERIFY(apitest::hasLine(u"✅ [TerminalService] ดึงรายการ POS terminals สำเร็จ"_qs));
    }

    // The first two rows are well-formed 200 answers whose content cannot be read as terminals,
    // which gives the general message. The third is an HTTP 500 whose own message has to reach the
    // caller in its place.
    void allTerminalsFailures_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("message");

        QTest::newRow("data not a list") << ScriptedResponse::json(200, envelope(QJsonObject {}))
                                         << u"เกิดข้อผิดพลาดที่ไม่คาดคิด"_qs;
        QTest::newRow("a record without a name")
            << ScriptedResponse::json(200, envelope(QJsonArray { QJsonObject { { u"id"_qs, 1 } } }))
            << u"เกิดข้อผิดพลาดที่ไม่คาดคิด"_qs;
        QTest::newRow("server message") << ScriptedResponse::json(
            500, QJsonObject { { u"success"_qs, false }, { u"message"_qs, u"ระบบขัดข้อง"_qs } })
                                        << u"ระบบขัดข้อง"_qs;
    }

    void allTerminalsFailures()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, message);
        m_world->server.respond("GET", "/api/pos-terminals/all", response);
        TerminalService service;
        const auto out = run(service.getAllPOSTerminals());
        QVERIFY(out.failedWith<AppError>());
        // Just the beginning is compared, so details that follow the message do not matter.
        QVERIFY2(out.failureText().startsWith(message), qPrintable(out.failureText()));
        QVERIFY(apitest::countLinesContaining(u"ดึงรายการ POS terminals ทั้งหมด: "_qs) >= 1);
    }

    // The id becomes the last part of the path. The answers for 3 and 4 sit on different paths, so
    // one service object can run both the found and the 404 case.
    void terminalById()
    {
        m_world->server.respondJson("GET", "/api/pos-terminals/3", 200, envelope(terminalJson(3, u"POS-03"_qs)));
        TerminalService service;
        const auto out = run(service.getPOSTerminalById(3));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(out.value->name(), u"POS-03"_qs);
        QVERIFY(apitest::hasLine(u"✅ [TerminalService] ดึงข้อมูล POS terminal สำเร็จ: POS-03"_qs));

        m_world->server.respondJson("GET", "/api/pos-terminals/4", 404,
            QJsonObject { { u"success"_qs, false }, { u"message"_qs, u"ไม่พบเครื่อง POS"_qs } });
        const auto missing = run(service.getPOSTerminalById(4));
        // The text is compared whole here: the server's message arrives with nothing put before or
        // after it.
        QCOMPARE(missing.failureText(), u"ไม่พบเครื่อง POS"_qs);
        QVERIFY(apitest::countLinesContaining(u"ดึงข้อมูล POS terminal ID 4"_qs) >= 1);
    }

    // Having no open shift is a success, whether the answer carries data as null or leaves it out.
    void currentShift_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("hasShift");

        QTest::newRow("open shift") << envelope(shiftJson(42, 12, u"cashier"_qs)) << true;
        QTest::newRow("data null") << envelope(QJsonValue::Null) << false;
        QTest::newRow("data absent") << QJsonObject { { u"success"_qs, true } } << false;
    }

    void currentShift()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, hasShift);
        m_world->server.respondJson("GET", "/api/pos-terminals/3/current-shift", 200, body);
        ShiftService service;
        const auto out = run(service.getTerminalCurrentShift(3));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        // The value is an optional within an optional: the outer one says the call succeeded, the
        // inner one whether there is a shift. For "data null" the outer is set and the inner is
        // empty.
        QCOMPARE(out.value->has_value(), hasShift);
        if (hasShift) {
            QCOMPARE((*out.value)->id, 42);
            QCOMPARE((*out.value)->username, std::optional<QString>(u"cashier"_qs));
        }
    }

    void currentShiftFailures_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<bool>("mapped"); // false: the failure comes back unchanged (401)

        // An empty list is not null, so it has to fail and must not be read as "no shift".
        QTest::newRow("data a list") << ScriptedResponse::json(200, envelope(QJsonArray {})) << true;
        QTest::newRow("shift without id")
            << ScriptedResponse::json(200, envelope(QJsonObject { { u"user_id"_qs, 1 } })) << true;
        QTest::newRow("not JSON") << ScriptedResponse::raw(200, "<html>") << true;
        QTest::newRow("server error") << ScriptedResponse::json(503, QJsonObject { { u"error"_qs, u"busy"_qs } })
                                      << true;
        QTest::newRow("401") << ScriptedResponse::json(
            401, QJsonObject { { u"error"_qs, u"Invalid or expired token"_qs } })
                             << false;
    }

    void currentShiftFailures()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(bool, mapped);
        m_world->server.respond("GET", "/api/pos-terminals/3/current-shift", response);
        ShiftService service;
        const auto out = run(service.getTerminalCurrentShift(3));
        QVERIFY(out.failure);
        // The two checks work as a pair. A mapped failure is an AppError and no ApiFailure; the
        // 401 row is the reverse, so callers can still recognise it by its type.
        QCOMPARE(out.failedWith<AppError>(), mapped);
        QCOMPARE(out.failedWith<ApiFailure>(), !mapped);
        QVERIFY(apitest::countLinesContaining(u"ดึง shift ปัจจุบันของ terminal 3"_qs) >= 1);
    }

private:
    std::unique_ptr<ScriptedWorld> m_world;
};

// Network calls need an event loop but no display, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TstShiftServices)
#include "tst_shift_services.moc"
