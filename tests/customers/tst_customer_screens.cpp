// The customer pages and the counter's customer choice in the program's own tree of holders
// against the stand-in shop: the choice's newest customers, its search and paging, what a choice
// does to the cart; a manager adding, editing and giving points through the pages as the server
// records them; a cashier refused points and credit limits; the form's server refusals and the
// detail's one snack bar per failure.
#include "../common/named_widget.h"
#include "config/local_mode_config.h"
#include "core/clock.h"
#include "customer_world.h"
#include "providers/customers/customer_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/customer_selection.h"
#include "providers/settings/settings_provider.h"
#include "screens/customers/customer_detail_screen.h"
#include "screens/customers/customer_form_screen.h"
#include "screens/customers/customer_list_model.h"
#include "screens/customers/customer_list_screen.h"
#include "screens/customers/customer_packages_tab.h"
#include "screens/customers/manual_points_dialog.h"
#include "scripted_http_server.h"
#include "services/customers/customer_service.h"
#include "widgets/customer_selection_dialog.h"
#include "widgets/customer_selection_dropdown_new.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/form_field.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// The customer pages' private steps the tests drive or read directly.
template <> struct testseam::Access<CustomerFormScreen>
{
    // Tells the add page from the edit page. Both are the same class, so finding the page by its
    // type does not show which one opened.
    static bool _isEditing(const CustomerFormScreen &form) { return form._isEditing(); }
};
template <> struct testseam::Access<CustomerPackagesTab>
{
    // Hands the coroutine's task back to the caller, who can then wait for its end. This allows a
    // package id that no row in the list has.
    static QCoro::Task<void> _showPackageDetailDialog(CustomerPackagesTab &tab, qint64 packageId)
    {
        return tab._showPackageDetailDialog(packageId);
    }
};
template <> struct testseam::Access<CustomerDetailScreen>
{
    // The method is static, so its formatting can be tested without building a page.
    static QString _formatDateFromString(const QString &text)
    {
        return CustomerDetailScreen::_formatDateFromString(text);
    }
};
using FormSeam = testseam::Access<CustomerFormScreen>;
using PackagesSeam = testseam::Access<CustomerPackagesTab>;
using DetailSeam = testseam::Access<CustomerDetailScreen>;

using namespace Qt::StringLiterals;

namespace {

QVariant cell(standin::StandinServer &shop, const QString &sql)
{
    QSqlQuery query(shop.database());
    if (!query.exec(sql) || !query.next())
        return QVariant(u"<none>"_s);
    return query.value(0);
}

// `count` customers named "<prefix> N", created one minute apart after the demo customers (the
// last is the newest).
void seedCustomers(standin::StandinServer &shop, const QString &prefix, int count)
{
    QSqlQuery query(shop.database());
    for (int i = 1; i <= count; ++i) {
        // A whole day ahead puts these customers after any created today, and one more minute for
        // each gives them a clear order among themselves. Customer 15 of 15 is therefore the
        // newest.
        const QString at = QDateTime::currentDateTimeUtc().addDays(1).addSecs(60 * i).toString(Qt::ISODateWithMs);
        query.prepare(u"INSERT INTO customers (name, phone, created_at, updated_at) VALUES (?, ?, ?, ?)"_s);
        query.addBindValue(QString(prefix + u' ' + QString::number(i)));
        // Adding the number to 10000000 keeps the length fixed: customer 7 gets 0910000007, ten
        // digits like a real phone number. The numbers repeat if the function is called twice on
        // one shop.
        query.addBindValue(QString(u"09"_s + QString::number(10000000 + i)));
        query.addBindValue(at);
        query.addBindValue(at);
        // A failed QVERIFY leaves only this function. The calling test is marked as failed but
        // goes on running.
        QVERIFY(query.exec());
    }
}

// Types text one character at a time, as a keyboard would (QTest's key clicks know only ASCII).
void typeInto(QLineEdit *field, const QString &text)
{
    // Each insert is a text change of its own, so a field that waits for a pause in typing sees
    // several changes, as it would from a person.
    for (const QChar c : text)
        field->insert(QString(c));
}

// Waits up to 20 seconds for the host to show a visible page of type T. If the current page is of
// another type at the end, the result is null, so callers check it before use.
template <class T> T *waitForPage(screentest::ScreenHost &host)
{
    T *page = nullptr;
    // The page is looked up afresh on each try, because navigation may replace it while this
    // waits.
    QTest::qWaitFor([&] { return (page = qobject_cast<T *>(host.page())) && page->isVisible(); }, 20000);
    return page;
}

} // namespace

// Each test starts its own shop, signs in as a cashier or manager where the roles matter, and puts
// a page into the host. It then works the widgets as a user would, waits for the requests to
// finish, and compares the screen, the providers and the shop's database. The helpers above the
// slots hide the waiting.
class TestCustomerScreens final : public QObject
{
    Q_OBJECT

private:
    // Owns the shop, the scope of providers and the host for one test. References taken from it,
    // such as the cart or a provider, are valid only until cleanup().
    std::unique_ptr<customertest::CustomerWorld> m_world;

