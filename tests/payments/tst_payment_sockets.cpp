// The two payment sockets against the stand-in's relays: the gateway's QR for the amount due
// only, its one-time success for the shown QR's payment and the amount due only, its errors and
// time-out; the notification socket's "init", matching amounts in whole satang once per
// expectation, and its time-out with "close".
#include "../api/api_test_support.h"
#include "config/payment_endpoints.h"
#include "core/console_log.h"
#include "devices/payment_socket_server.h"
#include "providers/checkout/beam_qr_provider.h"
#include "services/checkout/beam_websocket_service.h"
#include "services/checkout/websocket_payment_service.h"
#include "wait_for.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testsupport::holdsFor;
using testsupport::waitFor;

namespace {

// Records what the service reports, so that a test can check counts, order and content afterwards.
struct BeamEvents
{
    int connected = 0;
    QStringList errors;
    int successes = 0;
    QStringList qrCodes;
    QStringList paymentIds;
    QList<double> amounts;

    // The lambdas hold this object's address, so it must not be moved or copied in their place,
    // and must live as long as the service may call them.
    BeamWebSocketService::Callbacks callbacks()
    {
        BeamWebSocketService::Callbacks c;
        c.onConnected = [this] { ++connected; };
        c.onError = [this](const QString &m) { errors << m; };
        c.onPaymentSuccess = [this] { ++successes; };
        // The three lists grow together: the same index in each belongs to the same QR.
        c.onQRCreated = [this](const QString &qr, const QString &id, double amount) {
            qrCodes << qr;
            paymentIds << id;
            amounts << amount;
        };
        return c;
    }
};

// Turns an object into the text of one socket message, on a single line without spaces.
QString frame(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// init() gives each test, and each row of a table, its own relay and an empty console record.
// Tests for something that must not happen either watch for a set time or wait for proof that the
// message was read.
class TstPaymentSockets final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<standin::PaymentSocketServer> m_relay;

    // Connects the service for 250 baht and waits for the stand-in's QR.
    void connectBeam(BeamWebSocketService &service, BeamEvents &events)
    {
        // The task's end means that the connection is made, not that there is a QR: that comes
        // later as a message, hence the separate wait. It waits for exactly one QR, so every call
        // needs a new BeamEvents.
        auto out = tasktest::start(service.connect(250, u"sk_live_secret_key_1234"_s, u"ชำระค่าสินค้า 2 รายการ"_s,
            u"merchant-01"_s, u"POS-1"_s, events.callbacks()));
        QVERIFY(tasktest::finish(out));
        QVERIFY2(!out->failure, qPrintable(out->failureText()));
        QVERIFY(waitFor([&] { return events.qrCodes.size() == 1; }));
    }

private Q_SLOTS:
    void init()
    {
        // The captured lines are shared by all tests. Lines left from an earlier one could satisfy
        // a search in this one.
        apitest::capturedLines().clear();
        core::ConsoleLog::setSink(&apitest::captureLine);
        m_relay = std::make_unique<standin::PaymentSocketServer>();
        QVERIFY(m_relay->start());
        // Read after start(), when the relay is listening. The third address is for reading
        // pictures and is not used here.
        PaymentEndpoints::setForTests(m_relay->beamUrl().toString(), m_relay->notificationUrl().toString(), QString());
    }
    void cleanup()
    {
        m_relay.reset();
        // Endpoints and console sink are global settings, so they are put back for whatever runs
        // next.
        PaymentEndpoints::setForTests({}, {}, {});
        core::ConsoleLog::setSink(nullptr);
    }

    // Follows one sale from request to close, with a foreign success before the right one and a
    // repeat after it.
    void beamCreatesQrAndCompletesOnce()
    {
        BeamWebSocketService service;
        BeamEvents events;
        connectBeam(service, events);
        QCOMPARE(events.connected, 1);
        QVERIFY(service.clientId().has_value());
        // The request as the relay received it, sent only after the socket opened.
        const QJsonObject request = m_relay->createQrRequests().value(0);
        // The service was given the number 250 and sends it as text with two decimals; the relay's
        // answer below brings it back as a number.
        QCOMPARE(request.value(u"amount").toString(), u"250.00"_s);
        QCOMPARE(request.value(u"currency").toString(), u"THB"_s);
        QCOMPARE(request.value(u"merchantId").toString(), u"merchant-01"_s);
        QCOMPARE(request.value(u"referenceId").toString(), u"POS-1"_s);
        QCOMPARE(events.amounts.value(0), 250.0);
        // The key never reaches the console.
        QVERIFY(apitest::linesContaining(u"sk_live_secret_key_1234"_s).isEmpty());

        // Another payment's success is not this sale's.
        QVERIFY(m_relay->completePayment(u"pay_other"_s, events.paymentIds.first()));
        // That nothing happens can be shown only by watching for a while: here the count must stay
        // 0 for 300 ms.
        QVERIFY(holdsFor([&] { return events.successes == 0; }, 300));
        // The right one completes once; a repeat is ignored; the socket closes a moment later.
        QVERIFY(m_relay->completePayment(events.paymentIds.first()));
        // Sent straight after the first, without waiting for the close, so the repeat is aimed at
        // a service that has just completed its sale.
        QVERIFY(m_relay->completePayment(events.paymentIds.first()));
        // Checked from both ends: the service must report itself closed and the relay must have no
        // connection left.
        QVERIFY(waitFor([&] { return !service.isConnected() && m_relay->openRelayConnections() == 0; }));
        // Counted after the close, so a second success that came late would be included.
        QCOMPARE(events.successes, 1);
        QVERIFY(events.errors.isEmpty());
    }

    // Each row is one raw answer to the request for a QR of 250 baht. A row expects either an
    // error or a QR, and the other column is empty.
    void beamRelayAnswers_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("qr");
        // The base that the rows below change one key at a time. Its qrCode is null, so the text
        // to show has to come from qrCodeUrl.
        const QJsonObject data { { u"qrCode"_s, QJsonValue::Null }, { u"qrCodeUrl"_s, u"https://q/1"_s },
            { u"paymentId"_s, u"p1"_s }, { u"amount"_s, 250 } };
        QTest::newRow("url when no text")
            << frame({ { u"type"_s, u"qr_created"_s }, { u"data"_s, data } }) << QString() << u"https://q/1"_s;
        QJsonObject withinSatang = data;
        // Amounts are compared in whole satang: 249.995 baht is 24999.5 satang, which rounds to
        // 25000, the same as 250.00.
        withinSatang.insert(u"amount"_s, 249.995);
        QTest::newRow("amount due after rounding")
            << frame({ { u"type"_s, u"qr_created"_s }, { u"data"_s, withinSatang } }) << QString() << u"https://q/1"_s;
        // A QR made for 1.00 of a 250.00 sale must never be shown to the customer.
        QJsonObject anotherAmount = data;
        anotherAmount.insert(u"amount"_s, 1.0);
        QTest::newRow("another amount") << frame({ { u"type"_s, u"qr_created"_s }, { u"data"_s, anotherAmount } })
                                        << u"เกิดข้อผิดพลาดในการสร้าง QR code"_s << QString();
        // This is 24999 satang against 25000, so a difference of a single satang is already
        // refused.
        anotherAmount.insert(u"amount"_s, 249.99);
        QTest::newRow("a satang short") << frame({ { u"type"_s, u"qr_created"_s }, { u"data"_s, anotherAmount } })
                                        << u"เกิดข้อผิดพลาดในการสร้าง QR code"_s << QString();
        // A QR without a payment id could only ever be paid by a success without one.
        QJsonObject emptyId = data;
        emptyId.insert(u"paymentId"_s, u""_s);
        QTest::newRow("empty payment id") << frame({ { u"type"_s, u"qr_created"_s }, { u"data"_s, emptyId } })
                                          << u"ข้อมูล QR code ไม่ครบถ้วน"_s << QString();
        // A missing id and an empty one must give the same error.
        QJsonObject noId = data;
        noId.remove(u"paymentId"_s);
        QTest::newRow("missing payment id") << frame({ { u"type"_s, u"qr_created"_s }, { u"data"_s, noId } })
                                            << u"ข้อมูล QR code ไม่ครบถ้วน"_s << QString();
        QJsonObject wrongAmount = data;
        // The amount must be a JSON number. The text "250" is refused although its value would
        // fit.
        wrongAmount.insert(u"amount"_s, u"250"_s);
        QTest::newRow("wrong type") << frame({ { u"type"_s, u"qr_created"_s }, { u"data"_s, wrongAmount } })
                                    << u"เกิดข้อผิดพลาดในการสร้าง QR code"_s << QString();
        // The relay's own words are passed on unchanged; the next row shows the text used when it
        // sends none.
        QTest::newRow("relay error") << frame({ { u"type"_s, u"error"_s }, { u"message"_s, u"Invalid merchant"_s } })
                                     << u"Invalid merchant"_s << QString();
        QTest::newRow("error without message")
            << frame({ { u"type"_s, u"error"_s } }) << u"Unknown error"_s << QString();
        QTest::newRow("not json") << u"<html>"_s << u"เกิดข้อผิดพลาดในการประมวลผลข้อมูล"_s << QString();
    }
    void beamRelayAnswers()
    {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        QFETCH(QString, qr);
        // Set before connecting, because the service asks for the QR as soon as the socket is
        // open.
        m_relay->setCreateQrReply(reply);
        BeamWebSocketService service;
        BeamEvents events;
        auto out = tasktest::start(service.connect(250, u"key"_s, u"d"_s, u"m"_s, u"r"_s, events.callbacks()));
        // These errors come through the callback after the connection is made, so the test asks
        // only that connect() ends.
        QVERIFY(tasktest::finish(out));
        QVERIFY(waitFor([&] { return !events.errors.isEmpty() || !events.qrCodes.isEmpty(); }));
        // value(0) gives an empty text for an empty list. Comparing both columns therefore also
        // proves that no QR came with an error, and no error with a QR.
        QCOMPARE(events.errors.value(0), error);
        QCOMPARE(events.qrCodes.value(0), qr);
        tasktest::run(service.disconnect());
    }

