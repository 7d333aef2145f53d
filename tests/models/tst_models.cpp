// Page records read from list answers and the shop-setting record.
#include "models/settings/shop_settings.h"
#include "models/shared/pagination.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks how list pages and shop settings are read from JSON: which keys may be missing, which key
// wins over another, what is clamped and what is refused. Fixtures are JSON texts that parse turns
// into objects for the fromJson functions; accepted rows compare the result with an expected
// value, and refused rows expect core::JsonError. The generic page is tried with a small local
// record, whose own reader is passed in as the builder. Pagination is declared as a metatype so
// that it can be a column of test data.
Q_DECLARE_METATYPE(Pagination)

class TestModels final : public QObject
{
    Q_OBJECT

private slots:
    void paginationFromJson_data();
    void paginationFromJson();
    void paginationRejects_data();
    void paginationRejects();

    void responseFromJson();
    void responseRejects_data();
    void responseRejects();

    void shopSettingsFromJson_data();
    void shopSettingsFromJson();
    void shopSettingsRejects_data();
    void shopSettingsRejects();
    void shopSettingsRoundTrip();
    void shopSettingsEqualityAndHash();
    void shopSettingsCopyWithAndText();
};

namespace {

// Stops the whole run on a fixture that is not a JSON object. The tests for refused input call
// this inside the exception check, and a mistyped fixture aborts there instead of being mistaken
// for a refusal.
QJsonObject parse(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad fixture: %s", json);
    return doc.object();
}

// A small record for the generic page.
struct Item
{
    int id = 0;
    QString name;
    // The id is required and the name optional: the first makes the "builder fails" row throw, the
    // second lets an entry without a name through.
    static Item fromJson(const QJsonObject &json)
    {
        const core::JsonReader reader(json);
        return Item { int(reader.requireInt(u"id"_s)), reader.optString(u"name"_s) };
    }
    // Comparing two pages of records needs this, since PaginationResponse is itself compared with
    // == below.
    friend bool operator==(const Item &, const Item &) = default;
};

} // namespace

void TestModels::paginationFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<Pagination>("expected");

    // The expected values run in the order current page, total pages, total, has next, has
    // previous. An empty object gives page 1 of 1 with no records.
    QTest::newRow("empty object: defaults") << u"{}"_s << Pagination(1, 1, 0, false, false);
    QTest::newRow("full")
        << uR"({"current_page":2,"total_pages":6,"total_records":57,"has_next":true,"has_previous":true})"_s
        << Pagination(2, 6, 57, true, true);
    QTest::newRow("total without total_records") << uR"({"total":57})"_s << Pagination(1, 1, 57, false, false);
    QTest::newRow("total_records wins") << uR"({"total":57,"total_records":12})"_s
                                        << Pagination(1, 1, 12, false, false);
    QTest::newRow("has_prev alone") << uR"({"has_prev":true})"_s << Pagination(1, 1, 0, false, true);
    // The presence of has_previous decides, not its truth: false wins over has_prev being true.
    QTest::newRow("has_previous wins") << uR"({"has_previous":false,"has_prev":true})"_s
                                       << Pagination(1, 1, 0, false, false);
    QTest::newRow("whole-valued reals") << uR"({"current_page":3.0,"total_pages":4.0})"_s
                                        << Pagination(3, 4, 0, false, false);
    // A null total_records counts as missing, so the read falls back to total and gets 9.
    QTest::newRow("nulls are absent") << uR"({"current_page":null,"total_records":null,"total":9,"has_next":null})"_s
                                      << Pagination(1, 1, 9, false, false);
    // These keys leave no trace in the result, but their types are still checked:
    // paginationRejects_data has the same kind of keys with wrong types.
    QTest::newRow("unkept integers accepted")
        << uR"({"per_page":20,"next_page":3,"prev_page":1,"previous_page":1,"from":21,"to":40,"current_page":2})"_s
        << Pagination(2, 1, 0, false, false);
    QTest::newRow("unkept nulls accepted")
        << uR"({"next_page":null,"prev_page":null})"_s << Pagination(1, 1, 0, false, false);
    // Numbers a server may send that no list will show are clamped before anything counts with them.
    QTest::newRow("largest int page clamped")
        << uR"({"current_page":2147483647,"total_pages":2147483647,"total":2147483647})"_s
        << Pagination(1000000, 1000000, 1000000000, false, false);
    // The lower bounds differ: page -5 becomes 1, while total pages -1 and total -3 become 0.
    QTest::newRow("negative numbers clamped")
        << uR"({"current_page":-5,"total_pages":-1,"total":-3})"_s << Pagination(1, 0, 0, false, false);
    // A total_pages of 0 that was sent stays 0; the default of 1 applies only when the key is
    // absent or null.
    QTest::newRow("page zero is page one")
        << uR"({"current_page":0,"total_pages":0})"_s << Pagination(1, 0, 0, false, false);
    QTest::newRow("at the limits unchanged")
        << uR"({"current_page":1000000,"total_pages":1000000,"total_records":1000000000})"_s
        << Pagination(1000000, 1000000, 1000000000, false, false);
}

