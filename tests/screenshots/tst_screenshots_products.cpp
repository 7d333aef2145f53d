// Pictures of the catalogue: products over a shop of 100,000 with their forms, units and
// barcode dialogs, categories, product groups, the bill of materials, the favourites board,
// the price lists and the product notes.
#include "../common/named_widget.h"
#include "screenshot_support.h"

#include "../common/named_widget.h"

#include "providers/labels/label_printer_provider.h"

#include "providers/product_groups/attribute_provider.h"
#include "providers/product_groups/product_group_edit_state.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/bom_provider.h"
#include "providers/products/product_provider.h"
#include "routes/bom_routes.h"
#include "screens/labels/label_dialogs.h"
#include "screens/notes/product_note_management_screen.h"
#include "screens/pins/pin_item_picker.h"
#include "screens/pins/product_pin_management_screen.h"
#include "screens/pricelists/pricelist_detail_screen.h"
#include "screens/pricelists/pricelist_form_screen.h"
#include "screens/pricelists/pricelist_list_screen.h"
#include "screens/product_groups/attribute_management_screen.h"
#include "screens/product_groups/product_group_edit_screen.h"
#include "screens/product_groups/product_group_form_screen.h"
#include "screens/product_groups/product_group_list_screen.h"
#include "screens/product_groups/product_group_preview_screen.h"
#include "screens/products/bom_management_screen.h"
#include "screens/products/bom_material_picker.h"
#include "screens/products/category_form_screen.h"
#include "screens/products/category_list_screen.h"
#include "screens/products/packaging_form_dialog.h"
#include "screens/products/packaging_management_section.h"
#include "screens/products/product_detail_screen.h"
#include "screens/products/product_form_screen.h"
#include "screens/products/product_group_list_tab.h"
#include "screens/products/product_import_screen.h"
#include "screens/products/product_list_screen.h"
#include "services/products/product_service.h"
#include "widgets/form_field.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace shots;

// Drives the catalogue pages by route and takes their pictures once the data is there. The test
// and the pages share the providers in the program's scope: the test waits on them, reads loaded
// attributes and groups from them, and makes some changes through them instead of by clicks.
// productPages() runs over a shop with 100,000 added products and hands over to shootFormUnits()
// and shootGroupPages(), which need its signed-in program. The recipe and favourites tests restart
// the shop with their own data; the last one uses the shop without a restart.
class TestScreenshotsProducts final : public ScreenshotTest
{
    Q_OBJECT

private:
    // The form of the demo's first product scrolled down to its packaging units, then the unit
    // dialog of its first unit.
    void shootFormUnits(Program &program, const QList<Product> &shown)
    {
        // Product 1 is searched for among the rows the list page has loaded, so it must be one of
        // them; the check below stops the helper before the end iterator is used.
        const auto withUnits = std::find_if(shown.cbegin(), shown.cend(), [](const Product &p) { return p.id == 1; });
        QVERIFY(withUnits != shown.cend());
        auto *form = new ProductFormScreen(program.scope(), *withUnits);
        program.nav().push(form);
        PackagingManagementSection *section = testseam::named<PackagingManagementSection>(form, u"packagingSection"_s);
        QVERIFY(section);
        // isLoading() is also false before the first load has begun, so loadCount() has to confirm
        // that one has taken place. The list pages below are awaited with the same pair.
        QTRY_VERIFY_WITH_TIMEOUT(section->loadCount() > 0 && !section->isLoading(), 30000);
        QVERIFY(!section->packagings().isEmpty());
        // Kept at the bottom, where the units are, through the window's resizes.
        QScrollBar *bar = form->findChild<QScrollArea *>()->verticalScrollBar();
        // The range changes when a resize or a late row alters the form's height, and the bar then
        // goes to the new maximum. The bar is also the context object, so the connection ends with
        // it.
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
        // The signal comes only on a change, so the present maximum is set by hand once.
        bar->setValue(bar->maximum());
        shoot(program, u"product_form_units"_s);
        // The window is the parent, not the form, so the dialog does not depend on the form that
        // is popped next.
        auto *dialog = new PackagingFormDialog(section->packagings().constFirst(), {}, &program.window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        shootDialog(dialog, u"packaging_unit_dialog"_s);
        program.nav().pop();
    }

    // The product group pages: the list, the attributes with one selected, the creation form
    // with two attribute cards, the preview of their four variants, and the edit page of a draft
    // and of a generated group.
    void shootGroupPages(Program &program)
    {
        program.nav().pushReplacementNamed(u"/product-groups"_s);
        ProductGroupListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<ProductGroupListScreen *>()) && list->isVisible()
                && testseam::named<ProductGroupListTab>(list, u"ProductGroupListTab"_s)->state().loadCount() > 0,
            30000);
        shoot(program, u"product_group_list"_s);