    // A success completes the sale only for the shown QR's payment and the amount due.
    void beamSuccessPaysOnlyItsOwnSale_data()
    {
        // The relay makes up the real id during the test, so the table can only hold a marker for
        // it.
        QTest::addColumn<QString>("paymentId"); // "shown": the id of the QR on screen
        QTest::addColumn<QJsonValue>("amount");
        QTest::addColumn<bool>("completes");
        QTest::newRow("shown payment, amount due") << u"shown"_s << QJsonValue(250) << true;
        // Rounded like the amount of the QR: 24999.5 satang become 25000.
        QTest::newRow("half satang rounds to the amount due") << u"shown"_s << QJsonValue(249.995) << true;
        QTest::newRow("nothing paid") << u"shown"_s << QJsonValue(0) << false;
        QTest::newRow("a baht short") << u"shown"_s << QJsonValue(249) << false;
        QTest::newRow("a satang short") << u"shown"_s << QJsonValue(249.99) << false;
        QTest::newRow("amount as text") << u"shown"_s << QJsonValue(u"250.00"_s) << false;
        // Undefined stands for a message without the amount key.
        QTest::newRow("no amount") << u"shown"_s << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("empty payment id") << QString() << QJsonValue(250) << false;
        QTest::newRow("another payment") << u"pay_other"_s << QJsonValue(250) << false;
    }
    // Each row starts a sale of its own, sends one hand-made success and checks whether the sale
    // completes.
    void beamSuccessPaysOnlyItsOwnSale()
    {
        QFETCH(QString, paymentId);
        QFETCH(QJsonValue, amount);
        QFETCH(bool, completes);
        BeamWebSocketService service;
        BeamEvents events;
        connectBeam(service, events);
        // Puts the real id in place of the marker; any other text, the empty one included, is sent
        // as it is.
        QJsonObject data { { u"paymentId"_s, paymentId == u"shown" ? events.paymentIds.first() : paymentId },
            { u"currency"_s, u"THB"_s } };
        if (!amount.isUndefined())
            data.insert(u"amount"_s, amount);
        m_relay->sendToRelayClients(frame({ { u"type"_s, u"payment_success"_s }, { u"data"_s, data } }));
        if (completes) {
            QVERIFY(waitFor([&] { return events.successes == 1; }));
        } else {
            // The log line proves that the message was read and turned down. Without this wait, a
            // count of 0 could simply mean that it had not arrived yet.
            QVERIFY(waitFor([] { return !apitest::linesContaining(u"payment_success ignored"_s).isEmpty(); }));
            QCOMPARE(events.successes, 0);
            // A refused success must not end the sale: the socket stays open for the real one.
            QVERIFY(service.isConnected());
        }
        tasktest::run(service.disconnect());
    }

