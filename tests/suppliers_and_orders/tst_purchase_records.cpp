// The purchase order and supplier records: where each member is read from (the supplier object
// over the top-level keys, the product object over the line's own keys, the first of two cost and
// total keys), what cannot be read, the create form of a line with and without packaging, the
// status tests, the copy that clears packaging, and equality by id.
#include "core/json_reader.h"
#include "models/purchasing/purchase_order.h"
#include "models/purchasing/supplier.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Holds the three keys whose absence makes fromJson throw, plus an id, so each test adds or
// removes just the key it is about.
QJsonObject orderJson()
{
    return { { u"id"_s, 7 }, { u"order_number"_s, u"PO-0007"_s }, { u"order_date"_s, u"2026-03-09"_s },
        { u"status"_s, u"draft"_s } };
}

} // namespace

// QtTest runs the private slots one after another. The class has no members, so no slot depends on
// what another left behind.
class TstPurchaseRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void orderReading()
    {
        QJsonObject json = orderJson();
        // This supplier object has a name and a phone but no address, while supplier_address
        // stands at the top level. The address is still expected to be unset: once the object is
        // there, a key it lacks is not looked up at the top level.
        json.insert(u"supplier"_s, QJsonObject { { u"name"_s, u"บริษัท ส่งของ จำกัด"_s }, { u"phone"_s, u"02"_s } });
        json.insert(u"supplier_name"_s, u"ไม่ใช่ชื่อนี้"_s);
        json.insert(u"supplier_address"_s, u"ไม่ใช่ที่อยู่นี้"_s);
        // An explicit null is accepted here, whereas the text "1" for the same key throws further
        // down.
        json.insert(u"user_id"_s, QJsonValue());
        PurchaseOrder order = PurchaseOrder::fromJson(json);
        QCOMPARE(order.id, std::optional<qint64>(7));
        QCOMPARE(order.supplierName, std::optional<QString>(u"บริษัท ส่งของ จำกัด"_s));
        QCOMPARE(order.supplierPhone, std::optional<QString>(u"02"_s));
        QCOMPARE(order.supplierAddress, std::nullopt);
        // orderJson() gives neither is_tax_exclusive nor items, so these two checks pin the
        // defaults: tax exclusive, and no lines.
        QVERIFY(order.isTaxExclusive);
        QVERIFY(order.items.isEmpty());
        // A date without a time is read as midnight in local time.
        QCOMPARE(order.orderDate, QDateTime(QDate(2026, 3, 9), QTime(0, 0)));

        // A supplier that is a number does not throw. It counts as no supplier object, and the
        // top-level keys ignored above are now used.
        json.insert(u"supplier"_s, 5);
        json.insert(u"is_tax_exclusive"_s, false);
        order = PurchaseOrder::fromJson(json);
        QCOMPARE(order.supplierName, std::optional<QString>(u"ไม่ใช่ชื่อนี้"_s));
        QCOMPARE(order.supplierAddress, std::optional<QString>(u"ไม่ใช่ที่อยู่นี้"_s));
        QVERIFY(!order.isTaxExclusive);

        for (const QString &key : { u"order_number"_s, u"order_date"_s, u"status"_s }) {
            // A fresh copy on each pass keeps the keys removed earlier in place, so exactly one
            // key is missing whenever the exception is expected.
            QJsonObject missing = orderJson();
            missing.remove(key);
            QVERIFY_THROWS_EXCEPTION(core::JsonError, PurchaseOrder::fromJson(missing));
        }
        QJsonObject badUser = orderJson();
        badUser.insert(u"user_id"_s, u"1"_s);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, PurchaseOrder::fromJson(badUser));
    }

    void lineReading()
    {
        // Both sources disagree on purpose: the product's name and is_weight true win over the
        // line's own values, and unit_cost 50 wins over unit_price 99. The total is given as
        // total_price.
        const PurchaseOrderItem product = PurchaseOrderItem::fromJson({ { u"id"_s, 3 }, { u"product_id"_s, 9 },
            { u"product_name"_s, u"บนบรรทัด"_s }, { u"is_weight"_s, false }, { u"unit_cost"_s, 50 },
            { u"unit_price"_s, 99 }, { u"total_price"_s, 100 }, { u"received_quantity"_s, 1.5 },
            { u"product"_s,
                QJsonObject { { u"name"_s, u"น้ำตาล"_s }, { u"barcode"_s, u"885"_s }, { u"is_weight"_s, true } } } });
        QCOMPARE(product.productName, std::optional<QString>(u"น้ำตาล"_s));
        QCOMPARE(product.productBarcode, std::optional<QString>(u"885"_s));
        QVERIFY(product.isWeight);
        QCOMPARE(product.unitPrice, 50.0);
        QCOMPARE(product.total, 100.0);
        QCOMPARE(product.receivedQuantity, 1.5);

        // A null product counts as none, so the line's own name is read. Without unit_cost the
        // price comes from unit_price, 12.5.
        const PurchaseOrderItem flat = PurchaseOrderItem::fromJson(
            { { u"product_id"_s, 4 }, { u"unit_price"_s, 12.5 }, { u"product"_s, QJsonValue() },
                { u"product_name"_s, u"แป้ง"_s }, { u"packaging_name"_s, u"ลัง"_s }, { u"quantity_per_package"_s, 12 } });
        QCOMPARE(flat.productName, std::optional<QString>(u"แป้ง"_s));
        QCOMPARE(flat.unitPrice, 12.5);
        QCOMPARE(flat.quantityPerPackage, std::optional<double>(12));
        // No price per package was given, so a name and a quantity are enough for a line to count
        // as packaged.
        QVERIFY(flat.isPackaged());
        // A product that is text throws, unlike the order's supplier, where a value of the wrong
        // type is passed over.
        QVERIFY_THROWS_EXCEPTION(
            core::JsonError, PurchaseOrderItem::fromJson({ { u"product_id"_s, 4 }, { u"product"_s, u"x"_s } }));
    }

    void createForm()
    {
        PurchaseOrderItem line;
        line.id = 5;
        line.productId = 9;
        line.quantity = 24;
        line.unitPrice = 10;
        line.total = 240;
        line.receivedQuantity = 3;
        // The optional holds a value, but an empty one. The create form treats that as no
        // packaging and also leaves out the price 120 and quantity 12 set below.
        line.packagingName = u""_s;
        line.pricePerPackage = 120;
        line.quantityPerPackage = 12;
        const QJsonObject plain = line.toCreateJson();
        // QJsonObject returns its keys sorted, hence the alphabetical list. The id and the
        // received quantity are not sent on creation, and the unit price goes out as unit_cost.
        QCOMPARE(
            QStringList(plain.keys()), (QStringList { u"product_id"_s, u"quantity"_s, u"total"_s, u"unit_cost"_s }));
        line.packagingName = u"ลัง"_s;
        // With a real name the packaging keys are written one by one: the price stays, and the
        // unset quantity is left out instead of being sent as null.
        line.quantityPerPackage.reset();
        const QJsonObject packaged = line.toCreateJson();
        QCOMPARE(packaged.value(u"packaging_name"_s).toString(), u"ลัง"_s);
        QCOMPARE(packaged.value(u"price_per_package"_s).toDouble(), 120.0);
        QVERIFY(!packaged.contains(u"quantity_per_package"_s));
        // toJson() is the fuller form: it carries the id, and names the price unit_price where the
        // create form says unit_cost.
        QCOMPARE(line.toJson().value(u"id"_s).toInteger(), 5);
        QCOMPARE(line.toJson().value(u"unit_price"_s).toDouble(), 10.0);

        // The copy keeps the identity and what was received, and clears packaging given as none.
        const PurchaseOrderItem copy = line.copyWith(5, 12, 60, std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(copy.id, line.id);
        QCOMPARE(copy.receivedQuantity, 3.0);
        QCOMPARE(copy.total, 60.0);
        QVERIFY(!copy.packagingName && !copy.pricePerPackage && !copy.quantityPerPackage);
    }

    void statusTests_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<bool>("receivable");
        QTest::addColumn<bool>("received");
        // The mixed spellings show that case is ignored. At most one test holds for a status, and
        // a cancelled order passes none of them.
        QTest::newRow("draft") << u"draft"_s << true << false << false;
        QTest::newRow("Draft") << u"DrAfT"_s << true << false << false;
        QTest::newRow("confirmed") << u"Confirmed"_s << false << true << false;
        QTest::newRow("received") << u"RECEIVED"_s << false << false << true;
        QTest::newRow("cancelled") << u"cancelled"_s << false << false << false;
    }
    void statusTests()
    {
        QFETCH(QString, status);
        QFETCH(bool, draft);
        QFETCH(bool, receivable);
        QFETCH(bool, received);
        // Nothing but the status is set, so the three results cannot come from dates, lines or an
        // id.
        PurchaseOrder order;
        order.status = status;
        QCOMPARE(order.isDraft(), draft);
        QCOMPARE(order.canConfirmReceived(), receivable);
        QCOMPARE(order.isReceived(), received);
    }

    void equalityAndWriteForm()
    {
        PurchaseOrder a = PurchaseOrder::fromJson(orderJson());
        PurchaseOrder b = a;
        // A different total leaves the orders equal. Their hashes must then agree too, or QSet and
        // QHash would treat equal orders as different keys.
        b.total = 99;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.id = 8;
        QVERIFY(a != b);
        QCOMPARE(PurchaseOrder(), PurchaseOrder());
        // Neither line is given an id. They stay equal when the quantity changes and differ once
        // the product does, so a line's equality also looks at productId.
        PurchaseOrderItem x;
        x.productId = 1;
        PurchaseOrderItem y = x;
        y.quantity = 4;
        QCOMPARE(x, y);
        y.productId = 2;
        QVERIFY(x != y);

        a.notes = u"ไม่ส่ง"_s;
        const QJsonObject written = a.toJson();
        QCOMPARE(written.size(), 14);
        QCOMPARE(written.value(u"order_date"_s).toString(), u"2026-03-09"_s);
        // value() gives undefined, not null, for a key that is absent, so this proves
        // received_date is written even when unset. The notes, though set, are left out.
        QVERIFY(written.value(u"received_date"_s).isNull());
        QVERIFY(!written.contains(u"notes"_s));
        QCOMPARE(a.toString(), u"PurchaseOrder(id: 7, orderNumber: PO-0007, total: 0.0, status: draft)"_s);
    }

    void supplierReading()
    {
        // The id and name are the two required keys; the rest falls back to defaults, such as
        // active and a credit limit of 0. Writing it back still gives 12 keys.
        const Supplier supplier = Supplier::fromJson({ { u"id"_s, 2 }, { u"name"_s, u"ร้านส่ง"_s } });
        QVERIFY(supplier.isActive);
        QCOMPARE(supplier.creditLimit, 0.0);
        QCOMPARE(supplier.toJson().size(), 12);
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Supplier::fromJson({ { u"name"_s, u"x"_s } }));
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Supplier::fromJson({ { u"id"_s, 1 } }));
        // A credit limit sent as text throws instead of quietly becoming the default 0.
        QVERIFY_THROWS_EXCEPTION(core::JsonError,
            Supplier::fromJson({ { u"id"_s, 1 }, { u"name"_s, u"x"_s }, { u"credit_limit"_s, u"5"_s } }));
        Supplier other = supplier;
        other.name = u"อื่น"_s;
        QCOMPARE(supplier, other);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include that follows is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstPurchaseRecords)
#include "tst_purchase_records.moc"