        // The page fills this same provider, so the test can wait on it and read the attributes
        // from it.
        AttributeProvider &attributes = program.scope().get<AttributeProvider>();
        program.nav().pushReplacementNamed(u"/attributes"_s);
        AttributeManagementScreen *attributePage = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((attributePage = program.page()->findChild<AttributeManagementScreen *>())
                && attributes.attributes().size() >= 2,
            30000);
        // Selecting an attribute brings its values into the provider. The second attribute is not
        // selected, so its values are asked for by hand further down.
        attributePage->selectAttribute(attributes.attributes().at(0));
        QTRY_VERIFY_WITH_TIMEOUT(attributes.hasLoadedValues(attributes.attributes().at(0).id), 30000);
        shoot(program, u"attribute_management"_s);

        // The two attributes are told apart by position alone: the first is taken as colour, the
        // second as size. Each needs two values or more, as at(1) is read from both lists.
        const qint64 colour = attributes.attributes().at(0).id;
        const qint64 size = attributes.attributes().at(1).id;
        QVERIFY(tasktest::run(attributes.loadAttributeValues(size)).value);
        const QList<AttributeValue> colours = attributes.getValues(colour);
        const QList<AttributeValue> sizes = attributes.getValues(size);
        auto *form = new ProductGroupFormScreen(program.scope());
        program.nav().push(form);
        QTRY_VERIFY(form->isVisible());
        auto *nameField = testseam::named<FormField>(form, u"groupNameField"_s);
        QVERIFY(nameField);
        nameField->setText(u"เสื้อโปโล"_s);
        for (const auto &[index, attribute, values] :
            { std::tuple { 0, size, QList<AttributeValue> { sizes.at(0), sizes.at(1) } },
                std::tuple { 1, colour, QList<AttributeValue> { colours.at(0), colours.at(1) } } }) {
            // Each press adds one card, and index then points at it: card 0 gets the size, card 1
            // the colour. The presses must keep step with the indexes.
            auto *addCardButton = testseam::named<QPushButton>(form, u"groupAddAttributeButton"_s);
            QVERIFY(addCardButton);
            addCardButton->click();
            form->chooseAttribute(index, attribute);
            for (const AttributeValue &value : values) {
                QPushButton *chip = nullptr;
                // A chip exists only after the attribute's values have reached its card, so it is
                // awaited by the value's id before it is clicked.
                QTRY_VERIFY_WITH_TIMEOUT(
                    (chip = form->findChild<QPushButton *>(u"valueChip_%1"_s.arg(value.id))), 30000);
                chip->click();
            }
        }
        shoot(program, u"product_group_form"_s);
        // The form is left without saving; the group used from here on is created through the
        // provider.
        program.nav().pop();