    // A success without any data is reported as an error but does not end the waiting; the
    // time-out does that later.
    void beamSuccessWithoutDataKeepsWaitingThenTimesOut()
    {
        BeamWebSocketService service;
        // The first value is how long to wait for the payment, the second the pause before a
        // finished connection is closed.
        service.setTimingsForTests(1500ms, 50ms, 20s);
        BeamEvents events;
        connectBeam(service, events);
        m_relay->sendToRelayClients(frame({ { u"type"_s, u"payment_success"_s } }));
        QVERIFY(waitFor([&] { return events.errors.contains(u"เกิดข้อผิดพลาดในการยืนยันการชำระเงิน"_s); }));
        // The wording is fixed, so it speaks of 5 minutes although the wait is cut to 1500 ms
        // here.
        QVERIFY(waitFor([&] { return events.errors.contains(u"หมดเวลารอการชำระเงิน (5 นาที)"_s); }));
        QVERIFY(waitFor([&] { return !service.isConnected() && m_relay->openRelayConnections() == 0; }));
        // Counted after the close, when a second time-out message would already have been
        // recorded.
        QCOMPARE(events.errors.count(u"หมดเวลารอการชำระเงิน (5 นาที)"_s), 1);
        QCOMPARE(events.successes, 0);
    }

    // One service is used for two sales in a row. The close planned by the first must not hit the
    // connection of the second.
    void beamDelayedCloseSparesANewerConnection()
    {
        BeamWebSocketService service;
        // The 400 ms leave time to connect again before the first close is due, and the 60 s keep
        // the time-out from interfering.
        service.setTimingsForTests(60s, 400ms, 20s);
        BeamEvents first;
        connectBeam(service, first);
        QVERIFY(m_relay->completePayment(first.paymentIds.first()));
        QVERIFY(waitFor([&] { return first.successes == 1; }));
        // The next sale connects before the first one's delayed close runs.
        BeamEvents second;
        connectBeam(service, second);
        // Watched for 900 ms, well past the 400 ms delay, so the first sale's close falls due
        // while the test is looking.
        QVERIFY(holdsFor([&] { return service.isConnected(); }, 900));
        QVERIFY(m_relay->completePayment(second.paymentIds.first()));
        QVERIFY(waitFor([&] { return second.successes == 1; }));
        // Still 1: the second success went to the second sale's callbacks alone.
        QCOMPARE(first.successes, 1);
    }

