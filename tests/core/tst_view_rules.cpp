// The rules the screens' state objects hold, checked without a window, a server or a wait: the
// login entries and the staff console's taps, the shop sign-up's entries, the fields of a product
// created for a scanned code, the device's product search and the default terminal a user keeps.
#include "models/terminals/pos_terminal.h"
#include "providers/login/auth_provider.h"
#include "providers/login/login_state.h"
#include "providers/login/register_shop_state.h"
#include "providers/selling/scanned_product_creation.h"
#include "providers/selling/stored_product_search.h"
#include "providers/terminals/pos_terminal_provider.h"

#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The defaults give an active general product, so a call spells out only what differs. Passing {}
// as the barcode means that there is none, which is not the same as an empty one.
Product product(
    const QString &name, std::optional<QString> barcode, qint64 type = Product::kGeneral, bool active = true)
{
    Product p;
    p.name = name;
    p.barcode = std::move(barcode);
    p.productType = type;
    p.isActive = active;
    return p;
}

// The order is kept, so comparing these lists checks the order of the results as well as their
// content.
QStringList names(const QList<Product> &products)
{
    QStringList out;
    for (const Product &p : products)
        out.append(p.name);
    return out;
}

} // namespace

// The rules are called directly with plain values, and times are passed in rather than read from a
// clock. Each slot builds what it needs, so none relies on another having run.
class TstViewRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first four columns are the input and the last three the expected message of each field,
    // where an empty text means that the field is accepted.
    void loginEntries_data()
    {
        QTest::addColumn<bool>("localMode");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shopError");
        QTest::addColumn<QString>("userError");
        QTest::addColumn<QString>("passwordError");
        const QString pattern = u"Shop name must be lowercase letters, numbers, and underscores only"_s;
        QTest::newRow("all fine") << false << u"my_shop_1"_s << u"admin"_s << u"pw"_s << QString() << QString()
                                  << QString();
        // An empty shop name gets its own message and not the pattern's, so emptiness has to be
        // decided before the pattern. All three fields report at once; the first error does not
        // hide the others.
        QTest::newRow("all empty") << false << QString() << QString() << QString() << u"Please enter shop name"_s
                                   << u"Please enter your username"_s << u"Please enter your password"_s;
        // In this and the next three rows the one-letter user and password are accepted, so only
        // the shop name's pattern is at work.
        QTest::newRow("upper case") << false << u"MyShop"_s << u"a"_s << u"b"_s << pattern << QString() << QString();
        QTest::newRow("space") << false << u"my shop"_s << u"a"_s << u"b"_s << pattern << QString() << QString();
        QTest::newRow("hyphen") << false << u"my-shop"_s << u"a"_s << u"b"_s << pattern << QString() << QString();
        QTest::newRow("thai") << false << u"ร้าน"_s << u"a"_s << u"b"_s << pattern << QString() << QString();
        // In local mode the entry holds the database's name and is not checked.
        QTest::newRow("local mode") << true << QString() << u"a"_s << QString() << QString() << QString()
                                    << u"Please enter your password"_s;
    }
    // QTEST compares a value with the column of the given name in the current row, so the names
    // here must match those in loginEntries_data().
    void loginEntries()
    {
        QFETCH(bool, localMode);
        QFETCH(QString, shop);
        QFETCH(QString, user);
        QFETCH(QString, password);
        const LoginState::EntryErrors errors = LoginState::check(localMode, shop, user, password);
        QTEST(errors.shopName, "shopError");
        QTEST(errors.username, "userError");
        QTEST(errors.password, "passwordError");
        // ok() must agree with the three messages in every row: a new kind of error that ok()
        // overlooks would let a refused entry pass.
        QCOMPARE(errors.ok(), errors.shopName.isEmpty() && errors.username.isEmpty() && errors.password.isEmpty());
    }

    // Taps carry their own times, so pauses of seconds are tested without waiting.
    void staffConsoleOpensOnTheEighthQuickTap()
    {
        // Counting taps has to work with the null passed here.
        LoginState state(nullptr);
        const QDateTime start(QDate(2026, 1, 5), QTime(9, 0));
        // Seven taps fall at 0, 2, … 12 s and the eighth at 14 s, so a gap of exactly two seconds
        // still continues the run. The literal 7 below also pins kStaffTapsToOpen to 8.
        for (int i = 0; i < LoginState::kStaffTapsToOpen - 1; ++i)
            QVERIFY(!state.tap(start.addSecs(i * 2)));
        QCOMPARE(state.tapCount(), 7);
        QVERIFY(state.tap(start.addSecs(14)));
        // Opening clears the count, so the next tap begins a new run instead of opening the
        // console again.
        QCOMPARE(state.tapCount(), 0);
        // A pause of more than two seconds starts the count again.
        QDateTime at = start.addSecs(100);
        // The time moves on inside the argument, giving taps at 101 to 105 s.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!state.tap(at = at.addSecs(1)));
        // This tap comes at 108 s, three seconds after the last. It is not thrown away but becomes
        // the first of a new run, hence a count of 1 and not 0.
        QVERIFY(!state.tap(at = at.addSecs(3)));
        QCOMPARE(state.tapCount(), 1);
    }

    // The field column selects the rule that signUpEntries() calls; an empty error means that the
    // text is accepted.
    void signUpEntries_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("shop fine") << u"shop"_s << u"abc_123"_s << QString();
        QTest::newRow("shop empty") << u"shop"_s << QString() << u"กรุณากรอกชื่อร้านค้า"_s;
        QTest::newRow("shop short") << u"shop"_s << u"ab"_s << u"ชื่อร้านต้องมีความยาว 3-50 ตัวอักษร"_s;
        // This row and the next stand on both sides of the upper limit: 50 characters pass, 51 do
        // not.
        QTest::newRow("shop 50") << u"shop"_s << QString(50, u'a') << QString();
        QTest::newRow("shop 51") << u"shop"_s << QString(51, u'a') << u"ชื่อร้านต้องมีความยาว 3-50 ตัวอักษร"_s;
        // Three characters are long enough, so it is the capital letter that is refused, with the
        // message for characters and not for length.
        QTest::newRow("shop upper") << u"shop"_s << u"Abc"_s << u"ใช้ได้เฉพาะ a-z, 0-9, และ _ เท่านั้น"_s;
        QTest::newRow("phone fine") << u"phone"_s << u"0812345678"_s << QString();
        QTest::newRow("phone empty") << u"phone"_s << QString() << u"กรุณากรอกเบอร์โทรศัพท์"_s;
        QTest::newRow("phone 8 digits") << u"phone"_s << u"08123456"_s << u"เบอร์โทรศัพท์ต้องเป็นตัวเลข 9-20 หลัก"_s;
        QTest::newRow("phone 21 digits") << u"phone"_s << QString(21, u'1') << u"เบอร์โทรศัพท์ต้องเป็นตัวเลข 9-20 หลัก"_s;
        // With its dashes the text has 12 characters, within 9 to 20, so a check of length alone
        // would accept it.
        QTest::newRow("phone dashes") << u"phone"_s << u"081-234-5678"_s << u"เบอร์โทรศัพท์ต้องเป็นตัวเลข 9-20 หลัก"_s;
        QTest::newRow("email fine") << u"email"_s << u"a.b-c@shop.co.th"_s << QString();
        QTest::newRow("email empty") << u"email"_s << QString() << u"กรุณากรอกอีเมล"_s;
        QTest::newRow("email no at") << u"email"_s << u"shop.co.th"_s << u"รูปแบบอีเมลไม่ถูกต้อง"_s;
        // Only the last part of the address is at fault: the six letters of "online" are refused
        // where "th" passes above.
        QTest::newRow("email long end") << u"email"_s << u"a@shop.online"_s << u"รูปแบบอีเมลไม่ถูกต้อง"_s;
        QTest::newRow("code fine") << u"code"_s << u"123456"_s << QString();
        QTest::newRow("code empty") << u"code"_s << QString() << u"กรุณากรอกรหัส OTP"_s;
        QTest::newRow("code short") << u"code"_s << u"12345"_s << u"รหัส OTP ต้องมี 6 หลัก"_s;
        QTest::newRow("code long") << u"code"_s << u"1234567"_s << u"รหัส OTP ต้องมี 6 หลัก"_s;
    }
    void signUpEntries()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        // The rules share one signature, so a table of function pointers can pick them by name. A
        // field missing from it yields a null pointer, and calling that crashes; a new field in
        // the data needs an entry here too.
        const QHash<QString, QString (*)(const QString &)> rules { { u"shop"_s, &RegisterShopState::shopNameError },
            { u"phone"_s, &RegisterShopState::phoneError }, { u"email"_s, &RegisterShopState::emailError },
            { u"code"_s, &RegisterShopState::codeError } };
        QTEST(rules.value(field)(text), "error");
    }

    // Price and cost are the typed texts, not numbers, because the rules must also judge text that
    // is no number. An empty problem means that the entries make a product.
    void scannedProductFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("problem");
        // The cost may be left empty, unlike the price.
        QTest::newRow("fine") << u"น้ำดื่ม"_s << u"885"_s << u"10.50"_s << QString() << QString();
        QTest::newRow("no name") << u"  "_s << u"885"_s << u"10"_s << u"1"_s << u"กรุณากรอกชื่อสินค้า"_s;
        // The blanks around the text show that it is trimmed before it is compared with the
        // placeholder. It gets a message of its own, since a name was entered but is not a usable
        // one.
        QTest::newRow("look-up placeholder")
            << u" ไม่พบข้อมูลสินค้า "_s << u"885"_s << u"10"_s << u"1"_s << u"กรุณากรอกชื่อสินค้าที่ถูกต้อง"_s;
        QTest::newRow("no barcode") << u"a"_s << u" "_s << u"10"_s << u"1"_s << u"กรุณากรอกบาร์โค้ด"_s;
        QTest::newRow("no price") << u"a"_s << u"885"_s << QString() << u"1"_s << u"กรุณากรอกราคา"_s;
        QTest::newRow("price a dot") << u"a"_s << u"885"_s << u"."_s << u"1"_s << u"ราคาไม่ถูกต้อง"_s;
        QTest::newRow("price negative") << u"a"_s << u"885"_s << u"-1"_s << u"1"_s << u"ราคาไม่ถูกต้อง"_s;
        QTest::newRow("price infinite") << u"a"_s << u"885"_s << u"inf"_s << u"1"_s << u"ราคาไม่ถูกต้อง"_s;
        QTest::newRow("price nan") << u"a"_s << u"885"_s << u"nan"_s << u"1"_s << u"ราคาไม่ถูกต้อง"_s;
        // Zero is a valid price; only values below it are refused.
        QTest::newRow("price 0") << u"a"_s << u"885"_s << u"0"_s << QString() << QString();
        QTest::newRow("cost negative") << u"a"_s << u"885"_s << u"5"_s << u"-0.5"_s << u"ต้นทุนไม่ถูกต้อง"_s;
        // The first failing field is the one named.
        QTest::newRow("all wrong") << QString() << QString() << u"x"_s << u"y"_s << u"กรุณากรอกชื่อสินค้า"_s;
    }
    void scannedProductFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, barcode);
        QFETCH(QString, price);
        QFETCH(QString, cost);
        QFETCH(QString, problem);
        // No problem comes back as an empty optional, which value_or turns into the empty text of
        // the accepted rows.
        QCOMPARE(scannedproduct::firstProblem(name, barcode, price, cost).value_or(QString()), problem);
        // A draft is made only from entries that passed, so refused rows end here.
        if (!problem.isEmpty())
            return;
        Category category;
        category.id = 4;
        category.name = u"เครื่องดื่ม"_s;
        // The null time is enough because none of the checks below looks at a date.
        const Product made = scannedproduct::draft(name, barcode, price, cost, category, QDateTime());
        QCOMPARE(made.name, name.trimmed());
        QCOMPARE(made.barcode, std::optional<QString>(barcode.trimmed()));
        QCOMPARE(made.price, price.toDouble());
        // An empty cost becomes 0 in the product.
        QCOMPARE(made.cost, cost.isEmpty() ? 0.0 : cost.toDouble());
        QCOMPARE(made.categoryId, qint64(4));
    }

    // The first half checks which kinds of product each use may offer, the second the text search
    // within a list already narrowed down.
    void storedProductSearch()
    {
        using storedsearch::Offer;
        // The checks below pick products by position, so the order matters: 0 is an ordinary
        // product, 2 a raw material and 3 an inactive one.
        const QList<Product> stored { product(u"Green Tea"_s, u"885001"_s),
            product(u"Massage"_s, {}, Product::kService), product(u"Tea leaves"_s, u"ABC7"_s, Product::kRawMaterial),
            product(u"Old tea"_s, {}, Product::kGeneral, false), product(u"Set"_s, {}, Product::kBom) };
        QStringList counting;
        for (const Product &p : stored)
            if (storedsearch::isOffered(p, Offer::StockCount))
                counting.append(p.name);
        // Stock counting takes raw materials and inactive products, never services or sets.
        QCOMPARE(counting, (QStringList { u"Green Tea"_s, u"Tea leaves"_s, u"Old tea"_s }));
        // The counter refuses the same raw material and inactive product that stock counting
        // accepts, so the two uses cannot share one filter.
        QVERIFY(!storedsearch::isOffered(stored.at(2), Offer::Counter));
        QVERIFY(!storedsearch::isOffered(stored.at(3), Offer::Counter));
        QVERIFY(storedsearch::isOffered(stored.at(0), Offer::Counter));

        const QList<Product> offered { stored.at(0), stored.at(2), stored.at(3) };
        // An empty search text keeps the whole list in its order.
        QCOMPARE(names(storedsearch::search(offered, QString())), names(offered));
        // Case is ignored and the match may lie anywhere in the name: "TEA" is found at the end of
        // "Green Tea" and at the start of "Tea leaves".
        QCOMPARE(names(storedsearch::search(offered, u"TEA"_s)),
            (QStringList { u"Green Tea"_s, u"Tea leaves"_s, u"Old tea"_s }));
        // No name contains "abc"; the match comes from the barcode ABC7, again whatever the case.
        // "Old tea" has no barcode and must simply not match.
        QCOMPARE(names(storedsearch::search(offered, u"abc"_s)), QStringList { u"Tea leaves"_s });
        QCOMPARE(names(storedsearch::search(offered, u"8850"_s)), QStringList { u"Green Tea"_s });
        QVERIFY(storedsearch::search(offered, u"coffee"_s).isEmpty());
        // With nothing typed the text says that there are no products at all; otherwise it repeats
        // the search text in quotes.
        QCOMPARE(storedsearch::emptyText(QString()), u"ไม่มีสินค้าในระบบ"_s);
        QCOMPARE(storedsearch::emptyText(u"coffee"_s), u"ไม่พบสินค้า \"coffee\""_s);
    }

    // A kept terminal id counts only while the list still holds it. An id that is not listed, no
    // id and an empty list all give nothing, rather than falling back to the first terminal.
    void defaultTerminalMustBeListed()
    {
        const QList<POSTerminal> terminals { POSTerminal(3, u"Front"_s, {}, 1, {}, {}, true, QDateTime()),
            POSTerminal(7, u"Back"_s, {}, 1, {}, {}, true, QDateTime()) };
        QCOMPARE(POSTerminalProvider::listedTerminal(terminals, 7), std::optional<qint64>(7));
        QCOMPARE(POSTerminalProvider::listedTerminal(terminals, 5), std::nullopt);
        QCOMPARE(POSTerminalProvider::listedTerminal(terminals, std::nullopt), std::nullopt);
        QCOMPARE(POSTerminalProvider::listedTerminal({}, 3), std::nullopt);
    }
};

// This main creates a QCoreApplication, so the tests need no display and must not create widgets.
QTEST_GUILESS_MAIN(TstViewRules)
#include "tst_view_rules.moc"