void TestModels::paginationFromJson()
{
    QFETCH(QString, json);
    QFETCH(Pagination, expected);
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid while parse reads it.
    const Pagination page = Pagination::fromJson(parse(json.toUtf8().constData()));
    // Members are compared one at a time first, so a failure names the one that differs; the == at
    // the end then checks the operator itself.
    QCOMPARE(page.currentPage(), expected.currentPage());
    QCOMPARE(page.totalPages(), expected.totalPages());
    QCOMPARE(page.total(), expected.total());
    QCOMPARE(page.hasNext(), expected.hasNext());
    QCOMPARE(page.hasPrevious(), expected.hasPrevious());
    QVERIFY(page == expected);
}

void TestModels::paginationRejects_data()
{
    QTest::addColumn<QString>("json");
    // A key that is not kept can still refuse the whole read.
    QTest::newRow("per_page as text, though not kept") << uR"({"per_page":"10"})"_s;
    QTest::newRow("from as fraction") << uR"({"from":1.5})"_s;
    QTest::newRow("to as flag") << uR"({"to":true})"_s;
    QTest::newRow("current_page as text") << uR"({"current_page":"2"})"_s;
    QTest::newRow("total as fraction") << uR"({"total":5.5})"_s;
    // Flags are not converted from numbers or texts: neither 1 nor "true" passes for true.
    QTest::newRow("has_next as number") << uR"({"has_next":1})"_s;
    QTest::newRow("has_prev as text") << uR"({"has_prev":"true"})"_s;
    // A wrong type in the preferred key is an error, not a reason to fall back to the valid total.
    QTest::newRow("total_records wrong even with total") << uR"({"total_records":"57","total":57})"_s;
    // 4294967296 is two to the power 32, which would wrap to 0 in a 32-bit int. It is refused,
    // whereas 2147483647 still fits and is clamped.
    QTest::newRow("page beyond int") << uR"({"current_page":4294967296})"_s;
}

void TestModels::paginationRejects()
{
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(core::JsonError, Pagination::fromJson(parse(json.toUtf8().constData())));
}

void TestModels::responseFromJson()
{
    // The second entry has no name, and the pagination gives no total_pages; both are filled with
    // defaults, an empty text and 1.
    const auto page = PaginationResponse<Item>::fromJson(
        parse(R"({"data":[{"id":1,"name":"a"},{"id":2}],"pagination":{"current_page":1,"total":2}})"), &Item::fromJson);
    QCOMPARE(page.data().size(), 2);
    QCOMPARE(page.data().at(0).name, u"a"_s);
    QCOMPARE(page.data().at(1).id, 2);
    QVERIFY(page.pagination() == Pagination(1, 1, 2, false, false));
    QVERIFY(
        page == PaginationResponse<Item>({ Item { 1, u"a"_s }, Item { 2, {} } }, Pagination(1, 1, 2, false, false)));
    // The same entries in another order make a different page.
    QVERIFY(
        !(page == PaginationResponse<Item>({ Item { 2, {} }, Item { 1, u"a"_s } }, Pagination(1, 1, 2, false, false))));

    const auto empty
        = PaginationResponse<Item>::fromJson(parse(R"({"data":[],"pagination":{"total":0}})"), &Item::fromJson);
    QVERIFY(empty.data().isEmpty());
    // A default-built Pagination equals one read from an object that only says total 0, so both
    // routes must keep the same defaults.
    QVERIFY(empty.pagination() == Pagination());
}

