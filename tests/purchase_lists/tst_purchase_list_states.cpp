// What the supplier list, the supplier form and the purchase order list decide, without a window
// or a server: the form's own checks and the body it sends, the search as applied, and the order
// filters as the list request carries them and as the filter bar and its badge read them.
#include "../common/await_task.h"
#include "providers/purchasing/purchase_order_list_state.h"
#include "providers/purchasing/purchase_order_provider.h"
#include "providers/purchasing/supplier_form_state.h"
#include "providers/purchasing/supplier_list_state.h"
#include "providers/purchasing/supplier_provider.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using Filters = PurchaseOrderListState::Filters;
using Tone = PurchaseOrderListState::Tone;

// The data tables below keep each cell as a meta type. These declarations let addColumn() and
// QFETCH handle the optional text and the two filter types.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Filters)
Q_DECLARE_METATYPE(PurchaseOrderFilters)

namespace {

// Sets only the id and the name; the other members keep the defaults of Supplier, which the tests
// then fill in where they need them.
Supplier supplierNamed(qint64 id, const QString &name)
{
    Supplier supplier;
    supplier.id = id;
    supplier.name = name;
    return supplier;
}

// Kept as an optional so that it compares directly with what the check returns: nullopt means the
// text passes, a value is the message to show.
const std::optional<QString> kLimitError = u"กรุณากรอกจำนวนเงินที่ถูกต้อง"_s;

} // namespace

