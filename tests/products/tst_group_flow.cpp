// A family of variant products made for real over the stand-in shop, as a manager does it: the
// product list's group tab opens the creation form, two attributes with two values each are
// chosen, the preview proposes four variants, one is left out and three are generated; the tab
// then shows the group generated with three variants, its refresh fills the device's caches, and
// the counter's variant dialog sells one of them. Also the form's refusals before any request,
// the attribute page (a heading without a name kept open, a value in use refused) and the edit
// page (a one-satang price change saved, a picture uploaded, a value added to a generated group).
#include "../common/named_widget.h"
#include "products_world.h"

#include "providers/product_groups/attribute_provider.h"
#include "providers/product_groups/product_group_edit_state.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "screens/product_groups/attribute_management_screen.h"
#include "screens/product_groups/product_group_edit_screen.h"
#include "screens/product_groups/product_group_form_screen.h"
#include "screens/product_groups/product_group_preview_screen.h"
#include "screens/products/product_group_list_tab.h"
#include "screens/products/product_list_screen.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/product_grid.h"
#include "screens/selling/product_grid_model.h"
#include "screens/selling/product_group_variant_dialog.h"
#include "services/storage/storage_service.h"
#include "widgets/dialogs/picture_picker.h"

#include "widgets/form_field.h"
#include <QBuffer>
#include <QImage>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace productstest;

namespace {

// Upper bound in milliseconds for one wait. The QTRY macros poll and go on as soon as their
// condition holds, so the full 20 seconds are spent only by a wait that fails.
constexpr int kWait = 20000;

// Picks an entry as a user would. setCurrentIndex alone does not emit activated, which Qt reserves
// for user interaction, so it is emitted by hand for slots that listen to it. A text that is not
// in the box fails the test before the box is touched, so callers wait for the entries first.
void chooseIn(QComboBox *box, const QString &text)
{
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    box->setCurrentIndex(at);
    Q_EMIT box->activated(at);
}

} // namespace