    // The failure has to show in both places, as the result of connect() and through onError.
    void beamUnreachableFails()
    {
        // Replaces the address set by init() with one where no relay listens; cleanup() resets it.
        PaymentEndpoints::setForTests(u"ws://127.0.0.1:1/beam"_s, QString(), QString());
        BeamWebSocketService service;
        service.setTimingsForTests(60s, 1s, 5s);
        BeamEvents events;
        const auto out = tasktest::run(service.connect(1, u"k"_s, u"d"_s, u"m"_s, u"r"_s, events.callbacks()));
        QVERIFY(out.failure);
        // Only the beginning is compared, because the rest is the socket's own error text.
        QVERIFY(events.errors.value(0).startsWith(u"ไม่สามารถเชื่อมต่อ Beam Payment: "_s));
        QVERIFY(!service.isConnected());
        QVERIFY(m_relay->createQrRequests().isEmpty());
    }

    // Both the merchant and the key are required, and an empty text counts as missing.
    void beamConfigCheck()
    {
        QVERIFY(!BeamWebSocketService::isBeamConfigValid(u""_s, u"key"_s));
        QVERIFY(!BeamWebSocketService::isBeamConfigValid(std::nullopt, u"key"_s));
        QVERIFY(!BeamWebSocketService::isBeamConfigValid(u"m"_s, std::nullopt));
        QVERIFY(BeamWebSocketService::isBeamConfigValid(u"m"_s, u"k"_s));
        BeamWebSocketService never;
        tasktest::run(never.disconnect()); // nothing to close
        BeamQRProvider holder;
        QSignalSpy changed(&holder, &BeamQRProvider::changed);
        holder.setQRCode(u"p1"_s, u"QR"_s, 10);
        QCOMPARE(holder.qrCode(), u"QR"_s);
        holder.clearQRCode();
        QVERIFY(!holder.hasQRCode() && !holder.qrCode());
        // One signal for setting the code and one for clearing it.
        QCOMPARE(changed.count(), 2);
    }

