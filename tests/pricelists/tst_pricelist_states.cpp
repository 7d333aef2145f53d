// The decisions of the price list and note screens: the search over name and description, the
// record the form sends (a blank description left out of a create and null in an edit, the
// default flag kept), the form's length rules, the detail's price texts, and how the note
// dialogs read a typed sequence and refuse a blank text; and a reload the server fails keeps the
// lists shown before it.
#include "../api/api_test_support.h"
#include "../auth/auth_test_support.h"
#include "../support/scripted_http_server.h"
#include "config/local_mode_config.h"
#include "providers/notes/note_management_state.h"
#include "providers/pricelists/pricelist_detail_state.h"
#include "providers/pricelists/pricelist_form_state.h"
#include "providers/pricelists/pricelist_list_state.h"
#include "providers/pricelists/pricelist_provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds an active list that is not the default; tests that need the default flag set it
// themselves. The id is assigned afterwards because create() takes none.
Pricelist listOf(qint64 id, const QString &name, std::optional<QString> description = std::nullopt)
{
    Pricelist list = Pricelist::create(name, std::move(description), true, false);
    list.id = id;
    return list;
}

// Keeps the order of the lists, so comparing the ids checks the sequence as well as the
// membership.
QList<qint64> idsOf(const QList<Pricelist> &lists)
{
    QList<qint64> ids;
    for (const Pricelist &list : lists)
        ids << list.id;
    return ids;
}

// The product id is 100 above the price's own id, so a text built from the wrong one of the two
// shows up: price 6 must read as product 106.
ProductPrice priceOf(qint64 id, std::optional<QString> name, double price, std::optional<QString> barcode = {})
{
    ProductPrice p;
    p.id = id;
    p.productId = 100 + id;
    p.productName = std::move(name);
    p.price = price;
    p.barcode = std::move(barcode);
    return p;
}

} // namespace

