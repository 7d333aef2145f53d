// The decisions behind a purchase order's detail and its goods receipt, without a window: the
// receipt payload (full, partial, in packages, serial numbers short or complete, the rest after
// an earlier receipt), what the receipt form keeps of typed text and which days it offers, which
// actions a status allows in and out of instant stock mode, how the stored setting turns that mode
// on, how the received rows read, and that opening an order keeps the supplier's contact off the
// console.
#include "../auth/auth_test_support.h"
#include "models/settings/shop_settings.h"
#include "providers/purchasing/goods_receipt_state.h"
#include "providers/purchasing/purchase_order_detail_state.h"
#include "providers/purchasing/received_details_rows.h"
#include "services/api/api_failure.h"
#include "services/storage/storage_service.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds an order line at a fixed unit price of 10, with a name made from the product number. The
// expected serial messages in the payload table depend on that name: product 9 has to read "สินค้า
// 9". The id is optional so that a line without one can be built too.
PurchaseOrderItem orderLine(std::optional<qint64> id, qint64 product, double quantity, double received = 0)
{
    PurchaseOrderItem item;
    item.id = id;
    item.productId = product;
    item.productName = u"สินค้า "_s + QString::number(product);
    item.quantity = quantity;
    item.unitPrice = 10;
    // The total covers the whole ordered quantity, whatever was received earlier: 5 ordered with 3
    // received still totals 50.
    item.total = quantity * 10;
    item.receivedQuantity = received;
    return item;
}

// The quantity is in single pieces, not in packs: packed(1, 4, 24, 12) is a line of 24 pieces,
// which the receipt form shows as 2.00 packs.
PurchaseOrderItem packed(qint64 id, qint64 product, double quantity, double perPackage)
{
    PurchaseOrderItem item = orderLine(id, product, quantity);
    item.packagingName = u"แพ็ค"_s;
    item.quantityPerPackage = perPackage;
    return item;
}

// A packaged line of which `received` pieces came earlier.
PurchaseOrderItem packedRest(qint64 id, qint64 product, double quantity, double perPackage, double received)
{
    // Both the order and the earlier receipt are counted in pieces. With 24 ordered in packs of 12
    // and 10.5 received, 13.5 pieces are left, which is 1.125 packs.
    PurchaseOrderItem item = packed(id, product, quantity, perPackage);
    item.receivedQuantity = received;
    return item;
}

// The order date set here, 10 December, is also the earliest day a receipt may carry, so moving it
// changes what the receipt day test expects. The status defaults to confirmed, the one that offers
// receiving.
PurchaseOrder orderOf(QList<PurchaseOrderItem> items, const QString &status = u"confirmed"_s)
{
    PurchaseOrder order;
    order.id = 7;
    order.orderNumber = u"PO-0007"_s;
    order.status = status;
    order.orderDate = QDateTime(QDate(2026, 12, 10), QTime(9, 0));
    order.items = std::move(items);
    return order;
}

// Id 3 is the value the payload checks look for, both at the top of the payload and in each of its
// items.
StockLocation mainStore()
{
    StockLocation location;
    location.id = 3;
    location.name = u"คลังหลัก"_s;
    location.isDefault = true;
    return location;
}

// A fixed opening moment keeps the dates independent of the day the tests run. It gives the
// default receipt date, 16 December, and the last day on offer, the 17th.
const QDateTime kOpened(QDate(2026, 12, 16), QTime(14, 30));

// What a payload's items hold, in order: line id, base quantity, serial numbers.
struct Received
{
    qint64 itemId;
    double quantity;
    QStringList serials;
};

// Reads a payload back into plain values. A missing or mistyped key does not stop it: QJsonValue
// then gives 0 or an empty array, so the fault shows up as a mismatch in the comparison. An absent
// serial list and an empty one therefore look the same here.
QList<Received> receivedOf(const QJsonObject &payload)
{
    QList<Received> items;
    for (const QJsonValue &value : payload.value(u"items").toArray()) {
        const QJsonObject item = value.toObject();
        QStringList serials;
        for (const QJsonValue &serial : item.value(u"serial_numbers").toArray())
            serials.append(serial.toString());
        items.append({ item.value(u"item_id").toInteger(), item.value(u"received_quantity").toDouble(), serials });
    }
    return items;
}

// The same count gives the same list each time, starting at SN-1, so a case can enter serial
// numbers and state the expected ones through the same call.
QStringList serialsOf(int count)
{
    QStringList serials;
    for (int i = 1; i <= count; ++i)
        serials.append(u"SN-"_s + QString::number(i));
    return serials;
}

} // namespace