    // The messages carry nothing but an amount as text, so the service has to decide by value
    // alone, and a second equal amount must not count again.
    void notificationMatchesOncePerExpectation()
    {
        WebSocketPaymentService service;
        int received = 0;
        const auto ok = tasktest::run(service.connect(
            u"457896-SHOP01"_s, [&] { ++received; }, 250.00));
        QCOMPARE(ok.value, std::optional<bool>(true));
        QVERIFY(waitFor([&] { return m_relay->notificationMessages().size() == 1; }));
        QCOMPARE(
            m_relay->notificationMessages().first(), u"{\"message_type\":\"init\",\"receiver\":\"457896-SHOP01\"}"_s);
        // The returned 1 is the one connection listening for this receiver, so the message did go
        // out and the silence below is a refusal.
        QCOMPARE(m_relay->notify(u"457896-SHOP01"_s, u"abc"_s), 1);
        QCOMPARE(m_relay->notify(u"457896-SHOP01"_s, u"250.02"_s), 1);
        // 250.009 baht is 25000.9 satang, which rounds to 25001 and so misses 25000.
        m_relay->notify(u"457896-SHOP01"_s, u"250.009"_s);
        m_relay->notify(u"457896-SHOP01"_s, u"inf"_s);
        m_relay->notify(u"457896-SHOP01"_s, u"-250"_s);
        QVERIFY(holdsFor([&] { return received == 0; }, 300));
        // Spaces around the number and missing decimals do not matter: this reads as 250 and
        // matches.
        m_relay->notify(u"457896-SHOP01"_s, u"  250  "_s);
        m_relay->notify(u"457896-SHOP01"_s, u"250.00"_s);
        QVERIFY(waitFor([&] { return received == 1; }));
        // After the first match, watches on to see that the equal amount sent right behind it adds
        // nothing.
        QVERIFY(holdsFor([&] { return received == 1; }, 300));
        // A match leaves the socket open; it is disconnect() that closes it and sends the "close"
        // message.
        QVERIFY(service.isConnected());
        tasktest::run(service.disconnect());
        QVERIFY(waitFor([&] { return m_relay->notificationMessages().size() == 2; }));
        QCOMPARE(
            m_relay->notificationMessages().last(), u"{\"message_type\":\"close\",\"receiver\":\"457896-SHOP01\"}"_s);
    }

