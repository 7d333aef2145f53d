// A cashier's shift through the state holder against the stand-in shop: opening (notes trimmed
// away, queue numbers restarted), cash in and out of the drawer, the three reports, the history,
// the close with its wipes, and the refusals on the way; the scripted server shows the bodies
// sent and the failure paths.
#include "shift_standin_world.h"
#include "shift_test_support.h"

#include "core/app_scope.h"
#include "models/shifts/shift_close_figures.h"
#include "models/shifts/shift_report.h"
#include "providers/shifts/shift_provider.h"
#include "services/api/api_exceptions.h"
#include "services/reports/dashboard_service.h"
#include "services/shifts/shift_close_notifier.h"
#include "services/shifts/shift_ownership_service.h"
#include "services/shifts/shift_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace shifttest;
using testsupport::ScriptedResponse;
using Keys = StorageService::Keys;

class TstShiftFlow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cashierShiftAgainstTheShop()
    {
        StandinWorld world;
        QVERIFY2(world.ok, qPrintable(world.server.errorString()));
        const Login cashier = world.signIn(u"cashier"_qs, u"cashier1234"_qs);
        ShiftProvider shifts;
        // Anything the new holder has queued runs now, so it cannot fall in among the signals and
        // states checked below.
        testsupport::deliverQueued();

        // Closing before anything is open fails at once.
        const auto early = run(shifts.closeShift(1, 0));
        QCOMPARE(early.failureText(), u"No active shift to close"_qs);

        // Counts from here on, after the failed close, so the signals belong to the opening and
        // what follows it.
        QSignalSpy changed(&shifts, &ShiftProvider::changed);
        // start() does not wait for the answer, which makes the loading state visible on the next
        // line; finish() then waits for the end.
        auto opening = start(shifts.openShift(std::nullopt, 1000.0));
        QVERIFY(shifts.isLoading());
        QVERIFY(finish(opening));
        QVERIFY2(opening->value, qPrintable(opening->failureText()));
        const Shift shift = *opening->value;
        // The number of signals is checked as a minimum, because listeners depend on being told
        // and not on an exact count.
        QVERIFY(!shifts.isLoading() && changed.size() >= 3);
        QCOMPARE(shifts.ownershipStatus(), ShiftOwnershipStatus::owner);
        QCOMPARE(shifts.currentShift(), std::optional<Shift>(shift));
        QCOMPARE(shift.userId, cashier.userId);
        QCOMPARE(shift.openingBalance, 1000.0);
        // No notes were given, so the shift has none, as opposed to an empty text.
        QVERIFY(!shift.notes);
        // The opening is also written to the device: the shift to the secure store and its id to
        // the access record. The close has to remove both again.
        QVERIFY(SecureStore::read(Keys::currentShift));
        QCOMPARE(StorageService::getShiftAccessInfo().shiftId, std::optional<qint64>(shift.id));
        // Each call hands out a number and moves the counter on, so these three lines change
        // state. The counter stands at 3 afterwards, which is checked again after the close.
        QCOMPARE(shifts.getNextQueueNumber(), 1);
        QCOMPARE(shifts.getNextQueueNumber(), 2);
        QCOMPARE(shifts.getNextQueueNumber(), 3);

        // A second opening on the same terminal is the server's to refuse.
        const auto twice = run(shifts.openShift(std::nullopt, 5));
        // The refusal must leave the first shift in place and end the loading state; losing the
        // shift here would cut the cashier off from a drawer that is still open.
        QVERIFY(twice.failedWith<AppError>());
        QVERIFY(!shifts.isLoading());
        QCOMPARE(shifts.currentShift(), std::optional<Shift>(shift));

        // Cash in and out; only the owner may move the drawer of an open shift.
        QVERIFY(run(shifts.addDrawerCashRecord(u"in"_qs, u"เติมเงินทอน"_qs, shift.id, 500.25)).value);
        const auto out = run(shifts.addDrawerCashRecord(u"out"_qs, u"นำเงินไปฝาก"_qs, shift.id, 200));
        QVERIFY2(out.value, qPrintable(out.failureText()));
        QCOMPARE(out.value->value(u"operation").toString(), u"out"_qs);
        // An amount of zero is refused as invalid input and must leave no entry, as the number of
        // records below confirms.
        QVERIFY(
            run(shifts.addDrawerCashRecord(u"out"_qs, u"ศูนย์บาท"_qs, shift.id, 0)).failedWith<ValidationException>());
        // login() and not signIn(): the admin needs a session to call with, while the holder must
        // go on acting for the cashier in the steps after this.
        const Login admin = world.login(u"admin"_qs, u"admin1234"_qs);
        // Sent directly to the server and not through the holder, so the 403 is the server's own
        // answer and not a check on the device.
        QCOMPARE(world
                     .call(admin, "POST", u"/api/shifts/"_qs + QString::number(shift.id) + u"/drawer-cash"_qs,
                         { { u"operation"_qs, u"out"_qs }, { u"amount"_qs, 5 }, { u"reason"_qs, u"ไม่ใช่เจ้าของ"_qs } })
                     .status,
            403);

        const auto drawer = run(shifts.getShiftDrawerCashRecords(shift.id));
        QVERIFY2(drawer.value, qPrintable(drawer.failureText()));
        // Two records, for 500.25 in and 200 out. The zero amount and the admin's attempt have
        // left nothing behind, and the net is 300.25.
        QCOMPARE(drawer.value->value(u"records").toArray().size(), 2);
        const QJsonObject drawerSummary = drawer.value->value(u"summary").toObject();
        QCOMPARE(drawerSummary.value(u"total_in").toDouble(), 500.25);
        QCOMPARE(drawerSummary.value(u"net_change").toDouble(), 300.25);

        const auto report = run(shifts.getShiftReport(shift.id));
        QVERIFY2(report.value, qPrintable(report.failureText()));
        QCOMPARE(report.value->value(u"username").toString(), u"cashier"_qs);
        QCOMPARE(report.value->value(u"terminal_name").toString(), u"POS-01"_qs);
        QCOMPARE(report.value->value(u"opening_balance").toDouble(), 1000.0);
        const auto payments = run(shifts.getShiftPaymentsReport(shift.id));
        QVERIFY2(payments.value, qPrintable(payments.failureText()));
        // The order is report, payments, drawer. Each one is optional, so a failed call would go
        // in as an empty value and count as missing.
        ShiftCloseReports reports { report.value, payments.value, drawer.value };
        // Nothing was sold, so the expected cash is 1000 + 0 + 300.25 = 1300.25, the amount
        // counted at the close below.
        QCOMPARE(ShiftCloseFigures(shift, reports).expectedCash(), 1300.25);

        // The close: the server records the count, the device forgets the shift and its access but
        // (without the application's wipes) still knows the terminal.
        shifts.updateFromOwnershipResult(
            ShiftOwnershipResult::owner(shift, POSTerminal::fromJson(terminalJson(1, u"POS-01"_qs))));
        const auto closed = run(shifts.closeShift(shift.id, 1300.25));
        QVERIFY2(closed.value, qPrintable(closed.failureText()));
        QCOMPARE(closed.value->closingBalance, std::optional<double>(1300.25));
        QVERIFY(!closed.value->isOpen());
        // The holder in memory and the stored copies must both forget the shift. If either were
        // left, the device could go on treating the closed shift as current.
        QCOMPARE(shifts.ownershipStatus(), ShiftOwnershipStatus::noShift);
        QVERIFY(!shifts.currentShift());
        QVERIFY(shifts.userTerminal());
        QVERIFY(!SecureStore::read(Keys::currentShift) && !SecureStore::read(Keys::shiftStatus));
        QVERIFY(!StorageService::getShiftAccessInfo().successAccessShift);
        QCOMPARE(shifts.queueCounter(), 3); // left as it was until the next opening

        // This works because the first shift is closed; the same call was refused earlier. A
        // starting balance of 0 is allowed, and notes that are given are kept.
        const auto next = run(shifts.openShift(u"กะบ่าย"_qs, 0));
        QVERIFY2(next.value, qPrintable(next.failureText()));
        QCOMPARE(next.value->notes, std::optional<QString>(u"กะบ่าย"_qs));
        // The new opening has restarted the numbers: without it the next one would have been 4.
        QCOMPARE(shifts.getNextQueueNumber(), 1);

        // First page, ten rows, the cashier's shifts only. Both of them fit on it.
        const auto history = run(shifts.getHistory(1, 10, cashier.userId));
        QVERIFY2(history.value, qPrintable(history.failureText()));
        const QJsonArray rows = history.value->value(u"data").toArray();
        QCOMPARE(rows.size(), 2);
        // The history lists the newest first, so the open shift leads and the closed one comes
        // last.
        const ShiftReport newest = ShiftReport::fromJson(rows.first().toObject());
        QCOMPARE(newest.id, next.value->id);
        QVERIFY(!newest.isClosed());
        QVERIFY(ShiftReport::fromJson(rows.last().toObject()).isClosed());
    }

    // A split sale with change and a refund in the shift: the close expects the cash that is
    // really in the drawer (the change went out of it, the refund too), not the notes tendered.
    void closeExpectsTheDrawerAfterChangeAndARefund()
    {
        StandinWorld world;
        QVERIFY2(world.ok, qPrintable(world.server.errorString()));
        const Login cashier = world.signIn(u"cashier"_qs, u"cashier1234"_qs);
        ShiftProvider shifts;
        const auto opened = run(shifts.openShift(std::nullopt, 1000.0));
        QVERIFY2(opened.value, qPrintable(opened.failureText()));
        const Shift shift = *opened.value;

        // 401.90 paid by QR 201.90 and a 500 note: 300.00 change out of the drawer.
        const auto line = [](qint64 product, double quantity, double price) {
            return QJsonObject { { u"product_id"_qs, product }, { u"quantity"_qs, quantity }, { u"price"_qs, price } };
        };
        // 2 × 150 + 101.90 = 401.90 to pay. Tendered are 201.90 by QR and 500 in cash, together
        // 701.90, which leaves the change of 300.00.
        const auto sold = world.call(cashier, "POST", u"/api/sales"_qs,
            { { u"items"_qs, QJsonArray { line(1, 2, 150), line(2, 1, 101.9) } },
                { u"payments"_qs,
                    QJsonArray { QJsonObject { { u"method_id"_qs, 3 }, { u"amount"_qs, 201.9 } },
                        QJsonObject { { u"method_id"_qs, 1 }, { u"amount"_qs, 500 } } } },
                { u"total"_qs, 401.9 }, { u"received_amount"_qs, 701.9 }, { u"change_amount"_qs, 300 },
                { u"shift_id"_qs, shift.id } });
        QCOMPARE(sold.status, 201);
        // The refund address needs the id of this sale, which the server gives out and the test
        // reads from the answer.
        const qint64 saleId = sold.body.value(u"data"_qs).toObject().value(u"id"_qs).toInteger();
        // The second product handed back for cash; the refund carries no shift of its own.
        const auto refunded = world.call(cashier, "POST", u"/api/sales/"_qs + QString::number(saleId) + u"/refund"_qs,
            { { u"items"_qs, QJsonArray { QJsonObject { { u"product_id"_qs, 2 }, { u"quantity"_qs, 1 } } } },
                { u"payments"_qs, QJsonArray { QJsonObject { { u"method_id"_qs, 1 }, { u"amount"_qs, 101.9 } } } } });
        QCOMPARE(refunded.status, 201);

        const auto report = run(shifts.getShiftReport(shift.id));
        const auto payments = run(shifts.getShiftPaymentsReport(shift.id));
        const auto drawer = run(shifts.getShiftDrawerCashRecords(shift.id));
        QVERIFY2(report.value && payments.value, qPrintable(payments.failureText()));
        const QJsonObject summary = payments.value->value(u"summary"_qs).toObject();
        // 401.90 − 101.90 = 300.00. The change below happens to be the same amount, but it is a
        // separate figure.
        QCOMPARE(summary.value(u"total_amount"_qs).toDouble(), 300.0); // the sale less its refund
        QCOMPARE(summary.value(u"total_change_amount"_qs).toDouble(), 300.0);
        QCOMPARE(summary.value(u"total_refund_amount"_qs).toDouble(), 101.9);
        // Of the 500 note 300 went back as change and 101.90 as a refund, which leaves 98.10.
        QCOMPARE(summary.value(u"net_cash_collected"_qs).toDouble(), 98.1);
        // Keyed by name so that the checks do not depend on the order of the rows.
        QMap<QString, QJsonObject> byMethod;
        for (const QJsonValue &row : payments.value->value(u"payments"_qs).toArray())
            byMethod.insert(row[u"method_name"_qs].toString(), row.toObject());
        // The cash row counts 500 − 300 = 200 as sales, with the change already taken off. The
        // refund is listed apart from it and comes off in the net amount.
        QCOMPARE(byMethod.value(u"เงินสด"_qs).value(u"sales_amount"_qs).toDouble(), 200.0);
        QCOMPARE(byMethod.value(u"เงินสด"_qs).value(u"refund_amount"_qs).toDouble(), 101.9);
        // Change and refund were both in cash, so the QR row keeps its full 201.90.
        QCOMPARE(byMethod.value(u"QR พร้อมเพย์"_qs).value(u"net_amount"_qs).toDouble(), 201.9);
        ShiftCloseReports reports { report.value, payments.value, drawer.value };
        // 1000 + 98.10 = 1098.10. Counting the note as tendered would expect 1500, and the cashier
        // would seem to be 401.90 short.
        QCOMPARE(ShiftCloseFigures(shift, reports).expectedCash(), 1098.1);
    }

    // With the application's tree and its wipes, a close also clears the terminal and the
    // ownership cache, and an opening clears that cache too.
    void closeWithTheApplicationsWipes()
    {
        StandinWorld world;
        QVERIFY2(world.ok, qPrintable(world.server.errorString()));
        world.signIn(u"cashier"_qs, u"cashier1234"_qs);
        // The scope and the cache context are declared before the holder. Locals go in reverse
        // order, so the holder, which is given pointers to both, is destroyed first.
        core::AppScope scope;
        CacheContext cache;
        scope.registerFactory<ShiftOwnershipService>(
            u"ShiftOwnershipService"_qs, [](core::AppScope &) { return std::make_unique<ShiftOwnershipService>(); });
        ShiftProvider shifts;
        // Both contexts are set before the opening, so that the whole shift runs with them. The
        // first test has neither, which is why its terminal is still known after the close.
        shifts.setContext(&scope);
        shifts.setCacheContext(&cache);
        int ownershipClears = 0;
        // Clearers are registered by name, and these record that they ran. The counter shows more
        // than a flag would: a wipe that ran twice would fail the check.
        cache.registerClearer(u"ShiftOwnershipService"_qs, [&] { ++ownershipClears; });
        // This one goes back into the holder itself while it is closing, and it is what drops the
        // terminal.
        cache.registerClearer(u"ShiftProvider"_qs, [&] { shifts.clearShiftData(); });
        bool cartCleared = false;
        cache.registerClearer(u"CartProvider"_qs, [&] { cartCleared = true; });

        const auto opened = run(shifts.openShift(std::nullopt, 100));
        QVERIFY2(opened.value, qPrintable(opened.failureText()));
        shifts.updateFromOwnershipResult(
            ShiftOwnershipResult::owner(*opened.value, POSTerminal::fromJson(terminalJson(1, u"POS-01"_qs))));
        // The terminal was handed over between the opening and this close, so its absence on the
        // next line is the work of the close and not a terminal that was never set.
        QVERIFY(run(shifts.closeShift(opened.value->id, 0)).value);
        QVERIFY(!shifts.userTerminal());
        QCOMPARE(ownershipClears, 1);
        QVERIFY(cartCleared);
    }

    void requestsAndFailuresOverHttp()
    {
        ScriptedWorld world(u"tok-shift"_qs);
        world.server.respondJson("POST", "/api/shifts/open", 201, envelope(shiftJson(7, 4)));
        ShiftService service;
        QVERIFY(run(service.openShift(std::nullopt, 500)).value);
        // Without notes the body has no "notes" member at all, not a null one. The whole body is
        // compared, so an extra member would fail as well.
        QCOMPARE(world.server.lastRequest().jsonObject(), (QJsonObject { { u"opening_balance"_qs, 500.0 } }));
        // An opening balance of 0 is still sent: zero is a value here and must not be dropped like
        // a missing one.
        QVERIFY(run(service.openShift(u"เช้า"_qs, 0)).value);
        QCOMPARE(world.server.lastRequest().jsonObject(),
            (QJsonObject { { u"opening_balance"_qs, 0 }, { u"notes"_qs, u"เช้า"_qs } }));

        world.server.respondJson("POST", "/api/shifts/7/drawer-cash", 201, envelope(QJsonObject { { u"id"_qs, 1 } }));
        // Capturing starts just before the call, so that the counts of exactly one below refer to
        // this request.
        ScriptedWorld::captureConsole();
        QVERIFY(run(service.addDrawerCashRecord(u"out"_qs, u"ฝากธนาคาร"_qs, 7, 1500)).value);
        QCOMPARE(world.server.lastRequest().jsonObject(),
            (QJsonObject {
                { u"operation"_qs, u"out"_qs }, { u"amount"_qs, 1500 }, { u"reason"_qs, u"ฝากธนาคาร"_qs } }));
        // The console gets one line before the request and one after its success, both naming the
        // direction of the cash.
        QVERIFY(apitest::countLinesContaining(u"กำลังบันทึกเงินออกลิ้นชัก"_qs) == 1);
        QVERIFY(apitest::countLinesContaining(u"บันทึกเงินออกลิ้นชักสำเร็จ"_qs) == 1);

        world.server.respondJson(
            "GET", "/api/shifts/reports/history", 200, envelope(QJsonObject { { u"data"_qs, QJsonArray {} } }));
        // The filters are user, start date, end date and terminal. The empty end date is left out
        // of the query, and because the raw query is compared, the order of the parameters is
        // fixed too.
        QVERIFY(run(service.getShiftHistory(2, 20, { qint64(4), u"2025-03-01"_qs, std::nullopt, qint64(1) })).value);
        QCOMPARE(world.server.lastRequest().rawQuery,
            QByteArray("page=2&per_page=20&user_id=4&start_date=2025-03-01&pos_terminal_id=1"));

        // A 200 answer whose data is a list and not a map must fail as an error, or a caller would
        // read empty figures from it.
        world.server.respondJson("GET", "/api/shifts/7/report", 200, envelope(QJsonArray {}));
        QVERIFY(run(service.getShiftReport(7)).failedWith<AppError>());
        QVERIFY(apitest::countLinesContaining(u"ดึงรายงาน shift ID 7"_qs) >= 1);

        // A failed opening is the caller's, with the server's words; the holder is not left loading.
        world.server.respondJson("POST", "/api/shifts/open", 409,
            QJsonObject { { u"success"_qs, false }, { u"message"_qs, u"เครื่อง POS นี้กำลังถูกใช้งานโดย somchai"_qs } });
        ShiftProvider shifts;
        const auto refused = run(shifts.openShift(std::nullopt, 1));
        // The server's message arrives unchanged and without a prefix, so it can be shown to the
        // cashier as it stands.
        QCOMPARE(refused.failureText(), u"เครื่อง POS นี้กำลังถูกใช้งานโดย somchai"_qs);
        QVERIFY(!shifts.isLoading() && !shifts.currentShift());
        QVERIFY(apitest::countLinesContaining(u"   ❌ Error opening shift: "_qs) == 1);
    }

    void lowStockQuery()
    {
        ScriptedWorld world(u"tok-shift"_qs);
        DashboardService service;
        const QJsonObject data { { u"products"_qs,
                                     QJsonArray { QJsonObject { { u"product_name"_qs, u"ชา"_qs },
                                         { u"total_stock"_qs, 0 }, { u"status"_qs, u"out_of_stock"_qs } } } },
            { u"total_products"_qs, 1 } };
        world.server.respondJson("GET", "/api/dashboard/low-stock", 200, envelope(data));
        const auto ok = run(service.getLowStockProducts(10, 20));
        // The service returns what lies inside the envelope, so callers do not have to unwrap it.
        QCOMPARE(ok.value, std::optional<QJsonObject>(data));
        QCOMPARE(world.server.lastRequest().rawQuery, QByteArray("threshold=10&limit=20"));

        // Scripts the route anew, asks again and returns the failure text. It always asks with 0
        // and −1, which the raw query check further down relies on.
        const auto refusal = [&](const ScriptedResponse &response) {
            world.server.respond("GET", "/api/dashboard/low-stock", response);
            return run(service.getLowStockProducts(0, -1)).failureText();
        };
        // The text "true" is not the boolean and counts as a refusal. There is no message in the
        // answer, so the default one follows the prefix and the sentence appears twice.
        QCOMPARE(refusal(ScriptedResponse::json(200, QJsonObject { { u"success"_qs, u"true"_qs } })),
            u"Failed to get low stock products: Failed to get low stock products"_qs);
        // When the server sends a message of its own, it takes the place of the default after the
        // prefix.
        QCOMPARE(refusal(ScriptedResponse::json(
                     200, QJsonObject { { u"success"_qs, false }, { u"message"_qs, u"ปิดปรับปรุง"_qs } })),
            u"Failed to get low stock products: ปิดปรับปรุง"_qs);
        // Success with null data is still a failure, since there is no map to return.
        QVERIFY(refusal(
            ScriptedResponse::json(200, QJsonObject { { u"success"_qs, true }, { u"data"_qs, QJsonValue::Null } }))
                    .startsWith(u"Failed to get low stock products: "));
        // The status of 500 outweighs a body that claims success. Here and above just the prefix
        // is checked, as the rest of the text depends on the kind of failure.
        QVERIFY(
            refusal(ScriptedResponse::json(500, QJsonObject { { u"success"_qs, true }, { u"message"_qs, u"x"_qs } }))
                .startsWith(u"Failed to get low stock products: "));
        // The zero and the negative limit reach the server as given; the service does not correct
        // them.
        QCOMPARE(world.server.lastRequest().rawQuery, QByteArray("threshold=0&limit=-1"));

        // The alert gives up quietly when the query fails.
        ScriptedWorld::captureConsole();
        world.server.respondJson("GET", "/api/dashboard/low-stock", 503, QJsonObject {});
        // The value is present and empty: the task ended normally with a text that means "nothing
        // to send". That is the same result as for an answer without products, so the failure
        // shows in the console line alone.
        QCOMPARE(run(ShiftCloseNotifier::buildStockAlertMessage()).value, std::optional<QString>(QString()));
        QCOMPARE(apitest::countLinesContaining(u"❌ Error building stock alert message: "_qs), 1);
    }
};

QTEST_GUILESS_MAIN(TstShiftFlow)
#include "tst_shift_flow.moc"