class TstPurchaseReceiptStates final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs each case through a fresh state: apply the steps in order, call check(), then compare
    // its problems, its part-piece flag and its payload with the table. The case name is the
    // failure message, because all cases share one test function.
    void receiptPayloads()
    {
        // Product 9 is serial-tracked and product 5 weighed, as the device's product list says.
        const GoodsReceiptState::ProductCache cache { { 9, { false, true } }, { 5, { true, false } } };
        struct Case
        {
            const char *name;
            QList<PurchaseOrderItem> lines;
            // In order: a line and the text typed into its field, or the count of serial numbers
            // entered for it.
            QList<QPair<qsizetype, QVariant>> steps;
            QList<Received> sent; // empty: nothing is sent
            QStringList problems;
        };
        // Later steps act on what earlier ones left. Two serial numbers set the quantity to 2, and
        // typing 3 afterwards leaves one short. Pack counts are turned into pieces: 1.5 × 12 = 18
        // can be sent, while 0.875 × 12 = 10.5 and 1.333 × 12 = 15.996 cannot. The 0.29 case
        // guards the conversion, since 0.29 × 100 in binary floating point is slightly below 29
        // and plain truncation would ask for 28 serial numbers.
        const QList<Case> cases {
            { "full at once", { orderLine(1, 4, 5), orderLine(2, 5, 2.5) }, {}, { { 1, 5, {} }, { 2, 2.5, {} } }, {} },
            { "partial: a cleared line stays out", { orderLine(1, 4, 5), orderLine(2, 5, 2.5) },
                { { 0, u"3"_s }, { 1, QString() } }, { { 1, 3, {} } }, {} },
            { "a line set to zero stays out", { orderLine(1, 4, 5), orderLine(2, 4, 2) }, { { 0, u"0"_s } },
                { { 2, 2, {} } }, {} },
            { "2 packs of 12 received as 1.5 packs", { packed(1, 4, 24, 12) }, { { 0, u"1.5"_s } }, { { 1, 18.0, {} } },
                {} },
            // Packs that make part of a piece cannot be received: nothing is sent.
            { "1.333 packs of 12 as ordered", { packed(1, 4, 15.996, 12) }, {}, {}, {} },
            { "the rest in packs: 1.13 packs of 12 is 13.56 pieces", { packedRest(1, 4, 24, 12, 10.5) },
                { { 0, u"1.2"_s }, { 0, u"1.13"_s } }, {}, {} },
            { "0.875 packs of 12", { packed(1, 4, 24, 12) }, { { 0, u"0.875"_s } }, {}, {} },
            { "1.25 packs of 12 are 15 pieces", { packed(1, 4, 24, 12) }, { { 0, u"1.25"_s } }, { { 1, 15.0, {} } },
                {} },
            // The field shows what it sends, and what it shows can be typed back.
            { "13.5 still to come typed as shown", { orderLine(1, 4, 24, 10.5) }, { { 0, u"13.5"_s } },
                { { 1, 13.5, {} } }, {} },
            { "after a partial receipt the rest comes",
                { orderLine(1, 4, 5, 3), orderLine(2, 4, 4, 4), orderLine(3, 4, 2, 2.5) }, {}, { { 1, 2, {} } }, {} },
            { "a serial shortfall blocks the whole receipt", { orderLine(1, 4, 5), orderLine(2, 9, 3) },
                { { 1, 2 }, { 1, u"3"_s } }, {}, { u"สินค้า 9: ต้องการ 3 serial, มี 2 serial"_s } },
            { "serial numbers never entered", { orderLine(1, 9, 3) }, {}, {},
                { u"สินค้า 9: ต้องการ 3 serial, มี 0 serial"_s } },
            { "serial numbers complete", { orderLine(1, 4, 5), orderLine(2, 9, 3) }, { { 1, 3 } },
                { { 1, 5, {} }, { 2, 3, serialsOf(3) } }, {} },
            { "serial numbers entered set the quantity", { orderLine(1, 9, 3) }, { { 0, 2 } },
                { { 1, 2, serialsOf(2) } }, {} },
            { "2.5 of a serial-tracked product needs 2", { orderLine(1, 9, 3) }, { { 0, u"2.5"_s } }, {},
                { u"สินค้า 9: ต้องการ 2 serial, มี 0 serial"_s } },
            { "0.29 packs of 100 need 29 serial numbers", { packed(1, 9, 100, 100) }, { { 0, u"0.29"_s } }, {},
                { u"สินค้า 9: ต้องการ 29 serial, มี 0 serial"_s } },
            { "a product missing from the list is not checked", { orderLine(1, 11, 3) }, {}, { { 1, 3, {} } }, {} },
            { "a line without an id is never sent", { orderLine(std::nullopt, 4, 5), orderLine(2, 4, 1) }, {},
                { { 2, 1, {} } }, {} },
            { "nothing received", { orderLine(1, 4, 5) }, { { 0, u"0"_s } }, {}, {} },
        };
        for (const Case &c : cases) {
            GoodsReceiptState state(orderOf(c.lines), mainStore(), kOpened);
            state.setProductCache(cache);
            // The type held in the QVariant picks the action: a string is typed into the field, an
            // int is a count of serial numbers. A null QString still has the string type, so it
            // clears the field and is not taken for a count.
            for (const auto &[line, step] : c.steps) {
                if (step.typeId() == QMetaType::QString)
                    state.setFieldText(line, step.toString());
                else
                    state.setSerialNumbers(line, serialsOf(step.toInt()));
            }
            const GoodsReceiptState::Check check = state.check();
            QVERIFY2(check.serialProblems == c.problems, c.name);
            QVERIFY2(check.partPieces == (c.sent.isEmpty() && c.problems.isEmpty() && state.cartonError(0)), c.name);
            QVERIFY2(check.payload.has_value() == !c.sent.isEmpty(), c.name);
            // Cases that expect nothing to be sent end here. The check above has already shown
            // that the missing payload agrees with the table, and the lines below dereference it.
            if (!check.payload)
                continue;
            QCOMPARE(check.payload->value(u"received_date").toString(), u"2026-12-16"_s);
            QCOMPARE(check.payload->value(u"stock_location_id").toInteger(), 3);
            const QList<Received> sent = receivedOf(*check.payload);
            QVERIFY2(sent.size() == c.sent.size(), c.name);
            for (qsizetype i = 0; i < sent.size(); ++i) {
                QVERIFY2(sent.at(i).itemId == c.sent.at(i).itemId, c.name);
                // The quantities may come out of a pack conversion, so they are compared as
                // doubles with a tolerance. qFuzzyCompare does not work against zero, but the
                // table has no zero among its sent quantities, since such lines stay out of the
                // payload.
                QVERIFY2(qFuzzyCompare(sent.at(i).quantity, c.sent.at(i).quantity), c.name);
                QVERIFY2(sent.at(i).serials == c.sent.at(i).serials, c.name);
            }
            for (const QJsonValue &item : check.payload->value(u"items").toArray())
                QCOMPARE(item.toObject().value(u"stock_location_id").toInteger(), 3);
        }
    }

    // A receipt whose answer was lost goes again as first sent, under its key, whatever the fields
    // say since; a refusal or a success ends it, and the next receipt is a new one.
    void aReceiptSentAgainKeepsItsKeyAndBody()
    {
        // One line of 5 pieces, untouched, is enough for check() to give a payload, which is why
        // it is dereferenced without a test. The body sent first therefore holds 5.
        GoodsReceiptState state(orderOf({ orderLine(1, 4, 5) }), mainStore(), kOpened);
        const QJsonObject first = *state.check().payload;
        const GoodsReceiptState::Sending sent = state.beginReceipt(first);
        QVERIFY(!sent.key.isEmpty());
        QCOMPARE(sent.payload, first);
        // A receive timeout leaves open whether the shop booked the receipt. The state has to stay
        // locked on it, because a new key could book the same goods twice.
        const auto lost
            = std::make_exception_ptr(ApiFailure(ApiFailure::Kind::ReceiveTimeout, u"timed out"_s, ApiRequestInfo {}));
        state.endReceipt(false, lost);
        QVERIFY(state.isLocked());
        // The field now says 4, so check() builds a different body. beginReceipt() has to set that
        // one aside and return the first body with 5 under the first key.
        state.setFieldText(0, u"4"_s);
        const GoodsReceiptState::Sending again = state.beginReceipt(*state.check().payload);
        QCOMPARE(again.key, sent.key);
        QCOMPARE(again.payload, first);
        state.endReceipt(false, {}); // refused before it was sent: still the same receipt
        QVERIFY(state.isLocked());
        QCOMPARE(state.beginReceipt(*state.check().payload).key, sent.key);
        // Success releases the lock. The next receipt then takes its body from the field, where 4
        // stands in place of 5, and gets a key of its own so that it is not taken for a repeat of
        // the finished one.
        state.endReceipt(true, {});
        QVERIFY(!state.isLocked());
        const GoodsReceiptState::Sending next = state.beginReceipt(*state.check().payload);
        QVERIFY(next.key != sent.key);
        QVERIFY(next.payload != first);
    }

    void fieldsStartAtWhatIsStillToCome()
    {
        GoodsReceiptState state(orderOf({ packed(1, 4, 24, 12), orderLine(2, 5, 2.5, 1), orderLine(3, 4, 6, 2),
                                    orderLine(4, 4, 3, 5), orderLine(5, 4, 24, 10.5), orderLine(6, 4, 1, 0.0005) }),
            mainStore(), kOpened);
        // Only this entry makes product 5 a weighed one, as the line itself says nothing about it.
        // The kg suffix and the three fixed decimals of field 1 come from here.
        state.setProductCache({ { 5, { true, false } } });
        QCOMPARE(state.fieldText(0), u"2.00"_s);
        QCOMPARE(state.fieldSuffix(0), u"แพ็ค"_s);
        QCOMPARE(state.piecesHint(0), u"= 24 ชิ้น"_s);
        QCOMPARE(state.fieldText(1), u"1.500"_s);
        QCOMPARE(state.fieldSuffix(1), u"kg"_s);
        QCOMPARE(state.fieldText(2), u"4"_s);
        QCOMPARE(state.fieldText(3), u"0"_s); // more came than was ordered: nothing is still to come
        QCOMPARE(state.fieldText(4), u"13.5"_s); // up to three decimals, as it is sent
        QCOMPARE(state.receivedQuantity(4), 13.5);
        QCOMPARE(state.fieldText(5), u"1"_s); // 0.9995 to three decimals
        state.setFieldText(0, u"1.5"_s);
        QCOMPARE(state.piecesHint(0), u"= 18 ชิ้น"_s);
        QCOMPARE(state.cartonError(0), std::nullopt);
        // What the hint would round is refused under the field instead.
        state.setFieldText(0, u"1.13"_s);
        QCOMPARE(state.piecesHint(0), QString());
        QCOMPARE(state.cartonError(0), std::optional<QString>(u"จำนวนลังต้องได้ชิ้นเต็ม"_s));
        QCOMPARE(state.cartonError(2), std::nullopt); // not counted in packs
        // An empty field gives neither a hint nor an error: a cleared line is simply left out of
        // the receipt, so there is nothing to refuse.
        state.setFieldText(0, QString());
        QCOMPARE(state.piecesHint(0), QString());
        QCOMPARE(state.cartonError(0), std::nullopt);
    }

    // The text is kept from its start up to the first character that cannot continue a number, and
    // the rest is dropped even if digits follow. Extra decimals are cut, not rounded: 12.34567
    // becomes 12.345, where rounding would give 12.346.
    void typedTextIsKeptToANumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("three decimals at most") << u"12.34567"_s << u"12.345"_s;
        QTest::newRow("letters dropped") << u"abc"_s << QString();
        QTest::newRow("stops at a letter") << u"1a2"_s << u"1"_s;
        QTest::newRow("one point") << u"1.2.3"_s << u"1.2"_s;
        QTest::newRow("a leading point") << u".5"_s << u".5"_s;
    }
    void typedTextIsKeptToANumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(GoodsReceiptState::keptInput(typed), kept);
    }

    void receiptDaysRunFromTheOrderToTomorrow()
    {
        // A day outside the range is ignored, not moved to the nearest end: the 9th and the 18th
        // both leave the date at the 16th. The two ends themselves, the 10th and the 17th, are
        // accepted and reach the payload.
        GoodsReceiptState state(orderOf({ orderLine(1, 4, 1) }), mainStore(), kOpened);
        state.setReceiptDay(QDate(2026, 12, 9));
        QCOMPARE(state.receiptDate().date(), QDate(2026, 12, 16));
        state.setReceiptDay(QDate(2026, 12, 18));
        QCOMPARE(state.receiptDate().date(), QDate(2026, 12, 16));
        state.setReceiptDay(QDate(2026, 12, 17));
        QCOMPARE(state.check().payload->value(u"received_date").toString(), u"2026-12-17"_s);
        state.setReceiptDay(QDate(2026, 12, 10));
        QCOMPARE(state.check().payload->value(u"received_date").toString(), u"2026-12-10"_s);
    }

    // The list is read by position, in the order given below, and its first two entries each stand
    // for a pair of checks. "Confirmed" with a capital shows that the status is compared without
    // regard to case. Counted stock swaps receiving for the document, and keeps the document even
    // for a cancelled order.
    void actionsFollowStatusAndStockMode_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("instant");
        // edit+confirm, receive (bar and button), document, PDF, received panel
        QTest::addColumn<QList<bool>>("offers");
        QTest::newRow("draft") << u"draft"_s << true << QList<bool> { true, false, false, true, false };
        QTest::newRow("confirmed") << u"Confirmed"_s << true << QList<bool> { false, true, false, true, false };
        QTest::newRow("received") << u"received"_s << true << QList<bool> { false, false, false, true, true };
        QTest::newRow("cancelled") << u"cancelled"_s << true << QList<bool> { false, false, false, false, false };
        QTest::newRow("draft, counted stock") << u"draft"_s << false << QList<bool> { true, false, false, true, false };
        QTest::newRow("confirmed, counted stock")
            << u"confirmed"_s << false << QList<bool> { false, false, true, true, false };
        QTest::newRow("cancelled, counted stock")
            << u"cancelled"_s << false << QList<bool> { false, false, true, false, false };
    }
    void actionsFollowStatusAndStockMode()
    {
        QFETCH(QString, status);
        QFETCH(bool, instant);
        QFETCH(QList<bool>, offers);
        authtest::DeviceWorld device;
        // Only the counted stock rows store a setting. The others rely on the mode being on when
        // the device holds none, which the "absent" row of the next test pins down.
        if (!instant)
            StorageService::saveShopSettings({ ShopSettings(1, u"instant_stock_mode"_s, QString(), u"disabled"_s) });
        PurchaseOrderDetailState state(orderOf({ orderLine(1, 4, 1) }, status), {});
        state.loadShopSettings();
        QCOMPARE(state.offersEdit(), offers.at(0));
        QCOMPARE(state.offersConfirm(), offers.at(0));
        QCOMPARE(state.offersReceive(), offers.at(1));
        QCOMPARE(state.showsReceiveButton(), offers.at(1));
        QCOMPARE(state.offersDocument(), offers.at(2));
        QCOMPARE(state.offersPdf(), offers.at(3));
        QCOMPARE(state.showsReceivedPanel(), offers.at(4));
    }

    // Only the word "enabled", in whatever case, turns the mode on. Other values that look like
    // yes, such as "true" and "1", leave it off, while a missing setting counts as on.
    void instantStockModeFromTheStoredSetting_data()
    {
        QTest::addColumn<QString>("value"); // empty: no such setting
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("Enabled") << u"Enabled"_s << true;
        QTest::newRow("true") << u"true"_s << false;
        QTest::newRow("1") << u"1"_s << false;
        QTest::newRow("disabled") << u"disabled"_s << false;
    }
    void instantStockModeFromTheStoredSetting()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        authtest::DeviceWorld device;
        // An unrelated setting is always stored, so the "absent" row tests a list that lacks this
        // key and not an empty list.
        QList<ShopSettings> stored { ShopSettings(1, u"shop_name"_s, QString(), u"ร้านทดสอบ"_s) };
        if (!value.isEmpty())
            stored.append(ShopSettings(2, u"instant_stock_mode"_s, QString(), value));
        StorageService::saveShopSettings(stored);
        PurchaseOrderDetailState state(orderOf({}), {});
        state.loadShopSettings();
        QCOMPARE(state.isInstantStock(), on);
    }

    void openingLogsNoSupplierContact()
    {
        authtest::DeviceWorld device; // captures the console
        PurchaseOrder order = orderOf({});
        order.supplierId = 12;
        order.supplierName = u"สมชาย ใจดี"_s;
        order.supplierPhone = u"081-234-5678"_s;
        order.supplierAddress = u"99 ถนนสุขุมวิท กรุงเทพฯ"_s;
        // Building the state is what writes the log line, so the device has to exist before it to
        // catch the output. The comparison takes the full list of lines naming the order, so a
        // second line about it would fail as well.
        const PurchaseOrderDetailState state(order, {});
        QCOMPARE(apitest::linesContaining(u"PO-0007"_s),
            QStringList { u"ℹ️ [PurchaseOrderDetailScreen] Order: PO-0007, supplier id: 12"_s });
        for (const QString &personal : { *order.supplierName, *order.supplierPhone, *order.supplierAddress })
            QVERIFY2(apitest::linesContaining(personal).isEmpty(), qPrintable(personal));
    }

    void linesReadAsTheyWereOrdered()
    {
        authtest::DeviceWorld device;
        // The device's list says product 4 is weighed although the line says it is not; product
        // 6 is not in the list, so its line decides.
        StorageService::saveProducts(QJsonArray { QJsonObject { { u"id"_s, 4 }, { u"is_weight"_s, true } } });
        // A pack size of 0 along with a pack name: the line must still read as a weight, 3.000 kg,
        // because the product list decides the unit.
        PurchaseOrderItem weighed = packed(1, 4, 3, 0);
        // This line has a pack name but no pack size. The chip shows 0 pieces a pack, and the pack
        // count stays empty instead of dividing by zero.
        PurchaseOrderItem chipOnly = orderLine(2, 6, 24);
        chipOnly.packagingName = u"ลัง"_s;
        chipOnly.isWeight = true;
        chipOnly.receivedQuantity = 12;
        PurchaseOrder order = orderOf({ weighed, chipOnly, packed(3, 7, 24, 12) }, u"received"_s);
        // Set on the order's own copy of the line. 18 of 24 pieces in packs of 12 read as 18 / 12
        // = 1.50 packs.
        order.items[2].receivedQuantity = 18;
        PurchaseOrderDetailState state(order, {});
        state.loadProductsCache();
        QCOMPARE(state.quantityText(order.items.at(0)), u"จำนวน: 3.000 kg"_s);
        QCOMPARE(PurchaseOrderDetailState::packagingChip(order.items.at(1)), u"📦 ลัง (0 ชิ้น/แพ็ค)"_s);
        QCOMPARE(PurchaseOrderDetailState::packageCount(order.items.at(1), 24), QString());
        QCOMPARE(state.receivedText(order.items.at(1)), u"รับแล้ว: 12.000 kg"_s);
        QCOMPARE(PurchaseOrderDetailState::packageCount(order.items.at(2), 18), u"(1.50 แพ็ค)"_s);
        QCOMPARE(state.receivedText(order.items.at(2)), u"รับแล้ว: 18 ชิ้น"_s);
        QCOMPARE(state.taxLabel(), u"ภาษี (7%)"_s);
    }

    void receivedRowsRead()
    {
        // Numbers may arrive as text and are still read, but is_weight has to be a real true: the
        // number 1 does not make the row weighed. The value uses the unrounded quantity, 2.5 × 20
        // = 50, although the row shows 2.
        const QJsonObject text { { u"product_name"_s, u"น้ำตาล"_s }, { u"is_weight"_s, 1 },
            { u"ordered_quantity"_s, u"4"_s }, { u"received_quantity"_s, u"2.5"_s }, { u"unit_price"_s, 20 } };
        const receiveddetails::Row row = receiveddetails::rowOf(text);
        QCOMPARE(row.productName, u"น้ำตาล"_s);
        QCOMPARE(row.ordered, u"4"_s);
        QCOMPARE(row.received, u"2"_s); // not weighed: a whole number
        QCOMPARE(row.value, 50.0);
        // A null quantity and a price that is no number both count as 0, and a missing name gets
        // the placeholder. The total below adds the raw quantities, 2.5 + 0, and shows three
        // decimals whatever the rows show.
        const QJsonObject weighed { { u"is_weight"_s, true }, { u"ordered_quantity"_s, 1.25 },
            { u"received_quantity"_s, QJsonValue() }, { u"unit_price"_s, u"x"_s } };
        const receiveddetails::Row second = receiveddetails::rowOf(weighed);
        QCOMPARE(second.productName, u"ไม่ระบุชื่อสินค้า"_s);
        QCOMPARE(second.ordered, u"1.250 kg"_s);
        QCOMPARE(second.received, u"0.000 kg"_s);
        QCOMPARE(second.value, 0.0);
        QCOMPARE(receiveddetails::receivedTotalText({ text, weighed }), u"2.500 รายการ"_s);
        QCOMPARE(receiveddetails::receivedTotalText({}), u"0.000 รายการ"_s);
    }
};

// The guiless main creates a QCoreApplication only, so these tests need no display. A QWidget
// created here would abort the run.
QTEST_GUILESS_MAIN(TstPurchaseReceiptStates)
#include "tst_purchase_receipt_states.moc"
