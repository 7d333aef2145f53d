// The tool column's decisions without widgets: the manual discount's entry rules, the drawer
// reason, the worker search, the serial-number lines and their count, a held bill's preview lines,
// and the texts of the two stock views.
#include "models/selling/held_bill.h"
#include "models/workers/worker.h"
#include "providers/selling/counter_tool_rules.h"
#include "utils/stock_view_texts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace counterrules;

namespace {

// Lines are named สินค้า1, สินค้า2 and so on in the order of the quantities, so a test can
// foretell a preview line from its position alone. The hold number is fixed at 7.
HeldBill billWith(const QList<double> &quantities)
{
    HeldBill bill;
    bill.holdNumber = 7;
    for (qsizetype i = 0; i < quantities.size(); ++i) {
        CartItem item;
        item.productName = u"สินค้า"_s + QString::number(i + 1);
        item.quantity = quantities.at(i);
        bill.items.append(item);
    }
    return bill;
}

Worker worker(const QString &name, const QString &phone)
{
    Worker w;
    w.name = name;
    w.phone = phone;
    return w;
}

} // namespace

// Checks plain functions, with no widget or server. A slot such as discountEntry() runs once for
// each row of the slot of the same name ending in _data, which must declare its columns under the
// names QFETCH asks for. The class has no fields, so the slots can run in any order.
class TstCounterToolsLogic final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void discountEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message"); // empty: accepted
        // Empty text has a message of its own, while two spaces get the one for an invalid number:
        // emptiness is judged before trimming. Spaces around a number do no harm, as the " 250 "
        // row shows.
        QTest::newRow("empty") << QString() << kAmount << u"กรุณากรอกจำนวน"_s;
        QTest::newRow("spaces only") << u"  "_s << kAmount << u"กรุณากรอกจำนวนที่ถูกต้อง"_s;
        QTest::newRow("letters") << u"12a"_s << kAmount << u"กรุณากรอกจำนวนที่ถูกต้อง"_s;
        QTest::newRow("two points") << u"1.2.3"_s << kPercentage << u"กรุณากรอกจำนวนที่ถูกต้อง"_s;
        // Qt's text-to-number conversion accepts "inf", so a successful conversion is not enough.
        // The row expects the invalid-number message, not the one for an amount above the total.
        QTest::newRow("not finite") << u"inf"_s << kAmount << u"กรุณากรอกจำนวนที่ถูกต้อง"_s;
        QTest::newRow("zero") << u"0"_s << kAmount << u"กรุณากรอกจำนวนที่ถูกต้อง"_s;
        QTest::newRow("negative") << u"-5"_s << kPercentage << u"กรุณากรอกจำนวนที่ถูกต้อง"_s;
        QTest::newRow("amount equal to the total") << u" 250 "_s << kAmount << QString();
        QTest::newRow("amount a satang above") << u"250.01"_s << kAmount << u"ส่วนลดต้องไม่เกินยอดรวม"_s;
        // The excess of 0.004 is under half a satang (0.005), so it is let through, while the 0.01
        // of the row before is refused. A bare comparison with 250 would break this row.
        QTest::newRow("amount below half a satang above") << u"250.004"_s << kAmount << QString();
        QTest::newRow("percentage 100") << u"100"_s << kPercentage << QString();
        QTest::newRow("percentage 100.5") << u"100.5"_s << kPercentage << u"เปอร์เซ็นต์ต้องไม่เกิน 100"_s;
        QTest::newRow("percentage above the total is fine") << u"99"_s << kPercentage << QString();
        QTest::newRow("small amount") << u".5"_s << kAmount << QString();
    }

    void discountEntry()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(QString, message);
        // The bill total is 250 for all rows. An accepted entry returns no error, which value_or()
        // turns into the empty string of the message column.
        QCOMPARE(discountError(text, type, 250.0).value_or(QString()), message);
    }

    void drawerReason()
    {
        // Spaces and line breaks alone count as no reason.
        QCOMPARE(drawerReasonError(u"   \n "_s), std::optional<QString>(u"กรุณาระบุเหตุผล"_s));
        QVERIFY(!drawerReasonError(u" นับเงิน "_s));
        // The note trims the reason before putting the prefix in front, so the typed line break
        // does not reach it.
        QCOMPARE(drawerOpeningNote(u"  นับเงิน \n"_s), u"เปิดลิ้นชัก: นับเงิน"_s);
    }

    void workerSearch()
    {
        const QList<Worker> all { worker(u"somchai"_s, u"0812345678"_s), worker(u"Anna"_s, u"0899999999"_s),
            worker(u"สมหญิง"_s, u"021234567"_s) };
        // Reducing the workers to names lets one comparison check both who was found and in what
        // order.
        const auto names = [](const QList<Worker> &found) {
            QStringList list;
            for (const Worker &w : found)
                list << w.name;
            return list;
        };
        QCOMPARE(names(filterWorkers(all, QString())), (QStringList { u"somchai"_s, u"Anna"_s, u"สมหญิง"_s }));
        // Case is ignored in both directions: capitals find the lower-case somchai, and the next
        // search finds Anna in small letters.
        QCOMPARE(names(filterWorkers(all, u"SOMCH"_s)), QStringList { u"somchai"_s });
        QCOMPARE(names(filterWorkers(all, u"anna"_s)), QStringList { u"Anna"_s });
        // The phone matches anywhere, not just at its start: 1234 lies inside both 0812345678 and
        // 021234567. The results keep the order of the full list.
        QCOMPARE(names(filterWorkers(all, u"1234"_s)), (QStringList { u"somchai"_s, u"สมหญิง"_s }));
        // The search text is not trimmed.
        QCOMPARE(names(filterWorkers(all, u" anna"_s)), QStringList());
    }

    void serialLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("serials");
        QTest::newRow("trimmed, empty dropped") << u"  SN1  \n\n SN2"_s << QStringList { u"SN1"_s, u"SN2"_s };
        // The \r left by splitting at \n is trimmed away, and the line break at the end adds no
        // empty serial.
        QTest::newRow("carriage returns") << u"A1\r\nB2\r\n"_s << QStringList { u"A1"_s, u"B2"_s };
        // Nothing is merged: two lines of X give two entries and so count as 2 serials.
        QTest::newRow("repeats kept") << u"X\nX"_s << QStringList { u"X"_s, u"X"_s };
        QTest::newRow("nothing") << u" \n\t\n"_s << QStringList();
    }

    void serialLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, serials);
        QCOMPARE(serialNumbersFromText(text), serials);
    }

    // The first argument is the number of serials entered, the second the number needed. The note
    // gives the difference as a positive number either way: 2 against 1 is 1 too many, 1 against 4
    // is 3 short, and equal counts give no note.
    void serialCount()
    {
        QCOMPARE(serialCountState(1, 1), SerialCount::Equal);
        QCOMPARE(serialCountState(2, 1), SerialCount::More);
        QCOMPARE(serialCountState(0, 3), SerialCount::Fewer);
        QCOMPARE(serialCountState(0, 0), SerialCount::Equal);
        QCOMPARE(serialCountText(2, 3), u"จำนวน Serial: 2 / 3"_s);
        QCOMPARE(serialCountNote(2, 1), u"เกินไป 1 serial"_s);
        QCOMPARE(serialCountNote(1, 4), u"ต้องการอีก 3 serial"_s);
        QCOMPARE(serialCountNote(2, 2), QString());
        QCOMPARE(serialCountError(1), u"จำนวน Serial Number ต้องตรงกับจำนวนสินค้า (1 serial)"_s);
    }

    void heldBillPreview()
    {
        const HeldBill two = billWith({ 1, 1 });
        QCOMPARE(two.itemsCount(), 2.0);
        QCOMPARE(heldBillPreviewLines(two), (QStringList { u"• สินค้า1 x1"_s, u"• สินค้า2 x1"_s }));
        QCOMPARE(heldBillMoreLine(two), QString());
        const HeldBill three = billWith({ 2, 1.5, 1 });
        QCOMPARE(heldBillPreviewLines(three).size(), 3);
        // A whole quantity prints without decimals (x1), a broken one keeps them (x1.5).
        QCOMPARE(heldBillPreviewLines(three).at(1), u"• สินค้า2 x1.5"_s);
        QCOMPARE(heldBillMoreLine(three), QString());
        const HeldBill five = billWith({ 1, 1, 1, 1, 1 });
        QCOMPARE(heldBillPreviewLines(five).size(), 3);
        // At most three lines are shown, so five lines leave 5 - 3 = 2 for the closing line. With
        // exactly three, nothing is left over and that line is empty.
        QCOMPARE(heldBillMoreLine(five), u"• +2 more items..."_s);
        // Each {number} marker is replaced, not just the first.
        QCOMPARE(withHoldNumber(u"#{number} และ #{number}"_s, 7), u"#7 และ #7"_s);
    }

    // The two views word the same status differently: the alert view translates in_stock but
    // leaves normal and over_stock as they came, and the levels view does the opposite. A status
    // neither knows is shown unchanged.
    void stockStatusWords_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("levels");
        QTest::newRow("normal") << u"normal"_s << u"normal"_s << u"ปกติ"_s;
        QTest::newRow("in stock") << u"in_stock"_s << u"มีสต็อก"_s << u"in_stock"_s;
        QTest::newRow("low") << u"low_stock"_s << u"สต็อกต่ำ"_s << u"สต็อกต่ำ"_s;
        QTest::newRow("out") << u"out_of_stock"_s << u"สินค้าหมด"_s << u"สินค้าหมด"_s;
        QTest::newRow("over") << u"over_stock"_s << u"over_stock"_s << u"สต็อกมากเกินไป"_s;
        QTest::newRow("other") << u"weird"_s << u"weird"_s << u"weird"_s;
    }

    void stockStatusWords()
    {
        QFETCH(QString, status);
        QFETCH(QString, alert);
        QFETCH(QString, levels);
        QCOMPARE(stockview::alertStatusText(status), alert);
        QCOMPARE(stockview::levelsStatusText(status), levels);
    }

    void stockNumbersAndDates()
    {
        QCOMPARE(stockview::formatNumber(QJsonValue(12.5)), u"12.50"_s);
        // A number sent as text is read too. 7.125 is exact in binary, so this is a true tie, and
        // it must go up to 7.13.
        QCOMPARE(stockview::formatNumber(QJsonValue(u"7.125"_s)), u"7.13"_s);
        QCOMPARE(stockview::formatNumber(QJsonValue(u"abc"_s)), u"0.00"_s);
        QCOMPARE(stockview::formatNumber(QJsonValue()), u"0.00"_s);
        QCOMPARE(stockview::readTotal(QJsonValue(4)), 4.0);
        QCOMPARE(stockview::readTotal(QJsonValue(u"4"_s)), 4.0);
        // Text counts as a total just when it is a whole number; "4.5" reads as 0.
        // stockLevelsTexts() shows what that does to the values.
        QCOMPARE(stockview::readTotal(QJsonValue(u"4.5"_s)), 0.0);
        QCOMPARE(stockview::shownValue(QJsonValue(4.0)), u"4"_s);
        QCOMPARE(stockview::shownValue(QJsonValue(2.5)), u"2.5"_s);
        // Written in the zone the text carries, not converted to the machine's.
        QCOMPARE(stockview::formatDateTime(u"2024-03-05T14:30:00Z"_s), u"05/03/2024 14:30"_s);
        // A space may stand in place of the T. Converted to UTC this time would read 00:05.
        QCOMPARE(stockview::formatDateTime(u"2024-03-05 09:05:00+09:00"_s), u"05/03/2024 09:05"_s);
        // Text that is no date comes back as it was.
        QCOMPARE(stockview::formatDateTime(u"เมื่อวาน"_s), u"เมื่อวาน"_s);
    }

    void stockLevelsTexts()
    {
        // The price is text and the status is in capitals on purpose: both must still be
        // understood.
        QJsonObject levels { { u"product_name"_s, u"น้ำดื่ม"_s }, { u"total_stock"_s, 4 }, { u"cost"_s, 12.5 },
            { u"price"_s, u"20"_s }, { u"stock_status"_s, u"NORMAL"_s } };
        const QList<stockview::Line> rows = stockview::levelsInfoRows(levels);
        QCOMPARE(rows.size(), 4); // no barcode row
        QCOMPARE(rows.at(0), (stockview::Line { u"จำนวนรวมทั้งหมด"_s, u"4"_s, true }));
        // The value in brackets is unit cost times total, 12.50 x 4 = 50.00; the price row does
        // the same, 20 x 4 = 80.00.
        QCOMPARE(rows.at(1).value, u"฿12.50 (ต้นทุนสินค้าในสต็อก: ฿50.00)"_s);
        QCOMPARE(rows.at(2).value, u"฿20.00 (มูลค่าสินค้าทั้งหมด: ฿80.00)"_s);
        QCOMPARE(rows.at(3).value, u"ปกติ"_s);
        // The total is now shown as the text it came as, but counts as 0 in the multiplication, so
        // the stock cost falls to 0.00.
        levels.insert(u"total_stock"_s, u"4.5"_s);
        const QList<stockview::Line> textual = stockview::levelsInfoRows(levels);
        QCOMPARE(textual.at(0).value, u"4.5"_s);
        QCOMPARE(textual.at(1).value, u"฿12.50 (ต้นทุนสินค้าในสต็อก: ฿0.00)"_s);

        const QList<stockview::Line> alert = stockview::alertLines(QJsonObject {
            { u"product_barcode"_s, u"885"_s }, { u"price"_s, 15 }, { u"stock_status"_s, u"in_stock"_s } });
        QCOMPARE(alert.size(), 4);
        QCOMPARE(alert.at(0).label + alert.at(0).value, u"Barcode: 885"_s);
        // The object has no total, and the row is still there with 0.
        QCOMPARE(alert.at(1).label + alert.at(1).value, u"จำนวนรวมทั้งหมด: 0"_s);
        QCOMPARE(alert.at(2).label + alert.at(2).value, u"ราคาขาย: ฿15.00"_s);
        QCOMPARE(alert.at(3).label + alert.at(3).value, u"สถานะ: มีสต็อก"_s);
        QCOMPARE(stockview::productName(QJsonObject()), u"N/A"_s);

        // Three layouts: a sentence for no locations, two labelled lines for one, and a heading
        // with bullets for several. In the list, an entry without its fields prints as N/A: 0, and
        // the last bullet also ends in a line break.
        QCOMPARE(stockview::alertLocationText(QJsonArray()), u"ไม่มีข้อมูลสต็อก"_s);
        const QJsonObject front { { u"location_name"_s, u"หน้าร้าน"_s }, { u"quantity"_s, 3 } };
        QCOMPARE(stockview::alertLocationText(QJsonArray { front }), u"Stock Location: หน้าร้าน\nจำนวน: 3"_s);
        QCOMPARE(stockview::alertLocationText(QJsonArray { front, QJsonObject() }),
            u"การกระจายสินค้าตาม Stock Location:\n• หน้าร้าน: 3\n• N/A: 0\n"_s);
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstCounterToolsLogic)
#include "tst_counter_tools_logic.moc"
