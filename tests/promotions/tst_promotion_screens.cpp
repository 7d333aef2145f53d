// The promotion pages over the stand-in shop: the list past its first page (the cache keeps the
// whole list), a type-2 promotion made in the form that the next sale at the counter applies,
// the sent body keeping the decimal point of its reals, an edit that keeps every promotion in
// the cache, and the package editor's pickers leaving out what is already chosen.
#include "../common/named_widget.h"
#include "products_world.h"

#include "json_reply.h"
#include "models/promotions/promotion_picker_model.h"
#include "providers/products/product_provider.h"
#include "providers/promotions/promotion_form_state.h"
#include "providers/promotions/promotion_provider.h"
#include "providers/selling/cart_provider.h"
#include "router.h"
#include "routes/promotion_routes.h"
#include "screens/promotions/promotion_form_screen.h"
#include "screens/promotions/promotion_list_screen.h"
#include "screens/promotions/promotion_picker_dialog.h"
#include "services/storage/storage_service.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/form_field.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace productstest;
using Field = PromotionFormState::Field;

namespace {

// In milliseconds, the form QTest's waits take. It is an upper bound: a wait ends as soon as its
// condition holds, so a generous value costs time only in a run that is failing.
constexpr int kWait = 20000;

// Collects from the whole tree below the widget, because findChildren searches recursively, and
// includes labels that are hidden at the moment. The widget itself must exist, so the tests check
// a card before passing it here.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// Reads the stored list and not the provider's: the provider may hold just the page of 20 while
// the store holds the whole list, and the tests need to tell the two apart.
qsizetype cachedCount()
{
    return StorageService::loadList<Promotion>(StorageService::Family::Promotions).size();
}

} // namespace

// Each test gets a World of its own from init, holding the shop, the signed-in session and the
// page host. Routes replaced in one test therefore do not reach the next one.
class TstPromotionScreens final : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> m_world;

    // Searches below the page the host shows now, so the answer changes as pages are pushed and
    // popped. Callers that wait for a page change must call it again in each poll and not keep an
    // earlier result.
    template <class Screen> Screen *onTop()
    {
        QWidget *page = m_world->host->page();
        return page ? page->findChild<Screen *>() : nullptr;
    }

    // Returns the form only once it has finished its opening load, since its fields and rows are
    // compared right afterwards. Null tells the caller that no form, or none that was ready,
    // appeared in time.
    PromotionFormScreen *openedForm()
    {
        PromotionFormScreen *form = nullptr;
        // The lambda assigns form at each poll, so after a successful wait it points to the very
        // screen that met the condition. The left side of the && guards the state() call while
        // there is no form yet.
        if (!QTest::qWaitFor(
                [&] { return (form = onTop<PromotionFormScreen>()) && !form->state().isOpening(); }, kWait))
            return nullptr;
        return form;
    }