    // Fetched from the scope the pages are built with, so a test sees the same cart that a choice
    // in the dialog changes.
    CartProvider &cart() const { return m_world->scope->get<CartProvider>(); }
    QString snackText() const { return m_world->snackText(); }

    // As in the other helpers, a failure here returns from the helper only. The test is marked
    // failed, yet its next lines still run.
    void signIn(const QString &user, const QString &password) { QVERIFY(m_world->signIn(user, password)); }

    // The counter's control on a page, tapped: the dialog it opens, once its first load is over.
    CustomerSelectionDialog *openChoice()
    {
        auto *page = new QWidget;
        // The dropdown is a child of the page, and the dialog is later looked up below that page
        // too.
        auto *dropdown = new CustomerSelectionDropdownNew(*m_world->scope, page);
        dropdown->resize(300, 40);
        m_world->host->show(page, u"/pos"_s);
        // The click lands near the left end, at half the height of the 40 pixel control, well away
        // from its right side.
        QTest::mouseClick(dropdown, Qt::LeftButton, {}, QPoint(20, 20));
        CustomerSelectionDialog *dialog = nullptr;
        QTest::qWaitFor(
            [&] {
                // Not loading is also true before the first request has begun, so the count of
                // fetches must be above zero as well. Only both together mean that the first load
                // is over.
                dialog = page->findChild<CustomerSelectionDialog *>();
                return dialog && dialog->isVisible() && !dialog->selection().isLoading()
                    && dialog->selection().fetchCount() > 0;
            },
            20000);
        return dialog;
    }

    CustomerListScreen *openList()
    {
        m_world->host->show(new CustomerListScreen(*m_world->scope), u"/customers"_s);
        CustomerListScreen *list = waitForPage<CustomerListScreen>(*m_world->host);
        // When it fails, QTRY_VERIFY executes a plain return, which does not compile in a function
        // that returns a pointer. The lambda gives the macro a void function to return from.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(list && list->loadCount() > 0 && !list->isLoading(), 20000); }();
        return list;
    }

    static QListView *listView(CustomerListScreen *list)
    {
        return testseam::named<QListView>(list, u"customerListView"_s);
    }

    static QRect cardRect(QListView *view, int row)
    {
        // The card leaves the last 8 pixels of its row free as a gap. The delegate places its edit
        // button relative to the card, so the test must pass this rectangle and not the whole row.
        return view->visualRect(view->model()->index(row, 0)).adjusted(0, 0, 0, -8);
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        // Runs before each test, so customers seeded or points given in one test are never seen by
        // the next.
        m_world = std::make_unique<customertest::CustomerWorld>();
        QVERIFY2(m_world->start(), qPrintable(m_world->shop->errorString()));
    }
    // Qt Test calls this after a failed test too, so the shop is taken down before the next one
    // starts.
    void cleanup() { m_world.reset(); }