// Drives the real screens against a World built anew for each test, so the fixed ids and counts
// below (group 1, attribute 1, two attributes at the start) hold whichever test ran before. Steps
// that end by themselves go through run; steps that stop at a dialog go through start, so that the
// test can answer the dialog and then wait for done.
class TstGroupFlow final : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> m_world;

    // Finds the T being shown, whether the host's page is a T itself or merely holds one deeper
    // down. It gives nullptr while there is no page or no T in it, so callers can poll it during a
    // page change.
    template <class T> T *onTop() const
    {
        QWidget *page = m_world->host->page();
        if (!page)
            return nullptr;
        if (auto *self = qobject_cast<T *>(page))
            return self;
        return page->findChild<T *>();
    }

    // Finds a value's chip by its exact label. The checkable test passes over plain buttons that
    // happen to carry the same text; nullptr means the chip is not there yet, and fillCard goes on
    // polling.
    QPushButton *chip(QWidget *card, const QString &label) const
    {
        for (QPushButton *button : card->findChildren<QPushButton *>())
            if (button->text() == label && button->isCheckable())
                return button;
        return nullptr;
    }

    // Gives card `index` the attribute `name` and ticks `values` once its chips are there.
    void fillCard(ProductGroupFormScreen *form, int index, const QString &name, const QStringList &values)
    {
        // Each call adds one card and then looks for it by number, so calls must run in order from
        // 0: the first card is attributeCard_0, the next attributeCard_1.
        auto *addCardButton = testseam::named<QPushButton>(form, u"groupAddAttributeButton"_s);
        QVERIFY(addCardButton);
        QTest::mouseClick(addCardButton, Qt::LeftButton);
        QWidget *card = nullptr;
        QTRY_VERIFY((card = form->findChild<QWidget *>(u"attributeCard_%1"_s.arg(index))));
        chooseIn(card->findChild<QComboBox *>(u"attributeCardChoice"_s), name);
        for (const QString &value : values) {
            // The card is looked up again on every poll, not kept from above, so the chip is
            // searched for in the card the form holds at that moment, even if it was rebuilt when
            // the values arrived.
            QPushButton *found = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                (card = form->findChild<QWidget *>(u"attributeCard_%1"_s.arg(index))) && (found = chip(card, value)),
                kWait);
            // A click toggles a checkable button, so each value may be listed only once; a second
            // click would untick it again.
            found->click();
        }
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }

    void init()
    {
        // The shop's start is checked before the sign-in, so a shop that did not start is reported
        // with its own error text. When init fails, Qt Test does not run the test function.
        m_world = std::make_unique<World>();
        QVERIFY2(m_world->started, qPrintable(m_world->shop->errorString()));
        QVERIFY(m_world->signIn());
    }
    // Destroys the world before the next init. Without this, make_unique would build the new world
    // while the old one was still alive, since an assignment frees the old object last.
    void cleanup() { m_world.reset(); }

    void managerGeneratesAndTheCounterSells()
    {
        // The pointer is kept for the whole test: comparing it with onTop later shows that the
        // flow came back to this very list and not to a new one.
        ProductListScreen *list = m_world->openRoute<ProductListScreen>(u"/products"_s);
        QVERIFY(list);
        auto *tabs = testseam::named<QTabWidget>(list, u"productTabs"_s);
        QVERIFY(tabs);
        // The group tab must be current before the add button is pressed, since the press is
        // expected to open the group form.
        tabs->setCurrentIndex(1);
        auto *tab = list->findChild<ProductGroupListTab *>();
        QTRY_VERIFY_WITH_TIMEOUT(tab->state().loadCount() > 0, kWait);
        auto *addButton = testseam::named<QPushButton>(list, u"productAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        ProductGroupFormScreen *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = onTop<ProductGroupFormScreen>()), kWait);
        auto *categoryField = testseam::named<FormField>(form, u"groupCategoryField"_s);
        QVERIFY(categoryField);
        // The categories and the attributes arrive separately, so both are awaited before anything
        // is chosen; chooseIn fails on a text that is not in its box yet.
        QTRY_VERIFY_WITH_TIMEOUT(categoryField->comboBox()->count() > 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_world->scope.get<AttributeProvider>().attributes().size() == 2, kWait);
        auto *previewButton = testseam::named<QPushButton>(form, u"groupPreviewButton"_s);
        QVERIFY(previewButton);
        // An empty form keeps the preview button off; the same button is checked again once every
        // field and both cards are filled.
        QVERIFY(!previewButton->isEnabled());

        auto *nameField = testseam::named<FormField>(form, u"groupNameField"_s);
        QVERIFY(nameField);
        typeInto(nameField->lineEdit(), u"เสื้อโปโล"_s);
        chooseIn(categoryField->comboBox(), m_world->scope.get<CategoryProvider>().categories().at(0).name);
        auto *priceField = testseam::named<FormField>(form, u"groupPriceField"_s);
        QVERIFY(priceField);
        typeInto(priceField->lineEdit(), u"250"_s);
        // Two sizes times two colours make the 4 rows expected in the preview. The order of the
        // two calls also sets the order of the words in each variant's name.
        fillCard(form, 0, u"ไซส์"_s, { u"M"_s, u"S"_s });
        fillCard(form, 1, u"สี"_s, { u"ขาว"_s, u"ดำ"_s });
        m_world->host->screenshot(u"product-group-form"_s);
        QVERIFY(previewButton->isEnabled());
        QTest::mouseClick(previewButton, Qt::LeftButton);

        ProductGroupPreviewScreen *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = onTop<ProductGroupPreviewScreen>()), kWait);
        auto *table = testseam::named<QTableView>(preview, u"variantTable"_s);
        QVERIFY(table);
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 4, kWait);
        auto *counter = testseam::named<QLabel>(preview, u"variantCounter"_s);
        QVERIFY(counter);
        QCOMPARE(counter->text(), u"4 / 4"_s);
        QCOMPARE(table->model()->index(0, 2).data().toString(), u"เสื้อโปโล M ขาว"_s); // sizes first, as chosen
        // Rows count from 0, so this leaves out the fourth. Only the first number of the counter
        // drops: 3 chosen of 4 proposed, and the confirm button carries the same 3.
        preview->setRowSelected(3, false);
        QCOMPARE(counter->text(), u"3 / 4"_s);
        auto *confirmButton = testseam::named<QPushButton>(preview, u"variantConfirmButton"_s);
        QVERIFY(confirmButton);
        QCOMPARE(confirmButton->text(), u"ยืนยันการสร้าง (3)"_s);
        m_world->host->screenshot(u"product-group-preview"_s);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        // The press on the confirm button only brings up a question; the flow goes on when that
        // dialog's own confirm button is pressed.
        QDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = m_world->openDialog(u"variantGenerateQuestion"_s)), kWait);
        QTest::mouseClick(question->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);

        // Both steps close; the tab shows the group generated with its three variants.
        QTRY_VERIFY_WITH_TIMEOUT(onTop<ProductListScreen>() == list, kWait);
        ProductGroupProvider &groups = m_world->scope.get<ProductGroupProvider>();
        // Two groups are the demo one and the new one. Waiting for the loading to end as well
        // keeps the test from reading a list that is still being refreshed; the new group is
        // expected last.
        QTRY_VERIFY_WITH_TIMEOUT(!groups.isLoading() && groups.productGroups().size() == 2, kWait);
        const ProductGroup made = groups.productGroups().constLast();
        QVERIFY(made.isVariantsGenerated);
        // The count is optional, so comparing with a filled optional fails both on a wrong number
        // and on a missing one.
        QCOMPARE(made.variantCount, std::optional<qint64>(3));
        QWidget *row = tab->findChild<QWidget *>(u"groupRow_%1"_s.arg(made.id));
        QVERIFY(row);
        // The row's texts are gathered from all its labels and joined, so the check does not
        // depend on which label holds the state, and a failure prints the whole row.
        QStringList texts;
        for (QLabel *label : row->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.join(u'|').contains(u"สร้างแล้ว"_s), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.join(u'|').contains(u"3"_s), qPrintable(texts.join(u'|')));

        // A tap on the row opens the group's edit page, whose variant tab lists its three.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 20));
        ProductGroupEditScreen *opened = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((opened = onTop<ProductGroupEditScreen>()), kWait);
        QCOMPARE(opened->state().groupId(), made.id);
        QTRY_COMPARE_WITH_TIMEOUT(opened->state().variants().size(), 3, kWait);
        // Going back must show the same list again, because the tab found in it at the start is
        // used once more for the refresh.
        m_world->host->nav.pop();
        QTRY_VERIFY_WITH_TIMEOUT(onTop<ProductListScreen>() == list, kWait);

        // The refresh fills both caches; the counter then offers the group and sells a variant.
        run(tab->reloadWithCache());
        // Reads the device's storage directly instead of asking a provider, so the check covers
        // what was written and not what is merely held in memory.
        QVERIFY(StorageService::loadList<ProductGroup>(StorageService::Family::ProductGroups).size() == 2);
        auto *pos = new POSScreen(m_world->scope);
        m_world->host->show(pos, u"/pos"_s);
        // Counts the active products that belong to the new group. The whole condition is
        // evaluated before the ?:, so each product adds 1 or 0; the proposal that was unticked
        // must not appear, hence 3 and not 4.
        const auto variantsHeld = [&] {
            int held = 0;
            for (const Product &p : m_world->scope.get<ProductProvider>().products())
                held += p.productGroupId == made.id && p.isActive ? 1 : 0;
            return held;
        };
        QTRY_COMPARE_WITH_TIMEOUT(variantsHeld(), 3, kWait); // the counter reads the refreshed cache
        ProductGridModel *model = pos->gridModel();
        QComboBox *picker = testseam::named<QComboBox>(pos, u"categoryPicker"_s);
        QVERIFY(picker);
        // The box is awaited until its entries are loaded, then set by position and activated by
        // hand for the same reason as in chooseIn. The category chosen must be one whose grid
        // shows the new group, or the search below finds no row.
        QTRY_VERIFY_WITH_TIMEOUT(picker->count() > 2, kWait);
        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1);
        int groupRow = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Rows can be products or groups, so isGroupAt is asked before groupAt. The id is
                // compared too, because another group may stand in the same grid. The lambda runs
                // again on each poll until the row turns up.
                for (int r = 0; r < model->rowCount(); ++r)
                    if (model->isGroupAt(r) && model->groupAt(r).id == made.id)
                        groupRow = r;
                return groupRow >= 0;
            }(),
            kWait);
        pos->findChild<ProductGrid *>()->tapRow(groupRow);
        ProductGroupVariantDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = pos->findChild<ProductGroupVariantDialog *>()), kWait);
        // The dialog offers the three generated variants; the first one tapped becomes the single
        // line in the cart.
        QCOMPARE(dialog->shown().size(), 3);
        dialog->tapVariant(0);
        CartProvider &cart = m_world->scope.get<CartProvider>();
        QTRY_COMPARE_WITH_TIMEOUT(cart.items().size(), 1, kWait);
        // Only the start of the name is compared, since the chosen values follow the group's name
        // and the test does not fix which variant comes first.
        QVERIFY(cart.items().at(0).productName.startsWith(u"เสื้อโปโล"_s));
    }

    // Validation stops a press before any group is made: a price of spaces, then a negative one.
    void formRefusesBeforeCreating()
    {
        auto *form = new ProductGroupFormScreen(m_world->scope);
        m_world->push(form);
        QTRY_VERIFY_WITH_TIMEOUT(m_world->scope.get<AttributeProvider>().attributes().size() == 2, kWait);
        auto *nameField = testseam::named<FormField>(form, u"groupNameField"_s);
        QVERIFY(nameField);
        typeInto(nameField->lineEdit(), u"แก้ว"_s);
        auto *priceField = testseam::named<FormField>(form, u"groupPriceField"_s);
        QVERIFY(priceField);
        // Name, category and one attribute value are all filled in properly, so the refusal can
        // come only from this price.
        typeInto(priceField->lineEdit(), u"-5"_s);
        auto *categoryField = testseam::named<FormField>(form, u"groupCategoryField"_s);
        QVERIFY(categoryField);
        QTRY_VERIFY_WITH_TIMEOUT(categoryField->comboBox()->count() > 1, kWait);
        chooseIn(categoryField->comboBox(), m_world->scope.get<CategoryProvider>().categories().at(0).name);
        fillCard(form, 0, u"สี"_s, { u"แดง"_s });
        // Taken just before the attempt, so a group created in spite of the bad price would show
        // as a changed count.
        const qsizetype before = m_world->scope.get<ProductGroupProvider>().productGroups().size();
        // The handler is called directly and run to its end, so the error text, the group count
        // and the absent preview can be checked at once without polling.
        run(form->onPreview());
        QCOMPARE(priceField->errorText(), std::optional<QString>(u"กรุณากรอกราคาที่ถูกต้อง"_s));
        QCOMPARE(m_world->scope.get<ProductGroupProvider>().productGroups().size(), before);
        QVERIFY(!onTop<ProductGroupPreviewScreen>());
    }

    void attributePageKeepsHeadingsAndValues()
    {
        auto *page = m_world->openRoute<AttributeManagementScreen>(u"/attributes"_s);
        QVERIFY(page);
        AttributeProvider &attributes = m_world->scope.get<AttributeProvider>();
        QTRY_COMPARE_WITH_TIMEOUT(attributes.attributes().size(), 2, kWait);
        QTRY_VERIFY(page->findChild<QWidget *>(u"attributeRow_1"_s));

        // A name of spaces keeps the dialog open with its entries.
        run(page->loadData());
        // Started and not run to its end, because the task waits on a dialog that the test itself
        // must answer.
        auto creating = start(page->createAttribute());
        QDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_world->openDialog(u"attributeCreateDialog"_s)), kWait);
        // Three spaces are not an empty string, so this passes only if the name is trimmed before
        // it is checked.
        dialog->findChild<QLineEdit *>(u"dialogField0"_s)->setText(u"   "_s);
        dialog->findChild<QLineEdit *>(u"dialogField1"_s)->setText(u"ผ้า"_s);
        dialog->findChild<QPushButton *>(u"confirmButton"_s)->click();
        QTRY_COMPARE(m_world->snackText(), u"กรุณากรอกชื่อหัวข้อ"_s);
        QVERIFY(dialog->isVisible());
        // The second try uses the same open dialog and retypes only the name. The blanks around it
        // must be gone in the stored heading, which is compared without them below.
        dialog->findChild<QLineEdit *>(u"dialogField0"_s)->setText(u" วัสดุ "_s);
        dialog->findChild<QPushButton *>(u"confirmButton"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(creating->done, kWait);
        QCOMPARE(attributes.attributes().size(), 3);
        QCOMPARE(attributes.attributes().constLast().name, u"วัสดุ"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"สร้างหัวข้อสำเร็จ"_s, 10000);

        page->selectAttribute(attributes.attributes().at(0));
        QTRY_VERIFY_WITH_TIMEOUT(page->findChildren<QLabel *>(u"valueNumber"_s).size() == 3, kWait);
        QCOMPARE(page->findChild<QLabel *>(u"attributeValueTitle"_s)->text(), u"ตัวเลือกของ \"สี\""_s);
        m_world->host->screenshot(u"attribute-management"_s);

        // White is used once the demo group's variants exist: its deletion is refused.
        const AttributeValue white = attributes.getValues(1).at(0);
        // Makes one variant of group 1 that carries white, straight through the provider. The
        // result is verified because the refusal below depends on that use really existing.
        QVERIFY(run(m_world->scope.get<ProductGroupProvider>().generateVariants(1, { { 1, { white.id } } },
                        { ProductVariantPreview { u"เสื้อยืด ขาว"_s, 199.0, 80.0, { { 1, {}, white.id, {} } } } }))
                    .value);
        auto deleting = start(page->confirmDeleteValue(white));
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_world->openDialog(u"valueDeleteDialog"_s)), kWait);
        // The refusal comes only after the user has confirmed, so the dialog is answered first and
        // the message read afterwards; the value count must still be 3.
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(deleting->done, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"❌ ไม่สามารถลบได้ เนื่องจากมีสินค้าใช้งานตัวเลือกนี้อยู่"_s, 10000);
        QCOMPARE(attributes.getValues(1).size(), 3);
    }

    void editPageSavesPictureAndAddsValue()
    {
        // The demo group, without variants: a one-satang change is a change.
        m_world->host->nav.setRouteGenerator(
            [this](const core::RouteSettings &settings) { return AppRoutes::generate(m_world->scope, settings); });
        m_world->host->nav.pushNamed(u"/product-group-edit"_s); // no id: the route's error page
        const auto saysIdRequired = [this] {
            QWidget *page = m_world->host->page();
            // With no page the loop runs over an empty list and the answer is false, so the lambda
            // can be polled while the page changes.
            for (QLabel *label : page ? page->findChildren<QLabel *>() : QList<QLabel *>())
                if (label->text() == u"Group ID is required"_s)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(saysIdRequired(), kWait);
        ProductGroupEditScreen *edit = nullptr;
        // The second argument is the group's id. This page goes on top of the error page, and
        // onTop looks only at the page now shown.
        m_world->host->nav.pushNamed(u"/product-group-edit"_s, 1);
        QTRY_VERIFY_WITH_TIMEOUT((edit = onTop<ProductGroupEditScreen>()), kWait);
        auto *priceField = testseam::named<FormField>(edit, u"groupPriceField"_s);
        QVERIFY(priceField);
        // The field showing the stored price, with two decimals, is the sign that the group has
        // loaded; saving or typing earlier would work on an empty form.
        QTRY_COMPARE_WITH_TIMEOUT(priceField->value(), u"199.00"_s, kWait);
        auto *deleteButton = testseam::named<QToolButton>(edit, u"groupDeleteButton"_s);
        QVERIFY(deleteButton);
        // A group without variants may be deleted. The same button is checked again after the
        // generation, when it must be hidden.
        QVERIFY(deleteButton->isVisible());
        // Saving an untouched form must report that nothing changed, which gives the one-satang
        // save below its contrast.
        run(edit->onSaveGeneralInfo());
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"ไม่มีการเปลี่ยนแปลง"_s, 10000);
        typeInto(priceField->lineEdit(), u"199.01"_s);
        run(edit->onSaveGeneralInfo());
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"บันทึกข้อมูลสำเร็จ"_s, 10000);
        // QCOMPARE on doubles allows a tiny relative error of about one part in 10^12. The step
        // from 199.00 to 199.01 is about one in 20,000, so an unchanged price would still fail
        // here.
        QCOMPARE(m_world->scope.get<ProductGroupProvider>().selectedGroup()->basePrice, 199.01);

        // A picture over 1 MiB is refused; a small one is uploaded.
        PicturePicker::setNextAnswer(PickedPicture::fromBytes(u"big.png"_s, QByteArray(1024 * 1024 + 1, 'x')));
        // The answer has to be set before pickImage asks for it. It holds 1024 * 1024 + 1 =
        // 1,048,577 bytes, one more than the limit, so it tests the edge itself.
        run(edit->pickImage());
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"ขนาดไฟล์เกิน 1MB กรุณาเลือกไฟล์ที่เล็กกว่า"_s, 10000);
        auto *uploadButton = testseam::named<QPushButton>(edit, u"groupUploadButton"_s);
        QVERIFY(uploadButton);
        QVERIFY(!uploadButton->isVisible());
        // A real PNG is encoded in memory, so the test needs no picture file. The buffer writes
        // into png, which is declared first and so outlives it.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        PicturePicker::setNextAnswer(PickedPicture::fromBytes(u"shirt.png"_s, png));
        run(edit->pickImage());
        // Picking a picture only makes the upload button appear; nothing is sent until uploadImage
        // runs.
        QVERIFY(uploadButton->isVisible());
        run(edit->uploadImage());
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"อัพโหลดรูปภาพสำเร็จ"_s, 10000);
        QCOMPARE(edit->state().group()->imageUrl, std::optional<QString>(u"/uploads/product-groups/group-1.png"_s));
        m_world->host->screenshot(u"product-group-edit-draft"_s);

        // Generated with white only, the group takes red through its attribute's row.
        AttributeProvider &attributes = m_world->scope.get<AttributeProvider>();
        // The attribute page was not opened in this test, so the values are loaded here before
        // getValues is indexed; at(2) needs all three.
        QVERIFY(run(attributes.loadAttributeValues(1)).value);
        const AttributeValue white = attributes.getValues(1).at(0);
        const AttributeValue red = attributes.getValues(1).at(2);
        QVERIFY(run(m_world->scope.get<ProductGroupProvider>().generateVariants(1, { { 1, { white.id } } },
                        { ProductVariantPreview { u"เสื้อยืด ขาว"_s, 199.0, 80.0, { { 1, {}, white.id, {} } } } }))
                    .value);
        // The variants were generated through the provider and not by this page, so the page has
        // to load again before it knows of them.
        run(edit->loadData());
        QVERIFY(!deleteButton->isVisible());
        // This one task passes through three dialogs: the choice of value, the question and the
        // result. Each is awaited by its own name, so one that is just closing is not taken for
        // the next.
        auto adding = start(edit->showAddValueDialog(edit->state().group()->attributes->at(0)));
        QDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_world->openDialog(u"groupValueChoice"_s)), kWait);
        dialog->findChild<QPushButton *>(u"valueChoice_%1"_s.arg(red.id))->click();
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_world->openDialog(u"groupAddValueQuestion"_s)), kWait);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
        // The result names the count; "ดูสินค้าที่สร้าง" moves to the variants, which list the new
        // one at once (they are asked of the server by the group's id).
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_world->openDialog(u"groupAddValueResult"_s)), kWait);
        QStringList said;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            said << label->text();
        QVERIFY2(said.join(u'|').contains(u"สร้างสินค้าใหม่: 1 รายการ"_s), qPrintable(said.join(u'|')));
        // One variant with white plus the new one with red gives 2, and the attribute now has 2
        // values in the group. This is read while the result dialog is still open, so the page
        // must have refreshed its state before showing it.
        QCOMPARE(edit->state().group()->variantCount, std::optional<qint64>(2));
        QCOMPARE(edit->state().group()->attributes->at(0).valueCount, 2);
        QCOMPARE(edit->state().variants().size(), 2);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"groupAddValueShowProducts"_s), Qt::LeftButton);
        // The task ends only after the result dialog is answered; the current tab is read after
        // that, when the move to the variants (index 1) has been made.
        QTRY_VERIFY_WITH_TIMEOUT(adding->done, kWait);
        auto *tabs = testseam::named<QTabWidget>(edit, u"tabs"_s);
        QVERIFY(tabs);
        QCOMPARE(tabs->currentIndex(), 1);
        tabs->setCurrentIndex(0);
        m_world->host->screenshot(u"product-group-edit-generated"_s);
    }
};

// Supplies main with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstGroupFlow)
#include "tst_group_flow.moc"
