// The rules of a product's packaging units in the product form: the unit dialog's decimal
// filter and field checks, the unit a save builds and the bodies it then sends, the row texts,
// and the pending list of a new product whose units all share the id 0.
#include "providers/products/packaging_form_rules.h"

#include <QJsonValue>
#include <QTest>

using namespace Qt::StringLiterals;
using packagingform::Check;

namespace {

// The id defaults to 0, as for a unit not saved yet. Quantity 6 and price 90 are only fillers;
// tests that depend on them set their own.
ProductPackaging unit(const QString &name, std::optional<QString> barcode = std::nullopt, qint64 id = 0)
{
    ProductPackaging u;
    u.id = id;
    u.name = name;
    u.quantityPerPackage = 6;
    u.pricePerPackage = 90;
    u.barcode = std::move(barcode);
    return u;
}

// Lists are compared by name, in order, because unsaved units share the id 0 and could not be told
// apart by it.
QStringList names(const QList<ProductPackaging> &units)
{
    QStringList out;
    for (const ProductPackaging &u : units)
        out << u.name;
    return out;
}

} // namespace

class TstPackagingRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The filter keeps the longest leading part made of digits, then at most one point with up to
    // two digits. It stops at the first character that does not fit and drops the rest, even if
    // later characters are digits.
    void decimalFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("whole") << u"20"_s << u"20"_s;
        QTest::newRow("two decimals") << u"12.34"_s << u"12.34"_s;
        QTest::newRow("third decimal dropped") << u"12.345"_s << u"12.34"_s;
        // An unfinished amount has to pass, since the filter also runs while the user is still
        // typing.
        QTest::newRow("trailing point kept") << u"12."_s << u"12."_s;
        QTest::newRow("second point dropped") << u"1.2.3"_s << u"1.2"_s;
        QTest::newRow("letter first empties") << u"a12"_s << QString();
        QTest::newRow("point first empties") << u".5"_s << QString();
        QTest::newRow("after a letter dropped") << u"1a2"_s << u"1"_s;
        QTest::newRow("minus first empties") << u"-5"_s << QString();
        // QChar::isDigit() is true for Thai digits as well, so the filter must compare with 0 to 9
        // itself.
        QTest::newRow("Thai digits are not digits here") << u"๑๒"_s << QString();
        QTest::newRow("blank") << QString() << QString();
    }
    void decimalFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(packagingform::decimalFilter(typed), kept);
    }

    void fieldChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("name blank") << u"name"_s << u"   "_s << u"กรุณากรอกชื่อ"_s;
        // 103 characters are typed, but 100 remain after trimming, and the limit applies to those.
        // The next row is one over it.
        QTest::newRow("name 100 after trimming") << u"name"_s << (u"  "_s + QString(100, u'ก') + u" "_s) << QString();
        QTest::newRow("name 101") << u"name"_s << QString(101, u'a') << u"ชื่อยาวเกิน 100 ตัวอักษร"_s;
        QTest::newRow("quantity blank") << u"quantity"_s << u" "_s << u"กรุณากรอกจำนวน"_s;
        QTest::newRow("quantity 0") << u"quantity"_s << u"0"_s << u"จำนวนต้องมากกว่า 0"_s;
        // The value is compared as a number, so a zero written with decimals is refused like a
        // plain 0.
        QTest::newRow("quantity 0.00") << u"quantity"_s << u"0.00"_s << u"จำนวนต้องมากกว่า 0"_s;
        QTest::newRow("quantity not a number") << u"quantity"_s << u"abc"_s << u"จำนวนต้องมากกว่า 0"_s;
        QTest::newRow("quantity 0.5") << u"quantity"_s << u"0.5"_s << QString();
        // The decimal filter lets a trailing point through, so the check must read "12." as 12.
        QTest::newRow("quantity 12.") << u"quantity"_s << u"12."_s << QString();
        QTest::newRow("price blank") << u"price"_s << QString() << u"กรุณากรอกราคา"_s;
        // Unlike the quantity, the price may be 0; only amounts below that are refused.
        QTest::newRow("price 0") << u"price"_s << u"0"_s << QString();
        QTest::newRow("price below 0") << u"price"_s << u"-1"_s << u"ราคาต้องเป็น 0 หรือมากกว่า"_s;
        QTest::newRow("price not a number") << u"price"_s << u"x"_s << u"ราคาต้องเป็น 0 หรือมากกว่า"_s;
    }
    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // Any field other than name and quantity falls through to the price check, so a new kind
        // of row needs its own branch here.
        const Check check = field == u"name" ? packagingform::nameError(value)
            : field == u"quantity"           ? packagingform::quantityError(value)
                                             : packagingform::priceError(value);
        // An empty message column stands for an accepted value, which the checks return as an
        // empty Check and not as an empty text.
        QCOMPARE(check, message.isEmpty() ? Check() : Check(message));
    }

    // Only the product's other units count; the edited unit may keep its own barcode.
    void barcodeCheck()
    {
        const QList<ProductPackaging> units { unit(u"แพ็ค"_s, u"111"_s), unit(u"ลัง"_s, u"222"_s), unit(u"โหล"_s) };
        // The second argument is the place of the unit being edited, not its id. Place 1 leaves
        // out 222, and the third unit adds nothing because it has no barcode.
        const QStringList forSecond = packagingform::usedBarcodes(units, 1);
        QCOMPARE(forSecond, QStringList { u"111"_s });
        // Without a place, as for a new unit, no unit is left out.
        QCOMPARE(packagingform::usedBarcodes(units, std::nullopt), (QStringList { u"111"_s, u"222"_s }));
        const std::optional<QString> own = u"222"_s;
        QCOMPARE(packagingform::barcodeError(u"222"_s, own, forSecond), Check());
        // The typed barcode is trimmed before it is compared, so spaces cannot hide a duplicate.
        QCOMPARE(packagingform::barcodeError(u" 111 "_s, own, forSecond), Check(u"บาร์โค้ดนี้มีอยู่แล้ว"_s));
        // The barcode is optional: a blank one passes and never counts as a duplicate.
        QCOMPARE(packagingform::barcodeError(u"   "_s, own, forSecond), Check());
        QCOMPARE(packagingform::barcodeError(u"333"_s, std::nullopt, forSecond), Check());
        // A new unit with an existing barcode.
        QCOMPARE(packagingform::barcodeError(u"222"_s, std::nullopt, packagingform::usedBarcodes(units, std::nullopt)),
            Check(u"บาร์โค้ดนี้มีอยู่แล้ว"_s));
    }

    void builtUnitAndItsBodies()
    {
        // The time is handed to buildUnit, so the time stamps can be compared exactly.
        const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
        packagingform::Entry entry { u"  ลัง  "_s, u"24"_s, u"340.5"_s, u"   "_s, false };
        // With no stored unit the result is a new one: ids 0, both time stamps set to now, name
        // trimmed and a blank barcode turned into none.
        const ProductPackaging added = packagingform::buildUnit(entry, std::nullopt, now);
        QCOMPARE(added.id, 0);
        QCOMPARE(added.productId, 0);
        QCOMPARE(added.name, u"ลัง"_s);
        QCOMPARE(added.quantityPerPackage, 24.0);
        QCOMPARE(added.pricePerPackage, 340.5);
        QVERIFY(!added.barcode);
        QVERIFY(!added.isActive);
        QCOMPARE(added.createdAt, now);
        QCOMPARE(added.updatedAt, now);
        QVERIFY(!added.productName && !added.productBarcode);
        // A blank barcode on a new unit stays out of the create body.
        QVERIFY(!added.copyWith(7).toCreateJson().contains(u"barcode"));
        // The product's id is filled in by copyWith just before sending, since a pending unit is
        // built before its product has one.
        QCOMPARE(added.copyWith(7).toCreateJson().value(u"product_id").toInteger(), 7);

        ProductPackaging stored = unit(u"แพ็ค"_s, u"885001"_s, 41);
        stored.productId = 7;
        stored.createdAt = now.addDays(-3);
        stored.productName = u"น้ำดื่ม"_s;
        entry = { u"แพ็ค 6"_s, u"6"_s, u"90"_s, QString(), true };
        // An edit takes id, product and creation time from the stored unit and the rest from the
        // entry. The product's name is not carried over.
        const ProductPackaging edited = packagingform::buildUnit(entry, stored, now);
        QCOMPARE(edited.id, 41);
        QCOMPARE(edited.productId, 7);
        QCOMPARE(edited.createdAt, stored.createdAt);
        QVERIFY(!edited.productName);
        // Blanking a saved unit's barcode sends the update with a null barcode.
        const QJsonObject update = edited.toUpdateJson();
        QVERIFY(update.contains(u"barcode") && update.value(u"barcode").isNull());
        // The body leaves out the unit's id and its product, so an update cannot move a unit to
        // another product.
        QVERIFY(!update.contains(u"id") && !update.contains(u"product_id"));

        // Whole amounts keep one decimal in the dialog's fields, so 12 shows as "12.0".
        QCOMPARE(packagingform::fieldText(12.0), u"12.0"_s);
        QCOMPARE(packagingform::fieldText(2.5), u"2.5"_s);
    }

    void rowTexts()
    {
        ProductPackaging u = unit(u"ลัง"_s);
        // The quantity is cut to a whole number for display: 12.9 shows as 12, where rounding
        // would give 13.
        u.quantityPerPackage = 12.9;
        u.pricePerPackage = 1480;
        QCOMPARE(packagingform::badgeText(u), u"12"_s);
        // The word after the slash is fixed text; the unit here has a different name, and it does
        // not appear in the line.
        QCOMPARE(packagingform::priceLine(u), u"฿1,480.00 / แพ็ค (12 ชิ้น)"_s);
        // As a double, 2.675 lies just below that value, so formatting it directly to two places
        // would give 2.67. The expected 2.68 needs rounding on the decimal digits.
        u.pricePerPackage = 2.675;
        u.quantityPerPackage = 20;
        QCOMPARE(packagingform::priceLine(u), u"฿2.68 / แพ็ค (20 ชิ้น)"_s);
    }

    // Three new units all carry the id 0: an edit or a delete touches only the entry opened.
    void pendingListByPlace()
    {
        QList<ProductPackaging> units;
        // Without a place the unit is appended. The functions return a new list and leave the one
        // passed in as it is, so the result must be assigned.
        for (const QString &name : { u"แพ็ค"_s, u"ลัง"_s, u"โหล"_s })
            units = packagingform::withUnit(units, std::nullopt, unit(name));
        QCOMPARE(names(units), (QStringList { u"แพ็ค"_s, u"ลัง"_s, u"โหล"_s }));
        units = packagingform::withUnit(units, 1, unit(u"ลังใหญ่"_s));
        QCOMPARE(names(units), (QStringList { u"แพ็ค"_s, u"ลังใหญ่"_s, u"โหล"_s }));
        units = packagingform::withoutUnit(units, 0);
        QCOMPARE(names(units), (QStringList { u"ลังใหญ่"_s, u"โหล"_s }));
        // The list has two entries here, so places 5 and 9 are past its end: neither call changes
        // anything, and withUnit does not append in that case.
        QCOMPARE(names(packagingform::withoutUnit(units, 5)), names(units));
        QCOMPARE(names(packagingform::withUnit(units, 9, unit(u"x"_s))), names(units));
    }
};

QTEST_GUILESS_MAIN(TstPackagingRules)
#include "tst_packaging_rules.moc"
