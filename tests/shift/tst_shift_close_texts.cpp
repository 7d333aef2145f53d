// The figures of a shift being closed and the texts built from them: the expected cash from the
// three reports (cash methods only, 3-decimal counts), the sign and hour forms, the Telegram shift
// report and stock alert from a fixture shift, with every server value escaped.
#include "models/shifts/shift.h"
#include "models/shifts/shift_close_figures.h"
#include "services/shifts/shift_close_notifier.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

// A sender that keeps what it was given.
QCoro::Task<bool> recordSent(QStringList *into, QString html)
{
    into->append(html);
    co_return true;
}

// Turns the end of a task into a flag that a test can read without waiting for it. The task is
// moved into this coroutine's frame, and the flag must live until the task has ended.
QCoro::Task<void> awaitInto(QCoro::Task<void> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

// The opening balance of 500, the user name and the terminal name all differ from those in
// fixtureReports(), so a test can see whether a figure or text came from the shift or from the
// report.
Shift fixtureShift(const QDateTime &start = QDateTime(QDate(2025, 3, 1), QTime(8, 5)))
{
    Shift shift;
    shift.id = 42;
    shift.posTerminalId = 1;
    shift.posTerminalName = u"POS-จากกะ"_qs;
    shift.userId = 4;
    shift.username = u"cashier"_qs;
    shift.startTime = start;
    shift.openingBalance = 500;
    shift.status = u"open"_qs;
    shift.createdAt = start;
    return shift;
}

// A negative sales argument means "not given" and takes the net amount instead, which fits a row
// without a refund. The refund is written as 0, and a test that needs one replaces it afterwards.
QJsonObject payment(const QJsonValue &name, double net, int count, double sales = -1)
{
    return QJsonObject { { u"method_name"_qs, name }, { u"sales_amount"_qs, sales < 0 ? net : sales },
        { u"refund_amount"_qs, 0 }, { u"net_amount"_qs, net }, { u"transaction_count"_qs, count } };
}

// Opening 1,000.00; 2,500.00 under "Cash", 300.00 under "เงินสด", a transfer of 800.00 and a
// drawer net of −200.00.
ShiftCloseReports fixtureReports()
{
    ShiftCloseReports reports;
    // The user and terminal names carry "<", ">" and "&" on purpose: the report text is HTML, and
    // shiftReportText() checks that they come out escaped.
    reports.shiftReport
        = QJsonObject { { u"username"_qs, u"somchai <b>"_qs }, { u"terminal_name"_qs, u"หน้าร้าน & 1"_qs },
              { u"opening_balance"_qs, 1000 }, { u"sales_summary"_qs, QJsonObject { { u"total_sales"_qs, 3600 } } } };
    reports.paymentsReport = QJsonObject { { u"payments"_qs,
        QJsonArray { payment(u"Cash"_qs, 2500, 10), payment(u"เงินสด"_qs, 300, 2), payment(u"โอนเงิน"_qs, 800, 3),
            payment(u"QR"_qs, 0, 0) } } };
    // The records are empty although the summary says −200, so the drawer figure has to come from
    // the summary.
    reports.drawerReport = QJsonObject { { u"records"_qs, QJsonArray {} },
        { u"summary"_qs,
            QJsonObject { { u"total_in"_qs, 100 }, { u"total_out"_qs, 300 }, { u"net_change"_qs, -200 } } } };
    return reports;
}

} // namespace