        ProductGroupProvider &groups = program.scope().get<ProductGroupProvider>();
        const auto created = tasktest::run(groups.createProductGroup(u"เสื้อโปโล"_s, 1, u"ผ้าคอตตอน 100%"_s, 250.0));
        QVERIFY(created.value);
        // Two sizes by two colours give 2 x 2 = 4 variants, the row count the preview is awaited
        // with.
        const QList<ProductGroupAttribute> chosen { { size, { sizes.at(0).id, sizes.at(1).id } },
            { colour, { colours.at(0).id, colours.at(1).id } } };
        auto *preview = new ProductGroupPreviewScreen(program.scope(), created.value->id, chosen);
        program.nav().push(preview);
        QTRY_VERIFY_WITH_TIMEOUT(
            preview->isVisible() && !preview->isLoading() && preview->state().rows().size() == 4, 30000);
        // Rows count from 0, so 3 is the last of the four; the picture shows three chosen and one
        // left out.
        preview->setRowSelected(3, false);
        shoot(program, u"product_group_preview"_s);
        program.nav().pop();

        // Shot before generateVariants() runs, because the same group is no draft after it.
        auto *draft = new ProductGroupEditScreen(program.scope(), created.value->id);
        program.nav().push(draft);
        QTRY_VERIFY_WITH_TIMEOUT(draft->isVisible() && draft->state().group() && !draft->state().isLoading(), 30000);
        shoot(program, u"product_group_edit_draft"_s);
        program.nav().pop();
        // The preview's answer stays in the shared provider after its page is popped. The first
        // three variants are taken, matching the three rows left selected there.
        const QList<ProductVariantPreview> variants = groups.previewResponse()->variants.mid(0, 3);
        QVERIFY(tasktest::run(groups.generateVariants(created.value->id, chosen, variants)).value);
        // A second page for the same id, built after the generation so that it loads the group
        // with its variants.
        auto *generated = new ProductGroupEditScreen(program.scope(), created.value->id);
        program.nav().push(generated);
        QTRY_VERIFY_WITH_TIMEOUT(
            generated->isVisible() && generated->state().group() && !generated->state().isLoading(), 30000);
        shoot(program, u"product_group_edit_generated"_s);
        auto *tabs = testseam::named<QTabWidget>(generated, u"tabs"_s);
        QVERIFY(tabs);
        tabs->setCurrentIndex(1);
        shoot(program, u"product_group_edit_variants"_s);
        program.nav().pop();
    }