void TestModels::responseRejects_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("no pagination") << uR"({"data":[]})"_s;
    QTest::newRow("pagination null") << uR"({"data":[],"pagination":null})"_s;
    QTest::newRow("pagination a list") << uR"({"data":[],"pagination":[]})"_s;
    // An empty pagination object is valid by itself, so in this row and the next the refusal comes
    // from data.
    QTest::newRow("no data") << uR"({"pagination":{}})"_s;
    QTest::newRow("data an object") << uR"({"data":{},"pagination":{}})"_s;
    // The first entry is good, but the number after it refuses the whole list instead of being
    // dropped.
    QTest::newRow("data holds a number") << uR"({"data":[{"id":1},3],"pagination":{}})"_s;
    QTest::newRow("bad pagination member") << uR"({"data":[],"pagination":{"per_page":"x"}})"_s;
    // The error thrown by the record's own reader must reach the caller as core::JsonError.
    QTest::newRow("builder fails") << uR"({"data":[{"name":"no id"}],"pagination":{}})"_s;
}

void TestModels::responseRejects()
{
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(
        core::JsonError, PaginationResponse<Item>::fromJson(parse(json.toUtf8().constData()), &Item::fromJson));
}

void TestModels::shopSettingsFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");

    QTest::newRow("full")
        << uR"({"id":7,"variable_name":"vat_rate","user_interface_label":"VAT","variable_value":"7"})"_s << 7
        << u"vat_rate"_s << u"VAT"_s << u"7"_s;
    // A missing id reads as 0, and so does a null one in the next row.
    QTest::newRow("no id") << uR"({"variable_name":"x","variable_value":"1"})"_s << 0 << u"x"_s << QString() << u"1"_s;
    QTest::newRow("null id and texts") << uR"({"id":null,"variable_name":null,"variable_value":null})"_s << 0
                                       << QString() << QString() << QString();
    // The escaped quotes are decoded once by the JSON parser; what remains is kept as plain text
    // and not read as an object. The id 2.0 is accepted because it is whole.
    QTest::newRow("JSON text kept as text") << uR"({"id":2.0,"variable_value":"{\"a\": [1, 2]}"})"_s << 2 << QString()
                                            << QString() << uR"({"a": [1, 2]})"_s;
}

void TestModels::shopSettingsFromJson()
{
    QFETCH(QString, json);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QString, value);
    const ShopSettings s = ShopSettings::fromJson(parse(json.toUtf8().constData()));
    QCOMPARE(s.id(), id);
    QCOMPARE(s.variableName(), name);
    QCOMPARE(s.userInterfaceLabel(), label);
    QCOMPARE(s.variableValue(), value);
    // Never a null text: the value is always a text, empty when absent.
    QVERIFY(!s.variableValue().isNull() || value.isEmpty());
}

void TestModels::shopSettingsRejects_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("id as text") << uR"({"id":"7"})"_s;
    QTest::newRow("id as fraction") << uR"({"id":7.5})"_s;
    // The value is a text even when it looks like a number: "7" is read, 7 is refused.
    QTest::newRow("value as number") << uR"({"variable_value":7})"_s;
    QTest::newRow("value as flag") << uR"({"variable_value":true})"_s;
    QTest::newRow("name as object") << uR"({"variable_name":{}})"_s;
    QTest::newRow("label as list") << uR"({"user_interface_label":[]})"_s;
}

void TestModels::shopSettingsRejects()
{
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(core::JsonError, ShopSettings::fromJson(parse(json.toUtf8().constData())));
}