// The figures are tested first, then the small text forms, then whole messages built from both.
// The fixtures above are shared, so a changed amount there moves expected values in several tests.
class TstShiftCloseTexts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expectedCashCountsCashMethodsOnly()
    {
        const ShiftCloseFigures figures(fixtureShift(), fixtureReports());
        // The report's opening of 1000 wins over the 500 held by the shift itself.
        QCOMPARE(figures.openingAmount(), 1000.0);
        // 2500 under "Cash" and 300 under "เงินสด" add up; the transfer of 800 never reached the
        // drawer and stays out.
        QCOMPARE(figures.cashTotal(), 2800.0);
        QCOMPARE(figures.drawerNet(), -200.0);
        // 1000 + 2800 − 200 = 3600. The sales total below is also 3600, but by another way: 2500 +
        // 300 + 800.
        QCOMPARE(figures.expectedCash(), 3600.0);
        QCOMPARE(figures.salesTotal(), 3600.0);
    }

    void missingReportsFallBack()
    {
        // With no reports at all the cash and the drawer count as 0, so the expected cash is just
        // the opening balance: 500 + 0 + 0.
        const ShiftCloseFigures none(fixtureShift(), ShiftCloseReports {});
        QCOMPARE(none.openingAmount(), 500.0); // the shift's own
        QCOMPARE(none.expectedCash(), 500.0);
        QCOMPARE(none.salesTotal(), 0.0);

        ShiftCloseReports odd;
        // A member that is present but null is treated like a missing one and falls back to the
        // shift's 500.
        odd.shiftReport = QJsonObject { { u"opening_balance"_qs, QJsonValue::Null } };
        // Three odd rows: one without a usable name, a "cash" row without an amount, and "CASH" in
        // capitals, which must still be recognised as cash.
        odd.paymentsReport = QJsonObject { { u"payments"_qs,
            QJsonArray { payment(QJsonValue::Null, 50, 1), QJsonObject { { u"method_name"_qs, u"cash"_qs } },
                payment(u"CASH"_qs, 1e300, 1) } } };
        odd.drawerReport = QJsonObject { { u"summary"_qs, QJsonObject { { u"net_change"_qs, u"-200"_qs } } } };
        const ShiftCloseFigures figures(fixtureShift(), odd);
        QCOMPARE(figures.openingAmount(), 500.0);
        QCOMPARE(figures.cashTotal(), 1e12); // a faulty figure is clamped, a missing one is 0
        QCOMPARE(figures.drawerNet(), -200.0); // decimal text is the number it spells
    }

    // The "%" column is each method's part of the takings and adds up to 100, also when pay-later
    // left money owing (it was never received) and a refund gave some back.
    void paymentSharesAddUp_data()
    {
        QTest::addColumn<QJsonArray>("payments");
        QTest::addColumn<QList<double>>("shares");
        // Net is worked out as sales less refund, so 600 and 100 give 500. The insert then
        // replaces the refund of 0 that payment() wrote.
        auto withRefund = [](const QString &name, double sales, double refund, int count) {
            QJsonObject row = payment(name, sales - refund, count, sales);
            row.insert(u"refund_amount"_qs, refund);
            return row;
        };
        // The takings are 3600, so a share in percent is net / 3600 × 100, which is net / 36:
        // about 69.44, 8.33 and 22.22. The unused QR row keeps its place with a share of 0.
        QTest::newRow("cash, transfer, an unused QR") << QJsonArray { payment(u"Cash"_qs, 2500, 10),
            payment(u"เงินสด"_qs, 300, 2), payment(u"โอนเงิน"_qs, 800, 3), payment(u"QR"_qs, 0, 0) }
                                                      << QList<double> { 2500 / 36.0, 300 / 36.0, 800 / 36.0, 0 };
        // Net amounts of 500, 100 and 400 make 1000 and so 50, 10 and 40 percent. Shares of the
        // sales before the refund would start at 600 of 1100 instead.
        QTest::newRow("pay-later and a refund") << QJsonArray { withRefund(u"เงินสด"_qs, 600, 100, 4),
            payment(u"ติดหนี้"_qs, 100, 1), payment(u"โอนเงิน"_qs, 400, 2) }
                                                << QList<double> { 50, 10, 40 };
        // The net is −40, so dividing the row by the total would give 100 percent of nothing
        // received; the share must be 0.
        QTest::newRow("only a refund") << QJsonArray { withRefund(u"เงินสด"_qs, 0, 40, 1) } << QList<double> { 0 };
        QTest::newRow("nothing sold") << QJsonArray {} << QList<double> {};
    }

    void paymentSharesAddUp()
    {
        QFETCH(QJsonArray, payments);
        QFETCH(QList<double>, shares);
        // The shares come back in the order of the payments with one per row, which is what lets
        // the column be filled by index.
        const QList<double> got = ShiftCloseFigures::paymentShares(payments);
        QCOMPARE(got.size(), shares.size());
        // Quotients such as 2500 / 36 have no exact binary form, hence a tolerance and not
        // equality.
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got.at(i) - shares.at(i)) < 1e-9, qPrintable(QString::number(got.at(i))));
    }

    void balanceOfTheCount_data()
    {
        QTest::addColumn<double>("counted");
        QTest::addColumn<QString>("text");

        QTest::newRow("exact") << 3600.0 << u"✅ ยอดเงินตรงกัน"_qs;
        // Half a satang off still counts as equal while a whole satang does not, so the limit lies
        // between the two. Without it, rounding noise in the doubles would be reported as missing
        // cash.
        QTest::newRow("half a satang short") << 3599.995 << u"✅ ยอดเงินตรงกัน"_qs;
        QTest::newRow("a satang over") << 3600.01 << u"📈 เงินเกิน: 0.01 บาท"_qs;
        // The amount is printed without a sign, since the icon and the word already say that money
        // is missing.
        QTest::newRow("a satang short") << 3599.99 << u"📉 เงินขาด: 0.01 บาท"_qs;
        QTest::newRow("short") << 3599.0 << u"📉 เงินขาด: 1.00 บาท"_qs;
        QTest::newRow("over") << 3650.0 << u"📈 เงินเกิน: 50.00 บาท"_qs;
        // A count of zero is a real count and is reported as 3600.00 short, not taken for "not
        // counted yet".
        QTest::newRow("nothing counted") << 0.0 << u"📉 เงินขาด: 3,600.00 บาท"_qs;
    }

    void balanceOfTheCount()
    {
        QFETCH(double, counted);
        QFETCH(QString, text);
        QCOMPARE(shifttext::balanceText(ShiftCloseFigures(fixtureShift(), fixtureReports()), counted), text);
    }

    void signAndHourForms_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("spaced");

        QTest::newRow("zero") << 0.0 << u"+0.00"_qs << u"+ 0.00"_qs;
        // The spaced form puts a blank after a plus; a minus stays tight against its number in
        // both forms.
        QTest::newRow("positive") << 1234.5 << u"+1,234.50"_qs << u"+ 1,234.50"_qs;
        QTest::newRow("negative") << -15.5 << u"-15.50"_qs << u"-15.50"_qs;
        // −0.004 has two decimals of 0.00. The sign has to follow the rounded value, or the text
        // would read "-0.00".
        QTest::newRow("rounds to zero") << -0.004 << u"+0.00"_qs << u"+ 0.00"_qs;
    }

    void signAndHourForms()
    {
        QFETCH(double, value);
        QFETCH(QString, plain);
        QFETCH(QString, spaced);
        QCOMPARE(shifttext::signedMoney(value), plain);
        QCOMPARE(shifttext::signedMoney(value, true), spaced);
    }

    void hourForms()
    {
        // The argument is in seconds: 307 minutes make 18420. Minutes are padded to two digits,
        // hours are not.
        QCOMPARE(shifttext::hoursAndMinutes((5 * 60 + 7) * 60), u"5:07"_qs);
        // Hours run on past 24 for a shift that goes over midnight, and the spare 59 seconds are
        // dropped, not rounded up.
        QCOMPARE(shifttext::hoursAndMinutes(26 * 3600 + 59), u"26:00"_qs);
        // A negative span, as when the end lies before the start, shows as zero and not as a
        // negative time.
        QCOMPARE(shifttext::hoursAndMinutes(-30), u"0:00"_qs);
        QCOMPARE(shifttext::dateTime(QDateTime(QDate(2025, 3, 1), QTime(8, 5))), u"01/03/2025 08:05"_qs);
    }

    void shiftReportText()
    {
        // From 08:05 to 17:00 is 8:55. The count of 3584.50 against the expected 3600.00 gives the
        // −15.50 at the end of the text.
        const QDateTime closedAt(QDate(2025, 3, 1), QTime(17, 0));
        const QString text
            = ShiftCloseNotifier::buildShiftSummaryMessage(fixtureShift(), fixtureReports(), 3584.5, closedAt);
        // The whole text is compared, so line breaks and spacing count as well. The names come
        // from the report, not the shift, and are escaped; the QR row, with no amount and no
        // transactions, gets no line.
        QCOMPARE(text,
            u"<b>===== รายงานยอดกะ =====</b>\n\n<b>กะที่:</b> 42\n<b>เปิดกะ:</b> 01/03/2025 08:05\n"
            "<b>ปิดกะ:</b> 01/03/2025 17:00\n<b>จำนวนชั่วโมง:</b> 8:55\n<b>ยอดขายรวม:</b> 3,600.00 บาท\n"
            "<b>ผู้รับผิดชอบ:</b> somchai &lt;b&gt;\n<b>จุดขาย:</b> หน้าร้าน &amp; 1\n\n<b>การชำระเงิน:</b>\n"
            "  • Cash: 2,500.00 บาท (10 รายการ)\n  • เงินสด: 300.00 บาท (2 รายการ)\n"
            "  • โอนเงิน: 800.00 บาท (3 รายการ)\n\n<b>เงินสดในลิ้นชัก:</b>\n  • เงินเปิดกะ: 1,000.00 บาท\n"
            "  • เงินสดที่เก็บได้: 2,800.00 บาท\n  • เงินเข้าออกลิ้นชัก: -200.00 บาท\n"
            "  • ยอดเงินสดที่คาดหวัง: 3,600.00 บาท\n  • ยอดเงินสดนับได้จริง: 3,584.50 บาท\n"
            "  • ยอดเงินสดคลาดเคลื่อน: -15.50 บาท\n"_qs);
    }

    void shiftReportWithoutReports()
    {
        Shift shift = fixtureShift();
        // The name is absent and the terminal name is empty. Both must end as "N/A", so neither
        // line is left blank.
        shift.username.reset();
        shift.posTerminalName = u""_qs;
        // The close is on the next day, and 08:05 to 10:05 gives 26 hours. The count of 500 equals
        // the shift's own opening balance, which is the expected cash without reports, so the
        // difference is +0.00.
        const QString text = ShiftCloseNotifier::buildShiftSummaryMessage(
            shift, ShiftCloseReports {}, 500, QDateTime(QDate(2025, 3, 2), QTime(10, 5)));
        QVERIFY(text.contains(u"<b>จำนวนชั่วโมง:</b> 26:00\n"));
        QVERIFY(text.contains(u"<b>ผู้รับผิดชอบ:</b> N/A\n<b>จุดขาย:</b> N/A\n"));
        QVERIFY(text.contains(u"<b>การชำระเงิน:</b>\n  • ไม่มีรายการ\n\n"));
        QVERIFY(text.contains(u"  • เงินเข้าออกลิ้นชัก: +0.00 บาท\n"));
        QVERIFY(text.endsWith(u"  • ยอดเงินสดคลาดเคลื่อน: +0.00 บาท\n"));
    }

    void stockAlertText()
    {
        // An undefined name leaves the member out altogether, so the missing key itself is tested.
        // Inserting a null would be a different case.
        const auto product = [](const QJsonValue &name, const QJsonValue &stock, const QString &status) {
            QJsonObject json { { u"total_stock"_qs, stock }, { u"status"_qs, status } };
            if (!name.isUndefined())
                json.insert(u"product_name"_qs, name);
            return json;
        };
        // Three products are out and the one marked "ok" is left out. A missing name becomes
        // "N/A", a negative stock is shown as it is, and with nothing running low that section
        // does not appear at all.
        const QJsonObject outOnly { { u"products"_qs,
            QJsonArray { product(u"น้ำ <ขวด>"_qs, 0, u"out_of_stock"_qs),
                product(QJsonValue::Undefined, 0, u"out_of_stock"_qs), product(u"ขนม"_qs, -2, u"out_of_stock"_qs),
                product(u"x"_qs, 40, u"ok"_qs) } } };
        QCOMPARE(ShiftCloseNotifier::stockAlertFromAnswer(outOnly),
            u"<b>===== สินค้าหมดและใกล้หมด =====</b>\n\n<b>🔴 สินค้าหมดแล้ว (3 รายการ):</b>\n"
            "  • น้ำ &lt;ขวด&gt; (0)\n  • N/A (0)\n  • ขนม (-2)\n\n"_qs);

        // The section for products that are out comes first although a low one leads the input;
        // within the low section the input order is kept. The stock may be a fraction or a number
        // sent as text, and 2.5 and 7 are printed without padding.
        const QJsonObject both { { u"products"_qs,
            QJsonArray { product(u"ชา"_qs, 2.5, u"low_stock"_qs), product(u"กาแฟ"_qs, 0, u"out_of_stock"_qs),
                product(u"นม"_qs, u"7"_qs, u"low_stock"_qs) } } };
        QCOMPARE(ShiftCloseNotifier::stockAlertFromAnswer(both),
            u"<b>===== สินค้าหมดและใกล้หมด =====</b>\n\n<b>🔴 สินค้าหมดแล้ว (1 รายการ):</b>\n  • กาแฟ (0)\n\n"
            "<b>⚠️ สินค้าใกล้หมด (2 รายการ):</b>\n  • ชา (2.5)\n  • นม (7)\n"_qs);

        // The status decides and not the figure: a stock of 1 with an unlisted status gives no
        // alert. An empty text is the sign that there is nothing to send, also when the answer has
        // no product list.
        QVERIFY(ShiftCloseNotifier::stockAlertFromAnswer(
            QJsonObject { { u"products"_qs, QJsonArray { product(u"x"_qs, 1, u"discontinued"_qs) } } })
                    .isEmpty());
        QVERIFY(ShiftCloseNotifier::stockAlertFromAnswer(QJsonObject {}).isEmpty());
    }

    // The pause before the stock alert ends when the settings it goes through go (a pause left
    // waiting at the program's end never ended), and no alert follows.
    void thePauseEndsWithItsOwner()
    {
        // The sender below writes into this list through a reference, so the list is declared
        // first and outlives it.
        QStringList sent;
        auto owner = std::make_unique<QObject>();
        bool done = false;
        // The lambda is not a coroutine itself; it hands a pointer to recordSent(), whose frame
        // keeps it. A capture read after a suspension would depend on the lambda still being
        // alive.
        const ShiftCloseNotifier::Sender send = [&sent](QString html) { return recordSent(&sent, html); };
        // The pause is one hour, so the timer cannot be what ends it within the test. What remains
        // is the owner, which is handed over as a plain pointer and stays the test's to destroy.
        const QCoro::Task<void> watch = awaitInto(ShiftCloseNotifier::sendTelegramNotification(send,
                                                      QStringLiteral("report"), owner.get(), std::chrono::hours(1)),
            &done);
        // The report is already there although no event loop has run: it is sent before the pause
        // begins.
        QCOMPARE(sent, QStringList { QStringLiteral("report") });
        QVERIFY(!done);
        // Destroying the owner must end the waiting task right here. No events are processed
        // between this line and the check, so a task that needed another turn of the event loop
        // would fail it.
        owner.reset();
        QVERIFY(done);
        // The list still holds one entry: the end of the pause must not be mistaken for its
        // running out, which would send the stock alert.
        QCOMPARE(sent, QStringList { QStringLiteral("report") });
    }
};

QTEST_GUILESS_MAIN(TstShiftCloseTexts)
#include "tst_shift_close_texts.moc"