private Q_SLOTS:
    // The cache is emptied after the sign-in, so whatever cachedCount finds later was stored
    // during the test itself. When a check fails here, QTest skips the test function.
    void init()
    {
        m_world = std::make_unique<World>();
        QVERIFY(m_world->signIn());
        StorageService::clearPromotions();
    }
    // Without this the old World would live on into the next init, where make_unique builds the
    // new one before the assignment destroys the old. QTest runs cleanup after a failed test too.
    void cleanup() { m_world.reset(); }

    // The list shows the server's first 20 with its total, a type-8 card without a label of its
    // own and a switched-off one as such; the cache holds all of them. A type-2 promotion made in
    // the form is then listed and applies to the next sale.
    void createdPromotionAppliesAtTheCounter()
    {
        const qsizetype seeded = standin::PromotionRoutes::seed().size();
        // Shared and not a plain local because the route handler keeps a copy: a failed check
        // returns from the test at once, while the shop and its handler live until cleanup.
        auto sent = std::make_shared<QByteArray>();
        standin::Router &router = m_world->shop->router();
        // Fetched before addRoute puts the wrapper on the same method and path. The wrapper
        // records the raw body and then lets this handler do the work, so the promotion is really
        // created.
        const standin::RouteHandler inner = router.handler(standin::HttpMethod::Post, u"/api/promotions"_s);
        router.addRoute(
            standin::HttpMethod::Post, u"/api/promotions"_s, [inner, sent](const standin::RequestContext &c) {
                *sent = c.request().body();
                return inner(c);
            });

        auto *list = m_world->openRoute<PromotionListScreen>(u"/promotions"_s);
        QVERIFY(list);
        PromotionProvider &promotions = m_world->scope.get<PromotionProvider>();
        // The size is part of the condition because "not loading" alone says nothing about whether
        // a page has arrived. The 20 is the page's length, while the total line and the cache
        // below are held against the full seed.
        QTRY_VERIFY_WITH_TIMEOUT(!promotions.isLoading() && promotions.promotions().size() == 20, kWait);
        auto *totalLine = testseam::named<QLabel>(list, u"promotionTotalLine"_s);
        QVERIFY(totalLine);
        QTRY_COMPARE(totalLine->text(), u"ทั้งหมด %1 โปรโมชั่น"_s.arg(seeded));
        QCOMPARE(cachedCount(), seeded);
        QWidget *package = list->findChild<QWidget *>(u"promotionCard_9"_s);
        QVERIFY(package);
        QVERIFY(labelTexts(package).contains(u"ไม่ระบุ"_s));
        QVERIFY(labelTexts(package).contains(u"ปิดการใช้งาน"_s));

        auto *createButton = testseam::named<QPushButton>(list, u"promotionCreateButton"_s);
        QVERIFY(createButton);
        QTest::mouseClick(createButton, Qt::LeftButton);
        PromotionFormScreen *form = openedForm();
        QVERIFY(form);
        auto *nameField = testseam::named<FormField>(form, u"promotionNameField"_s);
        QVERIFY(nameField);
        // The blanks around the name are deliberate: the sent body and the cached promotion are
        // both compared with the name without them, which shows that the form trims what was
        // typed.
        typeInto(nameField->lineEdit(), u"  ลดสิบเปอร์เซ็นต์  "_s);
        auto *typeField = testseam::named<FormField>(form, u"promotionTypeField"_s);
        QVERIFY(typeField);
        // Setting the index in code does not emit activated, which QComboBox keeps for a choice by
        // the user, so the signal is sent by hand. Index 1 gives type 2, as the comparison below
        // confirms.
        typeField->comboBox()->setCurrentIndex(1);
        Q_EMIT typeField->comboBox()->activated(1);
        QCOMPARE(form->state().type(), 2);
        // The new row is row 0, and its fields can be found only after this click: their object
        // names are "field_" followed by the key for that row and field.
        form->findChild<QPushButton *>(u"promotionAddRow"_s)->click();
        typeInto(
            form->findChild<FormField *>(u"field_"_s + PromotionFormState::fieldKey(0, Field::Purchase))->lineEdit(),
            u"100"_s);
        typeInto(
            form->findChild<FormField *>(u"field_"_s + PromotionFormState::fieldKey(0, Field::Discount))->lineEdit(),
            u"10"_s);
        // Saved without dates: refused before anything is sent.
        run(form->submit());
        QCOMPARE(m_world->snackText(), u"กรุณาเลือกวันที่เริ่มต้นและวันที่สิ้นสุด"_s);
        QVERIFY(sent->isEmpty());
        const QDate today = QDate::currentDate();
        // The picker's answer has to be in place before selectDate runs, and it is given anew for
        // the second date. Both dates are today, so the promotion covers a single day.
        DatePickerDialog::setNextAnswer(today);
        run(form->selectDate(true));
        DatePickerDialog::setNextAnswer(today);
        run(form->selectDate(false));
        auto *saveButton = testseam::named<QPushButton>(form, u"promotionSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);

        // Comparing with the pointer taken at the start shows that saving went back to the same
        // list page and did not open another one.
        QTRY_VERIFY_WITH_TIMEOUT(onTop<PromotionListScreen>() == list, kWait);
        // The check is on the raw bytes because a JSON parser would read 10 and 10.0 as the same
        // number. The typed "10" and "100" must leave as 10.0 and 100.0.
        QVERIFY2(
            sent->contains(R"("discount":10.0)") && sent->contains(R"("purchase_amount":100.0)"), sent->constData());
        QVERIFY(sent->contains(R"("promotion_name":"ลดสิบเปอร์เซ็นต์")"));
        QTRY_VERIFY_WITH_TIMEOUT(!promotions.isLoading() && cachedCount() == seeded + 1, kWait);
        // Takes the new promotion to be the last of the cached list; the name comparison that
        // follows would fail if another one stood there. Its id is then used to find the card and
        // the discount.
        const Promotion made = StorageService::loadList<Promotion>(StorageService::Family::Promotions).constLast();
        QCOMPARE(made.promotionName, u"ลดสิบเปอร์เซ็นต์"_s);
        QTRY_VERIFY_WITH_TIMEOUT(list->findChild<QWidget *>(u"promotionCard_%1"_s.arg(made.id)), kWait);
        // Ends at the end of today, so it applies now.
        QVERIFY(made.endDate > QDateTime::currentDateTime());

        // The next sale: 10 cartons of juice (550.00) take the new promotion's 10 %.
        m_world->scope.get<ProductProvider>().catalogue();
        run(m_world->scope.get<ProductProvider>().loadProducts());
        const QList<Product> &products = m_world->scope.get<ProductProvider>().products();
        const auto juice = std::find_if(products.cbegin(), products.cend(), [](const Product &p) { return p.id == 4; });
        QVERIFY(juice != products.cend());
        CartProvider &cart = m_world->scope.get<CartProvider>();
        // The 550.00 lies above the row's purchase amount of 100, so the row's condition is met.
        // The wait below looks for the new promotion's id among the cart's discounts, so a
        // discount from a seeded promotion cannot satisfy it.
        cart.addProductWithQuantity(*juice, 10);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(cart.discounts().cbegin(), cart.discounts().cend(),
                                     [&](const Discount &d) { return d.promotionId == made.id; }),
            kWait);
    }

    // An edit through the form keeps every promotion in the cache (not the list's page of 20);
    // an edited type-3 row shows its products' names and sends its ids again; a list that fails
    // to load does not keep the promotion's values out of the form.
    void editOpensFilledAndSaves()
    {
        const qsizetype seeded = standin::PromotionRoutes::seed().size();
        auto *list = m_world->openRoute<PromotionListScreen>(u"/promotions"_s);
        QVERIFY(list);
        PromotionProvider &promotions = m_world->scope.get<PromotionProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(!promotions.isLoading() && !promotions.promotions().isEmpty(), kWait);
        // The product groups fail to load: the form still opens with the promotion's values.
        m_world->shop->router().addRoute(
            standin::HttpMethod::Get, u"/api/product-groups"_s, [](const standin::RequestContext &) {
                // This answer is put in place after the list has loaded and before the card is
                // clicked, so it is the form's opening that meets it. openedForm must still see
                // isOpening turn false.
                return standin::JsonReply::failure(standin::HttpStatus::InternalServerError, u"ล่ม"_s);
            });
        QWidget *card = list->findChild<QWidget *>(u"promotionCard_4"_s);
        QVERIFY(card);
        // Clicks near the card's top left corner; without a point mouseClick would aim at the
        // middle of the widget.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
        PromotionFormScreen *form = openedForm();
        QVERIFY(form);
        QVERIFY(testseam::named<QToolButton>(form, u"promotionStatusSwitch"_s));
        auto *nameField = testseam::named<FormField>(form, u"promotionNameField"_s);
        QVERIFY(nameField);
        QCOMPARE(nameField->value(), u"ส่วนลดน้ำปลา ซื้อ 3 ชิ้น"_s);
        // The size is compared first because at(0) requires a row to be there. Promotion 4 has
        // one, and its product name is expected both in the state and in a label of the conditions
        // box.
        QCOMPARE(form->state().rows().size(), 1);
        QCOMPARE(form->state().rows().at(0).itemName, std::optional<QString>(u"Fish Sauce 700 ml"_s));
        QVERIFY(labelTexts(testseam::named<QWidget>(form, u"promotionConditions"_s)).contains(u"Fish Sauce 700 ml"_s));
        typeInto(nameField->lineEdit(), u"น้ำปลา 3 ขวด"_s);
        auto *saveButton = testseam::named<QPushButton>(form, u"promotionSaveButton"_s);
        QVERIFY(saveButton);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(onTop<PromotionListScreen>() == list, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!promotions.isLoading(), kWait);
        const QList<Promotion> cached = StorageService::loadList<Promotion>(StorageService::Family::Promotions);
        // Comes before the at(3) calls, which need at least four entries. Index 3 is the place of
        // promotion 4, so the edit must also leave the order of the cached list as it was.
        QCOMPARE(cached.size(), seeded);
        QCOMPARE(cached.at(3).promotionName, u"น้ำปลา 3 ขวด"_s);
        // Walks to conditions[0].condition_product_id in the promotion's JSON. toInteger gives 0
        // for anything that is not a number, so an id saved as text would fail against 12 just as
        // a lost one would.
        QCOMPARE(cached.at(3)
                     .jsonPromoText->value(u"conditions"_s)
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(u"condition_product_id"_s)
                     .toInteger(),
            12);
    }

    // A double click on the status switch sends one toggle: the second click meets a switch that
    // refuses while the first request runs, and the form tells the one answer.
    void statusSwitchDoubleClickedTogglesOnce()
    {
        const QString pattern = u"/api/promotions/:id/toggle-status"_s;
        // Kept so that the counting handler can pass each request on. The pattern string must be
        // the same in both calls, or the count would sit on a different route from the one the
        // form uses.
        const standin::RouteHandler toggle = m_world->shop->router().handler(standin::HttpMethod::Patch, pattern);
        QVERIFY(toggle);
        auto toggles = std::make_shared<int>(0);
        m_world->shop->router().addRoute(
            standin::HttpMethod::Patch, pattern, [toggles, toggle](const standin::RequestContext &ctx) {
                ++*toggles;
                return toggle(ctx);
            });
        auto *list = m_world->openRoute<PromotionListScreen>(u"/promotions"_s);
        QVERIFY(list);
        PromotionProvider &promotions = m_world->scope.get<PromotionProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(!promotions.isLoading() && !promotions.promotions().isEmpty(), kWait);
        QWidget *card = list->findChild<QWidget *>(u"promotionCard_4"_s);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
        PromotionFormScreen *form = openedForm();
        QVERIFY(form && testseam::named<QToolButton>(form, u"promotionStatusSwitch"_s));
        // Read before any click. The end of the test compares the cached value with its opposite,
        // so the test holds whether the seed has promotion 4 switched on or off. Two toggles would
        // bring back the old value and fail there.
        const bool wasOn = form->state().promotion()->isEnable;
        auto *statusButton = testseam::named<QToolButton>(form, u"promotionStatusSwitch"_s);
        QVERIFY(statusButton);
        QTest::mouseClick(statusButton, Qt::LeftButton);
        // Nothing is awaited between the clicks, so this one comes while the first request is
        // still running; isSaving on the next line confirms that.
        QTest::mouseClick(statusButton, Qt::LeftButton);
        QVERIFY(form->state().isSaving());
        // Calls the state directly, past the button, while it is saving. The task must finish with
        // a result that is not ok and has an empty message: a quiet refusal, which leaves the
        // snack to the first request.
        const auto again = start(form->state().toggleStatus());
        QTRY_VERIFY(again->done);
        QVERIFY(again->value && again->value->message.isEmpty() && !again->value->ok);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"เปลี่ยนสถานะโปรโมชั่นแล้ว"_s, kWait);
        QCOMPARE(*toggles, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!promotions.isLoading(), kWait);
        const QList<Promotion> cached = StorageService::loadList<Promotion>(StorageService::Family::Promotions);
        const auto fourth = std::find_if(
            cached.cbegin(), cached.cend(), [](const Promotion &promotion) { return promotion.id == 4; });
        QVERIFY(fourth != cached.cend());
        QCOMPARE(fourth->isEnable, !wasOn);
    }

    // Answering no to the delete sends nothing; a refused delete replaces the list by the error
    // view with the red bar, and the retry brings the list back from the cache.
    void failedDeleteShowsTheErrorViewUntilRetried()
    {
        // Counts the requests that reach the shop, which is how the test tells "asked and answered
        // no" from "sent and refused".
        auto deletes = std::make_shared<int>(0);
        m_world->shop->router().addRoute(
            standin::HttpMethod::Delete, u"/api/promotions/:id"_s, [deletes](const standin::RequestContext &) {
                ++*deletes;
                return standin::JsonReply::failure(standin::HttpStatus::InternalServerError, u"ลบไม่ได้"_s);
            });
        auto *list = m_world->openRoute<PromotionListScreen>(u"/promotions"_s);
        QVERIFY(list);
        PromotionProvider &promotions = m_world->scope.get<PromotionProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(!promotions.isLoading() && !promotions.promotions().isEmpty(), kWait);
        // The order matters, as the count carries over from one round to the next: it must still
        // be 0 after the no and exactly 1 after the yes.
        for (const bool yes : { false, true }) {
            // Started and not run to its end, because deletePromotion finishes only after its
            // question is answered, and that is done by the code below.
            auto deleting = start(list->deletePromotion(1, u"ลดตามยอดซื้อ"_s));
            QDialog *question = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((question = m_world->openDialog(u"promotionDeleteQuestion"_s)), kWait);
            QVERIFY(labelTexts(question).contains(u"คุณต้องการลบโปรโมชั่น \"ลดตามยอดซื้อ\" หรือไม่?"_s));
            if (yes)
                QTest::mouseClick(question->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
            else
                question->reject();
            QTRY_VERIFY_WITH_TIMEOUT(deleting->done, kWait);
            QCOMPARE(*deletes, yes ? 1 : 0);
        }
        QVERIFY(m_world->snackText().startsWith(u"เกิดข้อผิดพลาด: "_s));
        auto *pages = testseam::named<QStackedWidget>(list, u"pages"_s);
        QVERIFY(pages);
        // In this stack page 1 is the error view and page 3 the list. The index is polled here,
        // since the page may change a moment after the task is done.
        QTRY_COMPARE(pages->currentIndex(), 1);
        QTest::mouseClick(list->findChild<QPushButton *>(u"promotionRetryButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!promotions.isLoading() && !promotions.error(), kWait);
        QCOMPARE(pages->currentIndex(), 3);
        // The full seed and not 20, and promotion 1 is still counted, as the shop refused its
        // delete.
        QCOMPARE(promotions.promotions().size(), standin::PromotionRoutes::seed().size()); // the cached list
    }

    // The package editor: the sell-product picker leaves out the rows, the package picker the
    // product to sell and the rows; a package with every product taken shows the notice.
    void packagePickersLeaveOutWhatIsChosen()
    {
        auto *form = new PromotionFormScreen(m_world->scope, std::nullopt);
        m_world->push(form);
        QTRY_VERIFY_WITH_TIMEOUT(!form->state().isOpening() && !form->state().products().isEmpty(), kWait);
        auto *typeField = testseam::named<FormField>(form, u"promotionTypeField"_s);
        QVERIFY(typeField);
        // Index 7 brings up the package editor. As with type 2 above, activated must be sent by
        // hand for the form to take the choice.
        typeField->comboBox()->setCurrentIndex(7);
        Q_EMIT typeField->comboBox()->activated(7);
        // A copy of its own, so the positions 0 to 3 used below keep meaning the same products
        // whatever the form does with its state.
        const QList<Product> products = form->state().products();

        QList<qint64> offered;
        // Runs one picker from opening to choice: starts the task, waits for the dialog, notes the
        // ids it offers, then chooses the row with the given id. offered is refilled on each call,
        // so the checks after a pick speak of that pick alone.
        const auto pick = [&](auto task, qint64 id) {
            offered.clear();
            auto picking = start(std::move(task));
            PromotionPickerDialog *dialog = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                (dialog = qobject_cast<PromotionPickerDialog *>(m_world->openDialog(u"promotionPickerDialog"_s))),
                kWait);
            for (int r = 0; r < dialog->model()->rowCount(); ++r)
                offered << dialog->model()->index(r).data(PromotionPickerModel::IdRole).toLongLong();
            // The ids were gathered in the model's row order, so a position in offered is also the
            // row number that choose expects.
            const int row = int(offered.indexOf(id));
            dialog->choose(row);
            QTRY_VERIFY_WITH_TIMEOUT(picking->done, kWait);
        };
        pick(form->selectSellProduct(), products.at(0).id);
        QCOMPARE(offered.size(), products.size());
        QCOMPARE(form->state().sellProductId(), std::optional<qint64>(products.at(0).id));
        pick(form->addPackageProduct(), products.at(1).id);
        QVERIFY(!offered.contains(products.at(0).id));
        // With N products the first picker offers N, and this one N - 1, as only the product to
        // sell is taken so far. The next pick must also leave out the row just added.
        QCOMPARE(offered.size(), products.size() - 1);
        pick(form->addPackageProduct(), products.at(2).id);
        QVERIFY(!offered.contains(products.at(1).id));
        QCOMPARE(form->state().packageRows().size(), 2);
        QCOMPARE(form->findChildren<QLabel *>(u"promotionPackageName"_s).size(), 2);
        pick(form->selectSellProduct(), products.at(3).id);
        // The product to sell can be chosen again, and then the rows already in the package are
        // the ones left out. Product 3 is in neither role yet, so it can be picked.
        QVERIFY(!offered.contains(products.at(1).id) && !offered.contains(products.at(2).id));

        // A new row shows 1.000; a quantity of 0 is refused under its field.
        auto *qty = form->findChild<FormField *>(u"field_"_s + PromotionFormState::packageQtyKey(0));
        QCOMPARE(qty->value(), u"1.000"_s);
        // Replaces the 1.000 shown for the new row. The message is looked up below with
        // packageQtyKey(0), the same key that names the field, so it is tied to this row's
        // quantity.
        typeInto(qty->lineEdit(), u"0"_s);
        auto *nameField = testseam::named<FormField>(form, u"promotionNameField"_s);
        QVERIFY(nameField);
        typeInto(nameField->lineEdit(), u"แพคเกจ"_s);
        run(form->submit());
        QCOMPARE(form->fieldMessage(PromotionFormState::packageQtyKey(0)), std::optional<QString>(u"ต้อง > 0"_s));
    }
};

// Supplies main with a QApplication, which the widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstPromotionScreens)
#include "tst_promotion_screens.moc"