// Drives the state objects directly, without windows. Only the reload test starts a scripted
// server; the others need nothing but a provider that has not loaded anything.
class TstPricelistStates final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchMatchesNameOrDescriptionIgnoringCase_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("shown");
        // An empty search is no filter: everything stays, in the given order.
        QTest::newRow("empty: all, in order") << QString() << QList<qint64> { 1, 2, 3 };
        // List 1 matches by its name and list 3 by "for the VIP club", both in another case than
        // typed.
        QTest::newRow("name in capitals") << u"vip"_s << QList<qint64> { 1, 3 };
        QTest::newRow("description") << u"ส่ง"_s << QList<qint64> { 2 };
        // The leading space counts as part of the search. List 3 has a space before VIP in its
        // description, while the name of list 1 starts with the word and drops out.
        QTest::newRow("not trimmed") << u" vip"_s << QList<qint64> { 3 };
        QTest::newRow("nothing") << u"zzz"_s << QList<qint64> {};
    }
    void searchMatchesNameOrDescriptionIgnoringCase()
    {
        QFETCH(QString, search);
        QFETCH(QList<qint64>, shown);
        // The first list has no description at all, so the filter must cope with an absent one.
        const QList<Pricelist> lists { listOf(1, u"VIP"_s), listOf(2, u"ราคาส่ง"_s, u"ลูกค้าขายส่ง"_s),
            listOf(3, u"Members"_s, u"for the VIP club"_s) };
        QCOMPARE(idsOf(PricelistListState::filter(lists, search)), shown);
    }

    void emptyTextTellsASearchFromNoLists()
    {
        PricelistProvider provider;
        PricelistListState state(provider);
        // Nothing has been loaded, so both texts belong to the same empty face and only the search
        // text decides between them.
        QCOMPARE(state.emptyText(), u"ยังไม่มีรายการราคา"_s);
        state.setSearchText(u"x"_s);
        QCOMPARE(state.emptyText(), u"ไม่พบรายการราคาที่ค้นหา"_s);
        QCOMPARE(state.face(), PricelistListState::Face::empty);
    }

    void aFailedReloadKeepsTheListsShown()
    {
        authtest::DeviceWorld device;
        testsupport::ScriptedHttpServer server;
        // The first answer holds two lists, which are what must survive the failure below.
        server.respondJson("GET", "/api/pricelists", 200,
            QJsonObject { { u"success"_s, true },
                { u"data"_s, QJsonArray { listOf(1, u"ราคาส่ง"_s).toJson(), listOf(2, u"ราคา VIP"_s).toJson() } } });
        // The stored address already ends in /api, the first part of the scripted path.
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"demo"_s);
        PricelistProvider provider;
        PricelistListState state(provider);
        authtest::run(state.setIncludeInactive(true)); // asks the server, not the cache
        QCOMPARE(state.face(), PricelistListState::Face::rows);
        QCOMPARE(idsOf(state.pricelists()), (QList<qint64> { 1, 2 }));

        // The same request is scripted anew, so the next load gets a 500.
        server.respondJson("GET", "/api/pricelists", 500, QJsonObject { { u"success"_s, false } });
        authtest::run(state.load());
        QCOMPARE(state.face(), PricelistListState::Face::failed);
        // Only the fixed beginning is compared, as the rest depends on the cause.
        QVERIFY2(state.error() && state.error()->startsWith(u"ไม่สามารถดึงรายการราคาได้: "_s),
            qPrintable(state.error().value_or(QString())));
        // The failure changes the face and sets the error but must not empty the lists.
        QCOMPARE(idsOf(state.pricelists()), (QList<qint64> { 1, 2 }));
    }

    void defaultListIsNotDeleted()
    {
        PricelistProvider provider;
        PricelistListState state(provider);
        Pricelist standard = listOf(1, u"ราคาหน้าร้าน"_s);
        standard.isDefault = true;
        // No server is started in this test: the refusal has to come from the state itself, by the
        // default flag of the list handed in.
        const PricelistListState::ChangeOutcome outcome = tasktest::run(state.deletePricelist(standard)).value.value();
        QCOMPARE(outcome.ending, PricelistListState::ChangeEnding::refused);
        QCOMPARE(outcome.message, u"ไม่สามารถลบรายการราคาค่าเริ่มต้นได้"_s);
    }

    void formSendsABlankDescriptionAsNone()
    {
        PricelistProvider provider;
        // Without a list the form creates; with one, as further down, it edits.
        const PricelistFormState creating(provider, std::nullopt);
        const QJsonObject created = creating.record(u"  ราคา VIP  "_s, u"   "_s, true).toCreateJson();
        QCOMPARE(created.value(u"name").toString(), u"ราคา VIP"_s);
        // In a create the key is missing altogether, whereas the edit below must send it with
        // null.
        QVERIFY(!created.contains(u"description"));
        // The fallback given to toBool is the opposite of the expected value, so a missing key
        // fails the check instead of passing as false.
        QCOMPARE(created.value(u"is_default").toBool(true), false);
        QCOMPARE(creating.record(u"ราคา VIP"_s, u" ลูกค้าประจำ "_s, true).toCreateJson().value(u"description"),
            QJsonValue(u"ลูกค้าประจำ"_s));

        Pricelist standard = listOf(4, u"ราคาหน้าร้าน"_s, u"เดิม"_s);
        standard.isDefault = true;
        const PricelistFormState editing(provider, standard);
        // The form hands over a name, a description and the active flag but no default flag, so
        // that one must be carried over from the list being edited.
        const QJsonObject updated = editing.record(u"ราคาหน้าร้าน"_s, QString(), false).toUpdateJson();
        QVERIFY(updated.contains(u"description"));
        QVERIFY(updated.value(u"description").isNull());
        QCOMPARE(updated.value(u"is_default").toBool(), true);
        QCOMPARE(updated.value(u"is_active").toBool(true), false);
    }

    void formLengthRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("descriptionError");
        const QString tooShort = u"ชื่อรายการราคาต้องมีความยาวอย่างน้อย 2 ตัวอักษร"_s;
        QTest::newRow("blank name") << u"   "_s << QString() << u"กรุณาระบุชื่อรายการราคา"_s << QString();
        // Three units as typed but one once trimmed: the minimum of 2 is measured on the trimmed
        // name.
        QTest::newRow("one unit between spaces") << u" ก "_s << QString() << tooShort << QString();
        QTest::newRow("two units") << u" กข "_s << QString() << QString() << QString();
        // Both texts are exactly at their upper limits, which still pass.
        QTest::newRow("100 units") << QString(100, u'ก') << QString(500, u'x') << QString() << QString();
        // One unit over each limit, and each field reports its own error.
        QTest::newRow("101 and 501 units")
            << QString(101, u'ก') << QString(501, u'x') << u"ชื่อรายการราคาต้องมีความยาวไม่เกิน 100 ตัวอักษร"_s
            << u"คำอธิบายต้องมีความยาวไม่เกิน 500 ตัวอักษร"_s;
    }
    void formLengthRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, nameError);
        QFETCH(QString, descriptionError);
        // No error is turned into an empty string, so an empty cell in the table stands for an
        // accepted text.
        QCOMPARE(PricelistFormState::nameError(name).value_or(QString()), nameError);
        QCOMPARE(PricelistFormState::descriptionError(description).value_or(QString()), descriptionError);
    }

    void detailShowsFivePricesAndCountsTheRest()
    {
        PricelistProvider provider;
        Pricelist list = listOf(2, u"ราคาส่ง"_s);
        // The prices are optional, so an empty list has to be put in before anything can be
        // appended.
        list.prices = QList<ProductPrice> {};
        for (qint64 id = 1; id <= 5; ++id)
            list.prices->append(priceOf(id, u"สินค้า"_s + QString::number(id), 10.0 * double(id)));
        {
            const PricelistDetailState five(provider, list);
            QCOMPARE(five.shownPrices().size(), 5);
            // At exactly five nothing is left over, so there must be no line about further prices.
            QVERIFY(!five.moreText());
            QCOMPARE(five.priceCountText().value_or(QString()), u"มีสินค้า 5 รายการในรายการราคานี้"_s);
        }
        // The sixth price has no product name, which makes the text fall back to the product id,
        // 100 + 6.
        list.prices->append(priceOf(6, std::nullopt, 1234.5));
        const PricelistDetailState six(provider, list);
        QCOMPARE(six.shownPrices().size(), 5);
        // Six prices less the five shown leave one.
        QCOMPARE(six.moreText().value_or(QString()), u"และอีก 1 รายการ..."_s);
        QCOMPARE(PricelistDetailState::productText(list.prices->last()), u"สินค้า ID: 106"_s);
        // 1234.5 is written with a thousands separator and filled up to two decimals.
        QCOMPARE(PricelistDetailState::priceText(list.prices->last()), u"฿1,234.50"_s);
        list.prices = QList<ProductPrice> {};
        // An empty list gives no sentence at all and not one that counts 0.
        QVERIFY(!PricelistDetailState(provider, list).priceCountText());
        // Day and month go without leading zeros, while hours and minutes keep two digits.
        QCOMPARE(PricelistDetailState::timeText(QDateTime(QDate(2025, 3, 5), QTime(9, 7))), u"5/3/2025 09:07"_s);
        QCOMPARE(PricelistListState::dayText(QDateTime(QDate(2025, 3, 5), QTime(9, 7))), u"5/3/2025"_s);
    }

    void noteSequenceAndBlankText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("fallback");
        QTest::addColumn<qint64>("read");
        QTest::newRow("a number") << u"7"_s << qint64(3) << qint64(7);
        QTest::newRow("no number: a new note's 0") << u"abc"_s << qint64(0) << qint64(0);
        // Only whole numbers are read: "1.5" is not cut to 1 but gives the fallback 3, the note's
        // own number.
        QTest::newRow("no number: an edit keeps its own") << u"1.5"_s << qint64(3) << qint64(3);
        QTest::newRow("empty") << QString() << qint64(3) << qint64(3);
    }
    void noteSequenceAndBlankText()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, fallback);
        QFETCH(qint64, read);
        QCOMPARE(NoteManagementState::sequenceOf(typed, fallback), read);
        // Tabs count as blank just as spaces do.
        QCOMPARE(NoteManagementState::refusal(u" \t "_s).value_or(QString()), u"กรุณาใส่ข้อความหมายเหตุ"_s);
        QVERIFY(!NoteManagementState::refusal(u" น้ำแข็งน้อย "_s));
        QCOMPARE(NoteManagementState::deleteQuestion(u"หวานน้อย"_s), u"ต้องการลบ \"หวานน้อย\" ใช่หรือไม่?"_s);
    }
};

// No widgets are created here, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TstPricelistStates)
#include "tst_pricelist_states.moc"