void TestModels::shopSettingsRoundTrip()
{
    const ShopSettings s(12, u"telegram_chat_id"_s, u"Chat"_s, u"-100123"_s);
    const QJsonObject json = s.toJson();
    // Exactly four keys are written, so adding one to toJson needs a change here.
    QCOMPARE(json.size(), 4);
    // toInt() returns 0 for anything but a number, so getting 12 also shows the id is not written
    // as text.
    QCOMPARE(json.value(u"id"_s).toInt(), 12);
    QCOMPARE(json.value(u"variable_name"_s).toString(), u"telegram_chat_id"_s);
    QCOMPARE(json.value(u"user_interface_label"_s).toString(), u"Chat"_s);
    QCOMPARE(json.value(u"variable_value"_s).toString(), u"-100123"_s);
    // Through text, as the device stores it.
    const QJsonObject back = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
    QVERIFY(ShopSettings::fromJson(back) == s);
    // A default record must survive too: its id and texts are written in a form fromJson accepts.
    QVERIFY(ShopSettings::fromJson(ShopSettings().toJson()) == ShopSettings());
}

void TestModels::shopSettingsEqualityAndHash()
{
    const ShopSettings a(1, u"vat"_s, u"VAT"_s, u"7"_s);
    QVERIFY(a == ShopSettings(1, u"vat"_s, u"VAT"_s, u"7"_s));
    // Each of these three differs from a in one member: label, id, then value.
    QVERIFY(!(a == ShopSettings(1, u"vat"_s, u"Tax"_s, u"7"_s)));
    QVERIFY(!(a == ShopSettings(2, u"vat"_s, u"VAT"_s, u"7"_s)));
    QVERIFY(!(a == ShopSettings(1, u"vat"_s, u"VAT"_s, u"8"_s)));
    // Equal settings must hash alike, or QSet would fail to recognise duplicates.
    QCOMPARE(qHash(a), qHash(ShopSettings(1, u"vat"_s, u"VAT"_s, u"7"_s)));
    // Pins the exact mix: the id's hash combined by XOR with each text's hash shifted right by
    // one. Another mix fails here even if it agrees with ==.
    const size_t expected = qHash(1) ^ (qHash(u"vat"_s) >> 1) ^ (qHash(u"VAT"_s) >> 1) ^ (qHash(u"7"_s) >> 1);
    QCOMPARE(qHash(a), expected);
    // The repeated a collapses into one entry and the copy with value 8 is the second, hence a
    // size of 2.
    const QSet<ShopSettings> set { a, a, a.copyWith(std::nullopt, std::nullopt, std::nullopt, u"8"_s) };
    QCOMPARE(set.size(), 2);
}

void TestModels::shopSettingsCopyWithAndText()
{
    const ShopSettings a(3, u"points_rate"_s, u"Points"_s, u"100"_s);
    // Arguments run id, name, label, value, and std::nullopt keeps the current member, so only the
    // value changes from 100 to 25.
    const ShopSettings b = a.copyWith(std::nullopt, std::nullopt, std::nullopt, u"25"_s);
    QCOMPARE(b.variableValue(), u"25"_s);
    QCOMPARE(b.id(), 3);
    QCOMPARE(b.variableName(), u"points_rate"_s);
    QCOMPARE(b.userInterfaceLabel(), u"Points"_s);
    // The source record keeps its value; copyWith returns a new one.
    QCOMPARE(a.variableValue(), u"100"_s);
    QVERIFY(a.copyWith() == a);
    QCOMPARE(a.copyWith(9, u"n"_s, u"l"_s, u"v"_s), ShopSettings(9, u"n"_s, u"l"_s, u"v"_s));
    // The whole text is compared, so the labels, their order and the punctuation are all fixed
    // here.
    QCOMPARE(a.toString(),
        u"ShopSettings(id: 3, variableName: points_rate, userInterfaceLabel: Points, variableValue: 100)"_s);
}

// A core application is enough here, as the records need no window system.
QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