    void amountTolerance_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("match");
        QTest::newRow("equal") << 250.0 << 250.0 << true;
        // 24999.5 satang round to 25000, so this matches.
        QTest::newRow("half satang below rounds up") << 249.995 << 250.0 << true;
        QTest::newRow("two satang above") << 250.02 << 250.0 << false;
        QTest::newRow("two satang below") << 249.98 << 250.0 << false;
        QTest::newRow("one satang above") << 250.01 << 250.0 << false;
        QTest::newRow("one satang below") << 99.99 << 100.0 << false;
        // Less than 0.01 apart, yet no match: 100.009 baht rounds to 10001 satang and not to
        // 10000. Rounding each side first is stricter here than allowing a difference below one
        // satang.
        QTest::newRow("just under a satang above") << 100.009 << 100.0 << false;
        QTest::newRow("just under a satang below") << 99.991 << 100.0 << false;
        // 699.1 satang round to 699 against 700.
        QTest::newRow("6.991 is not 7.00") << 6.991 << 7.0 << false;
        QTest::newRow("not a number") << qQNaN() << 250.0 << false;
        // The two sides are equal in this row and in the two after it, so comparing is not enough:
        // values that are infinite, negative or too large must be refused first.
        QTest::newRow("infinite") << qInf() << qInf() << false;
        QTest::newRow("negative") << -250.0 << -250.0 << false;
        QTest::newRow("beyond any transfer") << 1e12 << 1e12 << false;
    }
    void amountTolerance()
    {
        QFETCH(double, received);
        QFETCH(double, expected);
        QFETCH(bool, match);
        // A static check without a connection, so the limits can be tested apart from the
        // messages.
        QCOMPARE(WebSocketPaymentService::amountsMatch(received, expected), match);
    }

    // Uses three services in turn: one that changes its receiver, one that runs into its time
    // limit and one that finds no server.
    void notificationTimesOutAndReconnects()
    {
        WebSocketPaymentService service;
        service.setTimingsForTests(60s, 20s);
        QCOMPARE(tasktest::run(service.connect(
                                   u"OLD"_s, [] {}, 10))
                     .value,
            std::optional<bool>(true));
        // A second connect closes the old receiver before it names the new one.
        QCOMPARE(tasktest::run(service.connect(
                                   u"NEW"_s, [] {}, 20))
                     .value,
            std::optional<bool>(true));
        // Waits for the count first and then compares the whole list, which also fixes the order:
        // init and close for the old receiver, then init for the new.
        QVERIFY(waitFor([&] { return m_relay->notificationMessages().size() == 3; }));
        QCOMPARE(m_relay->notificationMessages(),
            (QStringList { u"{\"message_type\":\"init\",\"receiver\":\"OLD\"}"_s,
                u"{\"message_type\":\"close\",\"receiver\":\"OLD\"}"_s,
                u"{\"message_type\":\"init\",\"receiver\":\"NEW\"}"_s }));
        // Closed before the next service starts, so that its own "close" is not the last message
        // when the time-out is checked.
        tasktest::run(service.disconnect());

        WebSocketPaymentService limited;
        // No amount is sent, so after 500 ms the service has to give up and close by itself.
        limited.setTimingsForTests(500ms, 20s);
        QCOMPARE(tasktest::run(limited.connect(
                                   u"T"_s, [] {}, 5))
                     .value,
            std::optional<bool>(true));
        QVERIFY(waitFor([&] { return !limited.isConnected(); }));
        // Retried, because the service may report itself closed before its last message has
        // reached the relay.
        QVERIFY(waitFor([&] {
            return m_relay->notificationMessages().last() == u"{\"message_type\":\"close\",\"receiver\":\"T\"}"_s;
        }));
        // Unreachable server: false, nothing held.
        PaymentEndpoints::setForTests(QString(), u"ws://127.0.0.1:1"_s, QString());
        WebSocketPaymentService unreachable;
        unreachable.setTimingsForTests(60s, 5s);
        // Here an unreachable server gives the value false, unlike the gateway's connect(), which
        // ends in a failure.
        QCOMPARE(tasktest::run(unreachable.connect(
                                   u"X"_s, [] {}, 5))
                     .value,
            std::optional<bool>(false));
        QVERIFY(!unreachable.isConnected());
    }
};

// No widgets are used, so a QCoreApplication is enough to run the sockets and timers.
QTEST_GUILESS_MAIN(TstPaymentSockets)
#include "tst_payment_sockets.moc"