private Q_SLOTS:
    // The catalogue pages over a shop of 100,000 products.
    void productPages_data() { languageRows(); }
    void productPages()
    {
        standin::StandinOptions options;
        options.extraProducts = 100000;
        QVERIFY2(restartShop(options), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"admin"_s, u"admin1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/products"_s);
        ProductListScreen *products = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((products = program.page()->findChild<ProductListScreen *>()) && products->isVisible()
                && products->loadCount() > 0 && !products->isLoading(),
            30000);
        // The added products come on top of the shop's own, so the total must be above 100,000,
        // not equal to it.
        QVERIFY(products->totalRecords() > 100000);
        shoot(program, u"products"_s);
        auto *tabs = testseam::named<QTabWidget>(products, u"productTabs"_s);
        QVERIFY(tabs);
        tabs->setCurrentIndex(1);
        auto *groupTab = products->findChild<ProductGroupListTab *>();
        QTRY_VERIFY_WITH_TIMEOUT(groupTab && groupTab->state().loadCount() > 0, 30000);
        shoot(program, u"product_groups_tab"_s);
        tabs->setCurrentIndex(0);
        // A copy, so the forms and dialogs below keep their product even if the page loads its
        // rows again.
        const Product first = products->products().constFirst();
        shootPushed(program, new ProductFormScreen(program.scope(), std::nullopt), u"product_form"_s);
        shootPushed(program, new ProductFormScreen(program.scope(), first), u"product_form_edit"_s);
        shootFormUnits(program, products->products());
        // The dialog is made inside the function, so the test finds it afterwards among the page's
        // children and waits for its loading to end.
        showPrintBarcodeDialog(program.page(), program.scope().get<LabelPrinterProvider>(), first);
        PrintBarcodeDialog *labels = nullptr;
        QTRY_VERIFY((labels = program.page()->findChild<PrintBarcodeDialog *>()) && !labels->isLoading());
        shootDialog(labels, u"dialog_print_barcode"_s);
        // Made in memory and not stored: 6 pieces at 150 come to 25 each. The last barcode digit
        // agrees with the EAN-13 sum: 29 + 3 x 28 = 113, and 7 brings it to 120.
        ProductPackaging pack;
        pack.name = u"แพ็ค 6 ขวด"_s;
        pack.quantityPerPackage = 6;
        pack.pricePerPackage = 150;
        pack.barcode = u"8850123456787"_s;
        showPrintPackagingBarcodeDialog(program.page(), program.scope().get<LabelPrinterProvider>(), first, pack);
        PrintPackagingBarcodeDialog *packLabels = nullptr;
        QTRY_VERIFY(
            (packLabels = program.page()->findChild<PrintPackagingBarcodeDialog *>()) && !packLabels->isLoading());
        shootDialog(packLabels, u"dialog_print_packaging_barcode"_s);

        program.nav().pushReplacementNamed(u"/categories"_s);
        CategoryListScreen *categories = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((categories = program.page()->findChild<CategoryListScreen *>())
                && categories->isVisible() && categories->state().list().loadCount() > 0
                && !categories->state().list().isLoading(),
            30000);
        shoot(program, u"categories"_s);
        shootPushed(program, new CategoryFormScreen(program.scope(), std::nullopt), u"category_form"_s);
        // The edit form needs a record to show, so the shop must have at least one category.
        shootPushed(program, new CategoryFormScreen(program.scope(), categories->state().list().records().constFirst()),
            u"category_edit"_s);
        shootGroupPages(program);
        program.nav().pushReplacementNamed(u"/product-import"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<ProductImportScreen *>()
                && program.page()->findChild<ProductImportScreen *>()->isVisible(),
            30000);
        shoot(program, u"product_import"_s);
        program.nav().pushReplacementNamed(u"/product-detail"_s);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<ProductDetailScreen *>()
                && program.page()->findChild<ProductDetailScreen *>()->isVisible(),
            30000);
        shoot(program, u"product_detail"_s);
        // The longest code the scanner hands over, unknown: its warning takes two lines, both shown.
        auto *detail = program.page()->findChild<ProductDetailScreen *>();
        // The 49 characters are sent to the page itself, not to an entry field, the way a
        // scanner's keys arrive. No Enter follows them.
        QTest::keyClicks(detail, u"UNKNOWN-CODE-0123456789-ABCDEFGHIJ-0123456789-XYZ"_s);
        auto *message = testseam::named<QLabel>(detail, u"productDetailMessage"_s);
        QVERIFY(message);
        QTRY_VERIFY_WITH_TIMEOUT(message->isVisibleTo(detail), 30000);
        // The label's width has to be final first, because the height its text needs at that width
        // is compared with two line spacings next.
        settle();
        // Two lines at least: the layout checks then see the box hold both.
        QVERIFY2(message->heightForWidth(message->width()) >= 2 * message->fontMetrics().lineSpacing(),
            qPrintable(message->text()));
        shoot(program, u"product_detail_not_found"_s);
        reportFaults();
    }

    void bomPages_data() { languageRows(); }
    void bomPages()
    {
        QVERIFY2(restartShop(), qPrintable(m_shop->errorString()));
        QSqlDatabase db = m_shop->database();
        QString seedError;
        // The recipes are written into the new shop before the program signs in, so the page's
        // first load finds them.
        QVERIFY2(standin::BomRoutes::seed(db, u"2026-01-01T00:00:00.000000Z"_s, &seedError), qPrintable(seedError));
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        // The product is found by its name, and exactly one match is required so that the page
        // opens on the intended product.
        const auto found = tasktest::run(ProductService().getAllProducts(u"โกโก้เย็น"_s));
        QVERIFY(found.value && found.value->size() == 1);
        const Product produced = found.value->constFirst();
        BomProvider &holder = program.scope().get<BomProvider>();
        program.nav().pushReplacementNamed(u"/bom-management"_s, produced.toJson().toVariantMap());
        BomManagementScreen *screen = nullptr;
        // The provider is idle before its load starts as well as after it, so the loaded product's
        // id is compared too.
        QTRY_VERIFY_WITH_TIMEOUT((screen = program.page()->findChild<BomManagementScreen *>()) && screen->isVisible()
                && holder.loadedProductId() == std::optional<qint64>(produced.id) && !holder.isLoading(),
            30000);
        shoot(program, u"bom_management"_s);
        // An edit brings the save button onto the title bar.
        holder.updateQuantity(0, 25);
        // The quantity was changed on the provider, not typed, and the page follows it. The button
        // must exist already; only its showing is awaited.
        auto *saveButton = testseam::named<QPushButton>(screen, u"bomSaveButton"_s);
        QVERIFY(saveButton);
        QTRY_VERIFY(saveButton->isVisible());
        shoot(program, u"bom_management_edited"_s);

        auto *addButton = testseam::named<QPushButton>(screen, u"bomAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        BomMaterialPicker *picker = nullptr;
        // The material list may fill after the picker opens, and a row has to exist before it can
        // be clicked.
        QTRY_VERIFY_WITH_TIMEOUT((picker = program.window.findChild<BomMaterialPicker *>()) && picker->isVisible()
                && testseam::named<QListView>(picker, u"bomMaterialList"_s)->model()->rowCount() > 0,
            30000);
        auto *list = testseam::named<QListView>(picker, u"bomMaterialList"_s);
        QVERIFY(list);
        // Row 1 is the second material, so at least two are needed. Clicks on a list view belong
        // on its viewport, and visualRect() gives viewport coordinates.
        const QModelIndex row = list->model()->index(1, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        auto *quantityField = testseam::named<QLineEdit>(picker, u"bomMaterialQuantity"_s);
        QVERIFY(quantityField);
        // The entry's showing is the sign that the click has chosen a material.
        QTRY_VERIFY(quantityField->isVisible());
        shootDialog(picker, u"dialog_bom_material_picker"_s);

        // A produced product the server does not know: the failed load's banner over the empty view.
        Product unknown = produced;
        // Only the copy is changed, so produced keeps its own id. The barcode is dropped too, so
        // the copy carries no code that belongs to the real product.
        unknown.id = 999999;
        unknown.barcode.reset();
        program.nav().pushReplacementNamed(u"/bom-management"_s, unknown.toJson().toVariantMap());
        // The earlier page is of the same class, so the product's id shows that the new one is up.
        // The wait ends on an error, since this load is meant to fail.
        QTRY_VERIFY_WITH_TIMEOUT((screen = program.page()->findChild<BomManagementScreen *>()) && screen->isVisible()
                && screen->product().id == unknown.id && !holder.isLoading() && holder.error().has_value(),
            30000);
        shoot(program, u"bom_management_failed"_s);
        reportFaults();
    }

    void pinPages_data() { languageRows(); }
    void pinPages()
    {
        // The demo's board: every position up to 300, a generated group to offer.
        standin::StandinOptions options;
        options.demoProduction = true;
        QVERIFY2(restartShop(options), qPrintable(m_shop->errorString()));
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/product-pins"_s);
        ProductPinManagementScreen *pins = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pins = program.page()->findChild<ProductPinManagementScreen *>()) && pins->isVisible()
                && pins->state().face() == PinManagementState::Face::grid,
            30000);
        // The board can be up before these two providers have finished, so both are waited for
        // before the cards and the picker's offer are shot.
        ProductGroupProvider &groups = program.scope().get<ProductGroupProvider>();
        ProductProvider &catalogue = program.scope().get<ProductProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(
            !groups.isLoading() && !catalogue.isLoading() && !catalogue.products().isEmpty(), 30000);
        // Filled product and group cards first, then the empty positions.
        shoot(program, u"pin_management"_s);
        auto *onlyFilled = testseam::named<QCheckBox>(pins, u"pinOnlyFilled"_s);
        auto *pinSearch = testseam::named<QLineEdit>(pins, u"pinSearch"_s);
        QVERIFY(onlyFilled && pinSearch);
        // The filter and a search that fits no card give the board's empty answer; both are taken
        // back after the picture.
        onlyFilled->setChecked(true);
        pinSearch->setText(u"zzz"_s);
        shoot(program, u"pin_management_none_found"_s);
        pinSearch->clear();
        onlyFilled->setChecked(false);

        // Built directly for position 4 with the page's current offer, instead of by a click on a
        // card.
        auto *picker = new PinItemPicker(4, pins->state().offer(), &program.window);
        picker->show();
        shootDialog(picker, u"dialog_pin_picker"_s);
        // No WA_DeleteOnClose is set here, so the picker is deleted by hand; otherwise it could
        // live as long as the window.
        delete picker;
        reportFaults();
    }

    void pricelistAndNotePages_data() { languageRows(); }
    void pricelistAndNotePages()
    {
        pointAtShop();
        Program program;
        QVERIFY(signInTo(program, u"manager"_s, u"manager1234"_s, u"/shift-open"_s));

        program.nav().pushReplacementNamed(u"/pricelists"_s);
        PricelistListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<PricelistListScreen *>()) && list->isVisible()
                && list->state().face() == PricelistListState::Face::rows,
            30000);
        shoot(program, u"pricelist_list"_s);
        // A copy of the last row, used by the detail page and the edit form. constLast() needs a
        // list that is not empty, so the wait for rows has to come first.
        const Pricelist shown = list->state().pricelists().constLast();
        list->showSearchDialog();
        QDialog *search = nullptr;
        QTRY_VERIFY((search = program.window.findChild<QDialog *>(u"pricelistSearchDialog"_s)) && search->isVisible());
        shootDialog(search, u"pricelist_search"_s);

        auto *detail = new PricelistDetailScreen(program.scope(), shown);
        program.nav().push(detail);
        // The prices are an optional part of the record, so they are waited for besides the face;
        // the face alone would not prove them loaded.
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && detail->state().face() == PricelistDetailState::Face::shown
                && detail->state().pricelist().prices,
            30000);
        shoot(program, u"pricelist_detail"_s);
        program.nav().pop();
        // With nullopt the form is for a new price list; with shown it edits that one.
        shootPushed(program, new PricelistFormScreen(program.scope(), std::nullopt), u"pricelist_form_new"_s);
        shootPushed(program, new PricelistFormScreen(program.scope(), shown), u"pricelist_form_edit"_s);

        program.nav().pushReplacementNamed(u"/product-note-management"_s);
        ProductNoteManagementScreen *notes = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((notes = program.page()->findChild<ProductNoteManagementScreen *>())
                && notes->isVisible() && notes->state().face() == NoteManagementState::Face::rows,
            30000);
        shoot(program, u"note_management"_s);
        auto *addButton = testseam::named<QPushButton>(notes, u"noteAddButton"_s);
        QVERIFY(addButton);
        QTest::mouseClick(addButton, Qt::LeftButton);
        QDialog *add = nullptr;
        QTRY_VERIFY((add = program.window.findChild<QDialog *>(u"noteDialog"_s)) && add->isVisible());
        shootDialog(add, u"note_add"_s);
        reportFaults();
    }
};

QTEST_MAIN(TestScreenshotsProducts)
#include "tst_screenshots_products.moc"