// The rules are mostly tested as static functions that take plain values and return plain values.
// Where a state object is needed, it is built on fresh providers, and the tests stay with steps
// that end before a request would be needed.
class TstPurchaseListStates final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The limit may be left out, so empty and blank texts pass. Anything else must, once trimmed,
    // be a finite number of zero or more as a whole: "12" with blanks passes, while 12 followed by
    // a word does not.
    void creditLimitCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("empty passes") << QString() << std::optional<QString>();
        QTest::newRow("blanks pass") << u"   "_s << std::optional<QString>();
        QTest::newRow("zero") << u"0"_s << std::optional<QString>();
        QTest::newRow("decimals") << u"2500.50"_s << std::optional<QString>();
        QTest::newRow("trimmed") << u" 12 "_s << std::optional<QString>();
        QTest::newRow("negative") << u"-1"_s << kLimitError;
        QTest::newRow("words") << u"ห้าพัน"_s << kLimitError;
        QTest::newRow("trailing text") << u"12บาท"_s << kLimitError;
        // Qt's number parsing accepts "inf" and "nan", so a successful conversion is not enough. A
        // test for negative values would not stop them either, since comparing NaN with 0 is
        // false.
        QTest::newRow("infinite") << u"inf"_s << kLimitError;
        QTest::newRow("not a number") << u"nan"_s << kLimitError;
    }
    void creditLimitCheck()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, error);
        QCOMPARE(SupplierFormState::creditLimitError(typed), error);
    }

    void nameCheck()
    {
        // Tabs count as blanks too, so a name made of nothing else is treated as missing. A real
        // name with blanks around it passes here, and the trimming is left to body().
        QCOMPARE(SupplierFormState::nameError(u"  \t "_s), std::optional<QString>(u"กรุณากรอกชื่อซัพพลายเออร์"_s));
        QCOMPARE(SupplierFormState::nameError(u" ร้านส่ง "_s), std::nullopt);
    }

    // The texts a form starts from: a new supplier's limit "0.0", an existing one's with one decimal
    // at least, absent texts empty.
    void initialTexts()
    {
        // Having no supplier means a new one.
        const SupplierFormState::Fields fresh = SupplierFormState::initialFields(std::nullopt);
        QCOMPARE(fresh.creditLimit, u"0.0"_s);
        QVERIFY(fresh.name.isEmpty() && fresh.email.isEmpty());
        Supplier known = supplierNamed(4, u"สยามพาณิชย์"_s);
        known.creditLimit = 1500;
        known.taxId = u"0105551234567"_s;
        const SupplierFormState::Fields edited = SupplierFormState::initialFields(known);
        QCOMPARE(edited.name, u"สยามพาณิชย์"_s);
        QCOMPARE(edited.taxId, u"0105551234567"_s);
        QVERIFY(edited.phone.isEmpty());
        // A whole number gets one decimal, so 1500 becomes "1500.0", while 2500.5 stays as it is,
        // with no second decimal added.
        QCOMPARE(edited.creditLimit, u"1500.0"_s);
        known.creditLimit = 2500.5;
        QCOMPARE(SupplierFormState::initialFields(known).creditLimit, u"2500.5"_s);
    }

    // The body: a limit left at "0.0" goes as the real 0, a cleared one as null; texts trimmed, blanks
    // as null; the switch as "is_active".
    void bodySent()
    {
        SupplierFormState::Fields fields = SupplierFormState::initialFields(std::nullopt);
        fields.name = u"  ร้านส่งของ  "_s;
        fields.email = u"   "_s;
        fields.phone = u" 081-234-5678 "_s;
        QJsonObject body = SupplierFormState::body(fields, true);
        // The nine keys are the name, the phone, the five listed below, the limit and the switch.
        // Fields left blank are still sent, as null, so the size does not shrink with them.
        QCOMPARE(body.size(), 9);
        QCOMPARE(body.value(u"name"_s).toString(), u"ร้านส่งของ"_s);
        QCOMPARE(body.value(u"phone"_s).toString(), u"081-234-5678"_s);
        // A missing key reads as undefined in Qt, and isNull() is false for that. This check
        // therefore also proves that each key is present in the body.
        for (const QString &key : { u"contact_person"_s, u"email"_s, u"address"_s, u"tax_id"_s, u"payment_terms"_s })
            QVERIFY2(body.value(key).isNull(), qPrintable(key));
        QVERIFY(body.value(u"credit_limit"_s).isDouble());
        QCOMPARE(body.value(u"credit_limit"_s).toDouble(), 0.0);
        QCOMPARE(body.value(u"is_active"_s), QJsonValue(true));

        // A limit cleared by the user differs from one left at "0.0": the first is sent as null,
        // the second as the number 0.
        fields.creditLimit = QString();
        body = SupplierFormState::body(fields, false);
        QVERIFY(body.value(u"credit_limit"_s).isNull());
        QCOMPARE(body.value(u"is_active"_s), QJsonValue(false));
        fields.creditLimit = u" 2500.50 "_s;
        QCOMPARE(SupplierFormState::body(fields, false).value(u"credit_limit"_s).toDouble(), 2500.5);
    }

    // A save the own checks stop sends nothing and does not start saving.
    void refusedChecksSendNothing()
    {
        // The name is valid here, so the limit alone is what stops the save.
        SupplierProvider suppliers;
        SupplierFormState form(suppliers, std::nullopt);
        SupplierFormState::Fields fields = SupplierFormState::initialFields(std::nullopt);
        fields.name = u"ร้าน"_s;
        fields.creditLimit = u"-5"_s;
        const auto ended = awaittest::finish(form.save(fields));
        // The task must have finished with a value before its ending is read.
        QVERIFY(ended.done && ended.value);
        QCOMPARE(ended.value->ending, SupplierFormState::SaveEnding::invalid);
        QVERIFY(!form.isSaving());
    }

    // The search is applied trimmed, back on page 1; blanks are no search and give no hint.
    void searchApplied()
    {
        SupplierProvider suppliers;
        SupplierListState list(suppliers);
        // Starts away from page 1, as the return to it could not be seen otherwise. The same trick
        // serves the order filters further down.
        list.list().setPage(3);
        list.applySearch(u"  สยาม "_s);
        QCOMPARE(list.list().search(), u"สยาม"_s);
        QCOMPARE(list.list().request().searchOrNone(), std::optional<QString>(u"สยาม"_s));
        QCOMPARE(list.list().page(), 1);
        QVERIFY(list.showsSearchHint());
        // Blanks are trimmed to nothing, so the request carries no search at all and the list is
        // not treated as searched.
        list.applySearch(u"   "_s);
        QCOMPARE(list.list().request().searchOrNone(), std::nullopt);
        QVERIFY(!list.showsSearchHint());
        // The badge is the first letter in upper case, with "?" standing in for an empty name.
        QCOMPARE(SupplierListState::badgeText(QString()), u"?"_s);
        QCOMPARE(SupplierListState::badgeText(u"abc"_s), u"A"_s);
        QCOMPARE(SupplierListState::deleteQuestion(u"ร้าน ก"_s), u"คุณต้องการลบซัพพลายเออร์ \"ร้าน ก\" หรือไม่?"_s);
    }

    // For each set of filters, the columns give what the request carries, the badge's count,
    // whether the bar is shown, and the bar's text. Status and supplier count one each, and the
    // two dates count one together, only when both are set. The bar is shown as soon as anything
    // is set.
    void filtersAsQuery_data()
    {
        QTest::addColumn<Filters>("filters");
        QTest::addColumn<PurchaseOrderFilters>("query");
        QTest::addColumn<int>("badge");
        QTest::addColumn<bool>("barShown");
        QTest::addColumn<QString>("barText");
        // The text is built even when the bar stays hidden, so with no filters only its prefix is
        // left.
        QTest::newRow("none") << Filters {} << PurchaseOrderFilters {} << 0 << false << u"กรองตาม: "_s;
        QTest::newRow("status") << Filters { u"confirmed"_s, {}, {}, {} }
                                << PurchaseOrderFilters { u"confirmed"_s, {}, {}, {} } << 1 << true
                                << u"กรองตาม: สถานะ \"ยืนยันแล้ว\""_s;
        // A single date filters on the server but counts nothing and names nothing.
        QTest::newRow("start only") << Filters { {}, {}, QDate(2026, 3, 9), {} }
                                    << PurchaseOrderFilters { {}, {}, u"2026-03-09"_s, {} } << 0 << true
                                    << u"กรองตาม: "_s;
        // Supplier and complete range make 2. The dates go to the server as year-month-day, while
        // the bar writes them day/month/year. The name comes from looking up id 2 among the
        // suppliers offered in the test below.
        QTest::newRow("supplier and range")
            << Filters { {}, 2, QDate(2026, 1, 5), QDate(2026, 2, 28) }
            << PurchaseOrderFilters { {}, 2, u"2026-01-05"_s, u"2026-02-28"_s } << 2 << true
            << u"กรองตาม: ซัพพลายเออร์ \"ค้าส่งเจริญ\" • วันที่ 05/01/2026-28/02/2026"_s;
        // Id 99 is not among the offered suppliers. The filter is still sent and counted, and only
        // its name in the bar falls back to the text for an unknown one.
        QTest::newRow("unknown supplier")
            << Filters { u"draft"_s, 99, {}, {} } << PurchaseOrderFilters { u"draft"_s, 99, {}, {} } << 2 << true
            << u"กรองตาม: สถานะ \"ร่าง\" • ซัพพลายเออร์ \"ไม่ทราบ\""_s;
        // The status goes into the query exactly as given and counts as a filter, but the bar
        // finds a status name only for the lower-case spelling.
        QTest::newRow("status in capitals")
            << Filters { u"DRAFT"_s, {}, {}, {} } << PurchaseOrderFilters { u"DRAFT"_s, {}, {}, {} } << 1 << true
            << u"กรองตาม: สถานะ \"\""_s;
    }
    void filtersAsQuery()
    {
        QFETCH(Filters, filters);
        QFETCH(PurchaseOrderFilters, query);
        QFETCH(int, badge);
        QFETCH(bool, barShown);
        QFETCH(QString, barText);
        // The members are compared one at a time, so a failure names the one that differs.
        const PurchaseOrderFilters sent = PurchaseOrderListState::queryOf(filters);
        QCOMPARE(sent.status, query.status);
        QCOMPARE(sent.supplierId, query.supplierId);
        QCOMPARE(sent.startDate, query.startDate);
        QCOMPARE(sent.endDate, query.endDate);
        QCOMPARE(filters.activeCount(), badge);
        QCOMPARE(filters.any(), barShown);
        const QList<Supplier> offered { supplierNamed(1, u"สยามพาณิชย์"_s), supplierNamed(2, u"ค้าส่งเจริญ"_s) };
        QCOMPARE(PurchaseOrderListState::filterBarText(filters, offered), barText);
    }

    // New filters take the list back to page 1.
    void filtersGoBackToTheFirstPage()
    {
        PurchaseOrderProvider orders;
        SupplierProvider suppliers;
        PurchaseOrderListState state(orders, suppliers);
        state.list().setPage(3);
        state.setFilters(Filters { u"received"_s, {}, {}, {} });
        QCOMPARE(state.list().page(), 1);
        QCOMPARE(state.filters().status, std::optional<QString>(u"received"_s));
    }

    // Upper and lower case make no difference to the text and the tone. A status outside the known
    // four is shown as written with the neutral tone, and a draft alone can be cancelled. The tone
    // travels as an int because its enum is not declared as a meta type above.
    void statusLooks_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        QTest::addColumn<bool>("cancellable");
        QTest::newRow("draft") << u"draft"_s << u"ร่าง"_s << int(Tone::draft) << true;
        QTest::newRow("draft in capitals") << u"Draft"_s << u"ร่าง"_s << int(Tone::draft) << true;
        QTest::newRow("confirmed") << u"CONFIRMED"_s << u"ยืนยันแล้ว"_s << int(Tone::confirmed) << false;
        QTest::newRow("received") << u"received"_s << u"รับสินค้าแล้ว"_s << int(Tone::received) << false;
        QTest::newRow("cancelled") << u"cancelled"_s << u"ยกเลิก"_s << int(Tone::cancelled) << false;
        QTest::newRow("unknown shown as written") << u"on_hold"_s << u"on_hold"_s << int(Tone::other) << false;
    }
    void statusLooks()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(int, tone);
        QFETCH(bool, cancellable);
        QCOMPARE(PurchaseOrderListState::statusText(status), text);
        QCOMPARE(int(PurchaseOrderListState::statusTone(status)), tone);
        PurchaseOrder order;
        order.status = status;
        QCOMPARE(PurchaseOrderListState::canCancel(order), cancellable);
    }

    // The dialog's pickers: a start after the end clears the end; the ranges follow the other date.
    void datePicking()
    {
        // A fixed day keeps the expected ranges independent of the clock. With no dates picked,
        // the start picker opens on that day and runs from the start of 2020 to 365 days later,
        // here 15 June 2027.
        const QDate today(2026, 6, 15);
        Filters filters;
        PurchaseOrderListState::PickRange start = PurchaseOrderListState::startPickRange(filters, today);
        QCOMPARE(start.initial, today);
        QCOMPARE(start.first, QDate(2020, 1, 1));
        QCOMPARE(start.last, today.addDays(365));
        // An end already picked becomes the last day the start picker offers. The end picker opens
        // on that same day, and with no start yet its range still begins in 2020.
        filters.pickEnd(QDate(2026, 5, 31));
        start = PurchaseOrderListState::startPickRange(filters, today);
        QCOMPARE(start.last, QDate(2026, 5, 31));
        PurchaseOrderListState::PickRange end = PurchaseOrderListState::endPickRange(filters, today);
        QCOMPARE(end.initial, QDate(2026, 5, 31));
        QCOMPARE(end.first, QDate(2020, 1, 1));
        // 1 May lies before the end of 31 May, so the end stays, and the end picker now begins at
        // the new start.
        filters.pickStart(QDate(2026, 5, 1));
        QCOMPARE(filters.endDate, std::optional<QDate>(QDate(2026, 5, 31)));
        end = PurchaseOrderListState::endPickRange(filters, today);
        QCOMPARE(end.first, QDate(2026, 5, 1));
        QCOMPARE(end.last, today.addDays(365));
        // 1 June lies after 31 May, so the end is dropped. With no end left, the end picker opens
        // on the start, 1 June, and not on today, 15 June.
        filters.pickStart(QDate(2026, 6, 1));
        QCOMPARE(filters.endDate, std::nullopt);
        QCOMPARE(PurchaseOrderListState::endPickRange(filters, today).initial, QDate(2026, 6, 1));
        QCOMPARE(PurchaseOrderListState::cancelQuestion(u"PO-0007"_s), u"คุณต้องการยกเลิกใบสั่งซื้อ PO-0007 ใช่หรือไม่?"_s);
    }
};

QTEST_MAIN(TstPurchaseListStates)
#include "tst_purchase_list_states.moc"