    void choiceOpensOnTheNewestAndSearchesOncePerPause()
    {
        // Fifteen is more than the ten the choice shows at first, so the cut can be seen, and few
        // enough to come back in one page of a search.
        seedCustomers(*m_world->shop, u"สมาชิก"_s, 15);
        signIn(u"cashier"_s, u"cashier1234"_s);
        CustomerSelectionDialog *dialog = openChoice();
        QVERIFY(dialog);
        auto *search = testseam::named<QLineEdit>(dialog, u"customerSelectionSearch"_s);
        auto *list = testseam::named<QListWidget>(dialog, u"customerSelectionList"_s);
        QVERIFY(search && list);
        CustomerSelection &selection = dialog->selection();
        QCOMPARE(selection.customers().size(), 10);
        QCOMPARE(selection.customers().constFirst().name, u"สมาชิก 15"_s);
        QCOMPARE(list->count(), 10); // no progress row: the newest are never paged
        QVERIFY(list->item(0)->text().contains(u"แต้มสะสม: 0.0"_s));
        // A further page would be asked for as the scroll happens; none is.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        // Checked with no event loop run in between: a fetch begun by the scroll would already be
        // counted here.
        QCOMPARE(selection.fetchCount(), 1);
        QVERIFY(!selection.isLoading());

        // Three letters typed quickly fetch once, with the whole text.
        typeInto(search, u"สมา"_s);
        // Only the last letter's pause searches; the first two pauses ended before it, without a fetch.
        QTRY_VERIFY_WITH_TIMEOUT(selection.fetchCount() == 2 && !selection.isLoading(), 20000);
        QCOMPARE(selection.fetchCount(), 2);
        QCOMPARE(selection.searchText(), u"สมา"_s);
        // The limit of ten belongs to the opening list only. A search shows all it found, here all
        // fifteen.
        QCOMPARE(selection.customers().size(), 15);
        // Clearing shows the newest again at once.
        search->clear();
        // No waiting here on purpose. Clearing skips the typing pause, so the third fetch must
        // have begun by the time clear() returns; only its answer is waited for.
        QCOMPARE(selection.fetchCount(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(selection.customers().size(), 10, 20000);
    }

    void choiceSearchPagesOnScrolling()
    {
        // Twenty-five matches fill one search page of 20 and leave 5 for a second.
        seedCustomers(*m_world->shop, u"ลูกค้าประจำ"_s, 25);
        signIn(u"cashier"_s, u"cashier1234"_s);
        CustomerSelectionDialog *dialog = openChoice();
        QVERIFY(dialog);
        auto *search = testseam::named<QLineEdit>(dialog, u"customerSelectionSearch"_s);
        auto *list = testseam::named<QListWidget>(dialog, u"customerSelectionList"_s);
        QVERIFY(search && list);
        CustomerSelection &selection = dialog->selection();
        // Setting the text in one go is a single change, so one pause and one search follow. The
        // expected count of 2 includes the load made when the dialog opened.
        search->setText(u"ประจำ"_s);
        QTRY_VERIFY_WITH_TIMEOUT(selection.fetchCount() == 2 && !selection.isLoading(), 20000);
        QCOMPARE(selection.customers().size(), 20);
        QVERIFY(selection.hasMorePages());
        QCOMPARE(list->count(), 21); // the progress row at the end
        QScrollBar *bar = list->verticalScrollBar();
        // The bar has no range until the list has been laid out. With a maximum of 0, the next
        // line would not move it and no further page would be asked for.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // The second page is added to the first, 20 + 5, and does not replace it. With no page
        // left, the progress row goes away and the list has exactly as many rows as customers.
        QTRY_VERIFY_WITH_TIMEOUT(selection.customers().size() == 25 && !selection.isLoading(), 20000);
        QCOMPARE(selection.currentPage(), 2);
        QVERIFY(!selection.hasMorePages());
        QCOMPARE(list->count(), 25);
    }

    void choosingSetsTheCustomerAndItsPriceList()
    {
        signIn(u"cashier"_s, u"cashier1234"_s);
        // Starts from another price list, so that finding 2 later proves the choice replaced it
        // and did not merely fill an empty place.
        cart().setSelectedPricelist(3, u"ราคาเดิม"_s);
        CustomerSelectionDialog *dialog = openChoice();
        QVERIFY(dialog);
        auto *list = testseam::named<QListWidget>(dialog, u"customerSelectionList"_s);
        QVERIFY(list);
        const QList<Customer> shown = dialog->selection().customers();
        // The position among the customers is also the row in the list, as no other rows stand
        // before them. If the phone is not found the index equals the size, which the check below
        // catches before the row is used.
        const int wholesale = int(std::find_if(shown.cbegin(), shown.cend(), [](const Customer &c) {
            return c.phone == u"0822222222";
        }) - shown.cbegin());
        QVERIFY(wholesale < shown.size());
        const QRect row = list->visualItemRect(list->item(wholesale));
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        // The choice runs on after the click. The cart is read only once the dialog has closed.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 20000);
        QCOMPARE(cart().selectedCustomer()->phone, u"0822222222"_s);
        QCOMPARE(cart().selectedPricelistId(), std::optional<qint64>(2));
        QCOMPARE(cart().selectedPricelistName(), std::optional<QString>(u"ราคาส่ง"_s));
        QTRY_COMPARE(snackText(), u"ลูกค้า: ร้านส่งดี (0822222222)"_s);

        // The control shows the customer; its close button clears it and keeps the price list.
        auto *dropdown = m_world->host->page()->findChild<CustomerSelectionDropdownNew *>();
        auto *name = testseam::named<QLabel>(dropdown, u"customerDropdownName"_s);
        auto *clear = testseam::named<QToolButton>(dropdown, u"customerDropdownClear"_s);
        QVERIFY(name && clear);
        QTRY_VERIFY(name->text().startsWith(u"ร้าน"_s));
        QVERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        // The cart is empty as soon as the click returns, while the label follows a little later,
        // so only the label is waited for.
        QVERIFY(!cart().selectedCustomer());
        QCOMPARE(cart().selectedPricelistId(), std::optional<qint64>(2));
        QTRY_COMPARE(name->text(), u"เลือกลูกค้า"_s);

        // A customer without a name shows the phone; one without a price list clears it.
        Customer nameless;
        nameless.id = 50;
        nameless.phone = u"0800000050"_s;
        // A second selection on the same cart, without any dialog. The control on the page still
        // follows, because it shows the cart's customer and not the dialog's.
        CustomerSelection selection(cart(), m_world->scope->get<ProductProvider>());
        QVERIFY(tasktest::run(selection.choose(nameless)).done);
        // Price list 2 was still set from the customer before. A customer without one has to
        // remove both the id and the name, or the old prices would stay in force.
        QVERIFY(!cart().selectedPricelistId());
        QVERIFY(!cart().selectedPricelistName());
        QTRY_COMPARE(name->text(), u"0800000050"_s);
        // A price list without its name is the special price.
        Customer special = nameless;
        // Only the id is known here, so the cart must supply a name of its own to show.
        special.pricelistId = 2;
        QVERIFY(tasktest::run(selection.choose(special)).done);
        QCOMPARE(cart().selectedPricelistName(), std::optional<QString>(u"ราคาพิเศษ"_s));
    }

    void aManagerAddsEditsAndGivesPoints()
    {
        signIn(u"manager"_s, u"manager1234"_s);
        CustomerListScreen *list = openList();
        QCOMPARE(list->customers().size(), 3);
        // The same list page comes back after a save, so its load count is the only sign that it
        // was read anew. The value is noted before each save to compare with.
        int loads = list->loadCount();

        // Add.
        QPushButton *add = testseam::named<QPushButton>(list, u"customerAddButton"_s);
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        auto *form = waitForPage<CustomerFormScreen>(*m_world->host);
        QVERIFY(form && !FormSeam::_isEditing(*form));
        // Captures the form pointer by reference. When the pointer is later set to the edit page,
        // the same lambda looks up that page's fields.
        const auto field = [&form](const QString &name) { return testseam::named<FormField>(form, name); };
        QVERIFY(field(u"customerNameField"_s) && field(u"customerPhoneField"_s) && field(u"customerEmailField"_s)
            && field(u"customerMaxDebtField"_s) && field(u"customerPaymentTermField"_s));
        // The Thai name goes through typeInto(), while the ASCII fields can use the key clicks of
        // Qt Test.
        typeInto(field(u"customerNameField"_s)->lineEdit(), u"วิภา รักดี"_s);
        QTest::keyClicks(field(u"customerPhoneField"_s)->lineEdit(), u"0855555555"_s);
        QTest::keyClicks(field(u"customerEmailField"_s)->lineEdit(), u"wipa@shop.co.th"_s);
        QTest::keyClicks(field(u"customerMaxDebtField"_s)->lineEdit(), u"1500.50"_s);
        QTest::keyClicks(field(u"customerPaymentTermField"_s)->lineEdit(), u"30"_s);
        // The birth date through its calendar's OK button.
        QLineEdit *birthDate = testseam::named<QLineEdit>(form, u"customerBirthDateEdit"_s);
        QVERIFY(birthDate);
        QTest::mouseClick(birthDate, Qt::LeftButton);
        CalendarDialog *calendar = nullptr;
        // The picker is looked up again on each try, since the click may not have created or shown
        // it yet.
        QTRY_VERIFY(
            (calendar = form->findChild<CalendarDialog *>(u"customerBirthDatePicker"_s)) && calendar->isVisible());
        // Selecting a day alone changes nothing in the form. The date is taken over when OK is
        // pressed.
        calendar->calendar()->setSelectedDate(QDate(1990, 5, 17));
        QTest::mouseClick(calendar->okButton(), Qt::LeftButton);
        QTRY_COMPARE(form->selectedBirthDate(), std::optional<QDate>(QDate(1990, 5, 17)));
        QVERIFY(!birthDate->text().isEmpty());
        QPushButton *save = testseam::named<QPushButton>(form, u"customerFormSave"_s);
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        // All three conditions are needed: the list page is back, a load has begun since the save,
        // and it has ended. Without the count, the old customers could be read before the reload
        // starts.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_world->host->page() == list && list->loadCount() > loads && !list->isLoading(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), u"เพิ่มลูกค้าใหม่สำเร็จ"_s, 10000);
        QCOMPARE(list->customers().size(), 4);
        const Customer added = list->customers().constFirst(); // the newest comes first
        QCOMPARE(added.name, u"วิภา รักดี"_s);
        // The tail shared by the database checks below, all on the row of the customer just added.
        const QString where = u" FROM customers WHERE id = "_s + QString::number(added.id);
        QCOMPARE(cell(*m_world->shop, u"SELECT max_debt"_s + where).toDouble(), 1500.5);
        QCOMPARE(cell(*m_world->shop, u"SELECT default_payment_term"_s + where).toLongLong(), 30);
        QVERIFY(cell(*m_world->shop, u"SELECT birth_date"_s + where).toString().startsWith(u"1990-05-17"_s));

        // Edit: the emptied e-mail is cleared on the server.
        loads = list->loadCount();
        QListView *view = listView(list);
        QVERIFY(view);
        // The edit button is painted by the delegate and is no widget, so the test clicks the
        // place where the delegate says it is. Row 0 is the customer just added.
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {}, CustomerCardDelegate::editButtonRect(cardRect(view, 0)).center());
        form = waitForPage<CustomerFormScreen>(*m_world->host);
        QVERIFY(form && FormSeam::_isEditing(*form));
        QVERIFY(field(u"customerMaxDebtField"_s) && field(u"customerEmailField"_s));
        // The value has been through the server as a number, so the typed "1500.50" comes back
        // without its last zero.
        QCOMPARE(field(u"customerMaxDebtField"_s)->value(), u"1500.5"_s);
        field(u"customerEmailField"_s)->lineEdit()->clear();
        save = testseam::named<QPushButton>(form, u"customerFormSave"_s);
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_world->host->page() == list && list->loadCount() > loads && !list->isLoading(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), u"แก้ไขข้อมูลลูกค้าสำเร็จ"_s, 10000);
        QVERIFY(cell(*m_world->shop, u"SELECT email"_s + where).isNull());
        QCOMPARE(cell(*m_world->shop, u"SELECT name"_s + where).toString(), u"วิภา รักดี"_s);

        // Detail and points by hand.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cardRect(view, 0).center());
        auto *detail = waitForPage<CustomerDetailScreen>(*m_world->host);
        QVERIFY(detail);
        CustomerProvider &provider = m_world->scope->get<CustomerProvider>();
        // The paging data is set only when an answer has come in. Not loading would also be true
        // before the request starts, and the empty history below would then prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(provider.pointsPagination() && !provider.isLoadingPoints(), 20000);
        QVERIFY(provider.pointsHistory().isEmpty());
        QPushButton *adjust = testseam::named<QPushButton>(detail, u"customerAdjustPoints"_s);
        QVERIFY(adjust);
        QTest::mouseClick(adjust, Qt::LeftButton);
        ManualPointsDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = detail->findChild<ManualPointsDialog *>()) && dialog->isVisible());
        auto *points = testseam::named<FormField>(dialog, u"manualPointsField"_s);
        auto *reason = testseam::named<FormField>(dialog, u"manualReasonField"_s);
        auto *pointsSave = testseam::named<QPushButton>(dialog, u"manualPointsSave"_s);
        QVERIFY(points && reason && pointsSave);
        // The blanks around the number are part of the test: the dialog must send 25, as the
        // database check below confirms.
        QTest::keyClicks(points->lineEdit(), u" 25 "_s);
        typeInto(reason->lineEdit(), u"ชดเชย"_s);
        QTest::mouseClick(pointsSave, Qt::LeftButton);
        // Escape and the close button while it sends are refused: the screen still hears of it.
        QVERIFY(dialog->isSaving());
        // The pointer turns null when the dialog is destroyed, which a raw pointer would not. The
        // wait further down uses this to see that the dialog has gone after the save.
        QPointer<ManualPointsDialog> saving(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        QVERIFY(saving && saving->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), u"ปรับแต้มสำเร็จ"_s, 20000);
        // Closing was refused during the save, but once it has succeeded the dialog must go away
        // by itself.
        QTRY_VERIFY(!saving);
        QCOMPARE(cell(*m_world->shop, u"SELECT total_points"_s + where).toDouble(), 25.0);
        // The history was empty before. The new entry appears without leaving the page, so the
        // adjustment has to trigger a reload.
        QTRY_VERIFY_WITH_TIMEOUT(provider.pointsHistory().size() == 1 && !provider.isLoadingPoints(), 20000);
        QCOMPARE(provider.pointsHistory().constFirst().type, u"manual"_s);
        auto *pointsList = testseam::named<QListWidget>(detail, u"pointsList"_s);
        QVERIFY(pointsList);
        QCOMPARE(pointsList->count(), 1);
        QVERIFY(pointsList->item(0)->text().contains(u"+25.00"_s));
    }

    // Two searches answered out of order: the list shows what the newer one found, and the
    // older one's late answer does not replace it.
    void aSlowOlderSearchDoesNotOverwriteTheNewer()
    {
        signIn(u"manager"_s, u"manager1234"_s);
        CustomerListScreen *list = openList();
        testsupport::ScriptedHttpServer server;
        // The answer depends on the search text: "old" finds customer 1 and anything else customer
        // 2, each named after its search. The name in the list therefore tells which answer is on
        // screen.
        server.respondWith("GET", "/api/customers", [](const testsupport::RecordedRequest &request) {
            const QString search = request.queryValue(u"search"_s);
            const int id = search == u"old"_s ? 1 : 2;
            const QString name = u"found "_s + search;
            const QJsonObject customer { { u"id"_s, id }, { u"name"_s, name }, { u"phone"_s, u"0810000000"_s } };
            const QJsonObject page { { u"data"_s, QJsonArray { customer } },
                { u"pagination"_s,
                    QJsonObject { { u"current_page"_s, 1 }, { u"total_pages"_s, 1 }, { u"total_records"_s, 1 } } } };
            testsupport::ScriptedResponse answer
                = testsupport::ScriptedResponse::json(200, QJsonObject { { u"success"_s, true }, { u"data"_s, page } });
            // The older search is held back for 1.5 seconds so that the newer one overtakes it.
            // The list is watched for 2.5 seconds at the end, long enough for the late answer to
            // arrive within that time.
            return search == u"old"_s ? answer.withDelay(1500) : answer;
        });
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"demo"_s);

        QLineEdit *search = testseam::named<QLineEdit>(list, u"customerSearchField"_s);
        QVERIFY(search);
        search->setText(u"old"_s);
        // The first search must have reached the server before the text changes again. Otherwise
        // the typing pause would swallow it, only "new" would be sent and there would be no race
        // to test.
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 5000);
        search->setText(u"new"_s);
        // One condition used twice: first to wait until the newer result appears, then to check
        // that it stays.
        const auto showsNewer = [list] {
            return !list->isLoading() && list->customers().size() == 1
                && list->customers().constFirst().name == u"found new"_s;
        };
        QTRY_VERIFY_WITH_TIMEOUT(showsNewer(), 5000);
        QCOMPARE(server.requestCount(), 2);
        // The older answer comes about a second later; the list still shows the newer one after it.
        QVERIFY(testsupport::holdsFor(showsNewer, 2500));
        QListView *view = listView(list);
        QVERIFY(view);
        QCOMPARE(view->model()->rowCount(), 1);
    }

    // The customer detail, which offers points by hand, opens for a cashier too: the points go
    // in; the credit limit stays the management's.
    void aCashierGivesPointsButIsRefusedCreditLimits()
    {
        signIn(u"cashier"_s, u"cashier1234"_s);
        // The service is called without a page, so the refusals below come from the server and not
        // from a button hidden or disabled for cashiers.
        const CustomerService service;
        const auto points = tasktest::run(service.manualPointsAdjustment(1, u"ของขวัญ"_s, 10));
        QVERIFY(points.value);
        // The total is the 150 points customer 1 starts with plus the 10 given here.
        QCOMPARE(cell(*m_world->shop, u"SELECT total_points FROM customers WHERE id = 1"_s).toDouble(), 160.0);

        Customer wholesale = *tasktest::run(service.getCustomer(2)).value;
        wholesale.name = u"ร้านส่งดีมาก"_s;
        // The update carries the credit limit along with the new name. The server must compare it
        // with the stored limit, or a cashier could not even correct a name.
        QVERIFY(tasktest::run(service.updateCustomer(2, wholesale)).value); // the same limit passes
        wholesale.maxDebt = 99999;
        QVERIFY(tasktest::run(service.updateCustomer(2, wholesale)).failure);
        wholesale.maxDebt.reset(); // no limit is a change too
        QVERIFY(tasktest::run(service.updateCustomer(2, wholesale)).failure);
        // Neither the raised nor the removed limit reached the database: the original 5000 is
        // still there.
        QCOMPARE(cell(*m_world->shop, u"SELECT max_debt FROM customers WHERE id = 2"_s).toDouble(), 5000.0);
        Customer fresh;
        fresh.name = u"ใหม่"_s;
        fresh.phone = u"0866666666"_s;
        // Setting a limit on a new customer is refused as well, so creating one is no way round
        // the rule for updates.
        fresh.maxDebt = 100;
        QVERIFY(tasktest::run(service.createCustomer(fresh)).failure);
    }

    void formRefusalsStayInTheForm()
    {
        signIn(u"manager"_s, u"manager1234"_s);
        // A real customer is fetched and only its price list altered, so the price list is the one
        // thing the server can object to.
        Customer stale = *tasktest::run(CustomerService().getCustomer(1)).value;
        stale.pricelistId = 999; // a price list the shop no longer has
        m_world->host->show(new CustomerFormScreen(*m_world->scope, stale), u"/form"_s);
        auto *form = waitForPage<CustomerFormScreen>(*m_world->host);
        QVERIFY(form);
        auto *phone = testseam::named<FormField>(form, u"customerPhoneField"_s);
        auto *pricelist = testseam::named<FormField>(form, u"customerPricelistField"_s);
        auto *save = testseam::named<QPushButton>(form, u"customerFormSave"_s);
        QVERIFY(phone && pricelist && save);
        // A local refusal sends nothing.
        phone->lineEdit()->setText(u"081"_s);
        // The check runs within the click. The message is there at once and no save has begun, so
        // nothing needs waiting for.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(phone->errorText(), std::optional<QString>(u"เบอร์โทรต้องมี 10-20 หลัก"_s));
        QVERIFY(!form->isSaving());
        // The server's refusal of the price list: an orange snack bar, no field shows it.
        phone->lineEdit()->setText(u"0811111111"_s);
        // More than one entry means that the price lists have arrived. Before that, index 0 would
        // only show that nothing was loaded, not that list 999 is missing.
        QTRY_VERIFY_WITH_TIMEOUT(pricelist->comboBox()->count() > 1, 20000);
        QCOMPARE(pricelist->comboBox()->currentIndex(), 0); // not among the loaded lists
        QTest::mouseClick(save, Qt::LeftButton);
        // The field errors are empty before this save, so waiting for them together with the end
        // of saving makes sure the refusal has been taken in.
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSaving() && !form->fieldErrors().isEmpty(), 20000);
        // The error is kept under the server's name for the field, even though no field on the
        // page displays it.
        QVERIFY(form->fieldErrors().first(u"pricelist_id"_s));
        QCOMPARE(m_world->host->snackBars->currentKind(), core::SnackBarHost::Kind::Warning);
        QVERIFY(!phone->errorText());
        // After a refusal the page stays open and keeps what was typed, so the user can correct it
        // and save again.
        QCOMPARE(m_world->host->page(), form);
        QCOMPARE(phone->value(), u"0811111111"_s);
    }

    void creditTabMergesItsPages()
    {
        QSqlQuery query(m_world->shop->database());
        // Sixty entries are one page of 50 and a second of 10. Odd numbers add 10 and even ones
        // take 5 away, so entry 60 at the top must read -5.00. All share one creation time, so the
        // time alone does not settle their order.
        for (int i = 1; i <= 60; ++i)
            QVERIFY(query.exec(u"INSERT INTO customer_credit_transactions (customer_id, amount, payment_method_id,"
                               " description, balance_after, created_at) VALUES (2, "_s
                + QString::number(i % 2 ? 10 : -5) + u", 1, 'รายการ "_s + QString::number(i)
                + u"', 0, '2026-01-01T08:00:00Z')"_s));
        signIn(u"manager"_s, u"manager1234"_s);
        Customer wholesale = *tasktest::run(CustomerService().getCustomer(2)).value;
        m_world->host->show(new CustomerDetailScreen(*m_world->scope, wholesale), u"/detail"_s);
        auto *detail = waitForPage<CustomerDetailScreen>(*m_world->host);
        QVERIFY(detail);
        // Only the first page may be there so far; the other ten wait for a scroll.
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoadingCredit() && detail->creditTransactions().size() == 50, 20000);
        auto *tabs = testseam::named<QTabWidget>(detail, u"customerDetailTabs"_s);
        auto *creditList = testseam::named<QListWidget>(detail, u"creditList"_s);
        QVERIFY(tabs && creditList);
        // The credit tab is the third. It is brought to the front before scrolling, as a hidden
        // list may not have been laid out yet.
        tabs->setCurrentIndex(2);
        QCOMPARE(creditList->count(), 50);
        QVERIFY(creditList->item(0)->text().startsWith(u"ชำระค่าสินค้า"_s)
            || creditList->item(0)->text().startsWith(u"ปรับยอด"_s));
        QVERIFY(creditList->item(0)->text().contains(u"-5.00 ฿"_s));
        QScrollBar *bar = creditList->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoadingCredit() && detail->creditTransactions().size() == 60, 20000);
        // The merged list must run from 60 down to 1 across the seam between the pages. Together
        // with the count of 60, this would show a page put in front or one that replaced the
        // other.
        const QJsonArray all = detail->creditTransactions();
        QCOMPARE(all.first()[u"description"].toString(), u"รายการ 60"_s);
        QCOMPARE(all.last()[u"description"].toString(), u"รายการ 1"_s);
        QCOMPARE(creditList->count(), 60);
        bar->setValue(bar->maximum()); // the last page: nothing more is asked for (it would start at once)
        QVERIFY(!detail->isLoadingCredit());
        QCOMPARE(detail->creditTransactions().size(), 60);
    }

    void packagesTabTellsUsableFromExpired()
    {
        QSqlQuery query(m_world->shop->database());
        // Returns the new row's id, or -1 if the insert failed, so the callers can check for a
        // value above zero.
        const auto addPackage = [&](const QString &name, int days, int usable) {
            // Days from the program's now (the fixture's clock).
            const QString expiry = core::Clock::now().toUTC().addDays(days).toString(Qt::ISODateWithMs);
            const bool added = query.exec(u"INSERT INTO customer_packages (customer_id, promotion_id, promotion_name,"
                                          " expire_date, useable_status, created_at, updated_at) VALUES (1, 9, '"_s
                + name + u"', '"_s + expiry + u"', "_s + QString::number(usable)
                + u", '2025-03-05T10:00:00Z', '2025-03-05T10:00:00Z')"_s);
            return added ? query.lastInsertId().toLongLong() : qint64(-1);
        };
        // Three cases: usable with a day left, flagged usable but expired a day ago, and in date
        // but flagged unusable. Only the first may show as usable.
        const qint64 active = addPackage(u"นวด 3 ครั้ง"_s, 1, 1);
        QVERIFY(active > 0 && addPackage(u"หมดแล้ว"_s, -1, 1) > 0 && addPackage(u"พักไว้"_s, 5, 0) > 0);
        // One item with a fractional quantity, 2.6, for the rounding check in the detail dialog.
        QVERIFY(query.exec(u"INSERT INTO customer_package_items (customer_package_id, product_id, qty, created_at,"
                           " updated_at) VALUES ("_s
            + QString::number(active) + u", 1, 2.6, '2025-03-05T10:00:00Z', '2025-03-05T10:00:00Z')"_s));
        signIn(u"manager"_s, u"manager1234"_s);
        SettingsProvider &settings = m_world->scope->get<SettingsProvider>();
        // The packages tab depends on this setting. It is switched on before the page is built,
        // and the page then has four tabs.
        QVERIFY(*tasktest::run(settings.updateSetting(u"cart_check_promotion_product"_s, u"Enabled"_s)).value);
        QVERIFY(CustomerDetailScreen::packagesEnabled(settings));

        const Customer member = *tasktest::run(CustomerService().getCustomer(1)).value;
        m_world->host->show(new CustomerDetailScreen(*m_world->scope, member), u"/detail"_s);
        auto *detail = waitForPage<CustomerDetailScreen>(*m_world->host);
        QVERIFY(detail);
        auto *tab = testseam::named<CustomerPackagesTab>(detail, u"CustomerPackagesTab"_s);
        auto *tabs = testseam::named<QTabWidget>(detail, u"customerDetailTabs"_s);
        QVERIFY(tab && tabs);
        QCOMPARE(tabs->count(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(!tab->isLoading() && tab->packages().size() == 3, 20000);
        tabs->setCurrentIndex(3);
        auto *packages = testseam::named<QListWidget>(tab, u"packagesList"_s);
        QVERIFY(packages);
        // The row's own text is the failure message, which shows at once which label was drawn
        // instead.
        QVERIFY2(packages->item(0)->text().contains(u"[ใช้งานได้]"_s), qPrintable(packages->item(0)->text()));
        QVERIFY2(packages->item(1)->text().contains(u"[ไม่สามารถใช้งาน]"_s), qPrintable(packages->item(1)->text()));
        QVERIFY2(packages->item(2)->text().contains(u"[ไม่สามารถใช้งาน]"_s), qPrintable(packages->item(2)->text()));
        // Rows 1 and 2 carry the same label for different reasons. The first is past its date; the
        // second is not and was only switched off, so the label must take both the date and the
        // flag into account.
        QVERIFY(CustomerPackagesTab::isExpired(tab->packages().at(1)));
        QVERIFY(!CustomerPackagesTab::isExpired(tab->packages().at(2)));
        // This tab writes dates without leading zeros, 5/3/2025, unlike the 05/07/1990 style of
        // the detail page.
        QCOMPARE(CustomerPackagesTab::packageDate(tab->packages().at(0).createdAt), u"5/3/2025"_s);

        // A tap shows the rights as the server has them.
        const QRect first = packages->visualItemRect(packages->item(0));
        QTest::mouseClick(packages->viewport(), Qt::LeftButton, {}, first.center());

        QDialog *packageDetail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (packageDetail = tab->findChild<QDialog *>(u"packageDetailDialog"_s)) && packageDetail->isVisible(), 20000);
        // The stored 2.6 is rounded to 3 for display, not cut to 2.
        QCOMPARE(packageDetail->findChild<QLabel *>(u"packageItemLeft"_s)->text(), u"เหลือ 3 ชิ้น"_s);
        packageDetail->reject();
        // A package the server no longer has: a red snack bar, the list unchanged.
        QVERIFY(tasktest::run(PackagesSeam::_showPackageDetailDialog(*tab, 999)).done);
        // The task has already run to its end here, so the message is compared without waiting.
        QVERIFY(snackText().startsWith(u"ไม่สามารถโหลดรายละเอียดแพคเกจได้: "_s));
        QCOMPARE(m_world->host->snackBars->currentKind(), core::SnackBarHost::Kind::Error);
        QCOMPARE(tab->packages().size(), 3);
    }

    void detailShowsOneSnackBarPerFailure()
    {
        signIn(u"manager"_s, u"manager1234"_s);
        // The page opens with a customer the shop does not know, so loading it must fail while its
        // name is still at hand.
        Customer gone;
        gone.id = 999;
        gone.name = u"ลบไปแล้ว"_s;
        m_world->host->show(new CustomerDetailScreen(*m_world->scope, gone), u"/detail"_s);
        auto *detail = waitForPage<CustomerDetailScreen>(*m_world->host);
        QVERIFY(detail);
        CustomerProvider &provider = m_world->scope->get<CustomerProvider>();
        // Waits for the points as well as the error, so that no request still under way can add a
        // message after the count is taken.
        QTRY_VERIFY_WITH_TIMEOUT(provider.error() && !provider.isLoadingPoints(), 20000);
        QTRY_COMPARE(detail->errorSnackCount(), 1);
        QVERIFY(snackText().startsWith(u"ไม่สามารถดึงข้อมูลลูกค้าได้: "_s));
        // More redraws while the same failure stands; each runs as the holder notifies.
        QSignalSpy redraws(&provider, &CustomerProvider::changed);
        // Setting the same customer twice makes the provider notify twice, as the count of 2
        // confirms. The page was therefore really told to redraw, and the count of one message
        // below means that it did not repeat it.
        provider.setSelectedCustomer(gone);
        provider.setSelectedCustomer(gone);
        QCOMPARE(redraws.size(), 2);
        QCOMPARE(detail->errorSnackCount(), 1);
        // With nothing loaded, the page goes on showing the customer it was opened with.
        QCOMPARE(detail->shownCustomer().name, u"ลบไปแล้ว"_s);
        // Codes are padded with zeros to six digits. A longer id is shown whole and not cut.
        QCOMPARE(CustomerDetailScreen::memberCode(42), u"#000042"_s);
        QCOMPARE(CustomerDetailScreen::memberCode(1234567), u"#1234567"_s);
        QCOMPARE(DetailSeam::_formatDateFromString(u"1990-07-05"_s), u"05/07/1990"_s);
        // Text that cannot be read as a date is shown as it stands, so the user still sees what
        // was stored.
        QCOMPARE(DetailSeam::_formatDateFromString(u"ไม่ทราบ"_s), u"ไม่ทราบ"_s);
    }
};

// The tests create widgets and send mouse clicks, so they need the full application object, unlike
// tests of plain rules.
QTEST_MAIN(TestCustomerScreens)
#include "tst_customer_screens.moc"
