// The transfer screens in the whole program's window against the stand-in shop: an admin starts
// a transfer between the default location and a second one, scans a product and saves; opened
// again from the list, the line is entered as two packs of 6 in the edit-line dialog and the
// transfer confirmed without a save: 12 pieces leave the source and reach the destination, the product's total stays,
// and a second confirmation is refused with the stock kept. The same source and destination are refused before anything
// is sent.
#include "../common/await_task.h"
#include "../common/named_cards.h"
#include "../common/named_widget.h"
#include "models/products/product.h"
#include "providers/products/product_provider.h"
#include "providers/stock/stock_transfer_form_state.h"
#include "providers/stock/stock_transfer_provider.h"
#include "screens/stock/stock_transfer_dialogs.h"
#include "screens/stock/stock_transfer_form_screen.h"
#include "screens/stock/stock_transfer_list_screen.h"
#include "services/products/packaging_cache_service.h"
#include "stock_screen_support.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the program's own window with mouse clicks and keystrokes, and checks each step both in
// the form's state and by reading the shop's database. A new shop with a second location is
// started before the test and dropped after it. The helpers openList and shownForm wait until a
// screen has finished loading, so that a click never meets a half-filled page. This helper picks a
// combo entry by its stored id and emits activated itself, because setCurrentIndex does not emit
// that signal.
void chooseIn(QComboBox *box, qint64 id)
{
    const int index = box->findData(id);
    // On a missing id findData gives -1; the check then marks the test failed but returns only
    // from this helper, so the caller still runs on.
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

} // namespace

class TstStockTransferScreens final : public QObject
{
    Q_OBJECT

private:
    using Program = programtest::Program;
    // A new shop for each test, which is why the table of transfers can be expected to start
    // empty.
    std::unique_ptr<standin::StandinServer> m_shop;
    qint64 m_second = 0;

    // The waiting macros leave with a plain return on failure, which a function returning a
    // pointer cannot hold, so they sit in a void lambda. After a timeout the test is marked failed
    // and the last pointer found is returned, null if the page is of another type.
    StockTransferFormScreen *shownForm(Program &program)
    {
        StockTransferFormScreen *form = nullptr;
        [&] {
            // The page is read again on every try, since navigation may still be replacing it; the
            // cast comes first so that a null form is never dereferenced.
            QTRY_VERIFY_WITH_TIMEOUT((form = qobject_cast<StockTransferFormScreen *>(program.page()))
                    && form->isVisible() && !form->state().isLoading() && !form->state().locations().isEmpty(),
                15000);
            // Products load apart from the form, and a scan needs them to be there.
            QTRY_VERIFY_WITH_TIMEOUT(!program.scope().get<ProductProvider>().isLoading()
                    && !program.scope().get<ProductProvider>().products().isEmpty(),
                15000);
        }();
        return form;
    }

    // Searches below the current page for the list, whereas the form is itself the page. It waits
    // in a void lambda for the same reason as shownForm.
    StockTransferListScreen *openList(Program &program)
    {
        program.app->navigator().pushNamed(u"/stock-transfers"_s);
        StockTransferListScreen *list = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<StockTransferListScreen *>())
                    && list->isVisible() && !list->holder().isLoading(),
                15000);
        }();
        return list;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        m_second = stocktest::addLocation(*m_shop, u"คลังหลังร้าน"_s);
    }
    void cleanup() { m_shop.reset(); }

    void adminMovesTwoPacks()
    {
        authtest::DeviceWorld office;
        // Both locals are destroyed when the test returns, the program before the device world,
        // and cleanup drops the shop only after that.
        Program program;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        programtest::logIn(program, u"admin"_s, u"admin1234"_s);
        // A check that fails inside logIn returns only from logIn, so the failure flag is read
        // here to stop the test.
        if (QTest::currentTestFailed())
            return;
        const qint64 source = stocktest::defaultLocation(*m_shop);
        // Takes a product with an active pack of 6, so that two packs later make 12 pieces.
        const qint64 product = standintest::cell(
            *m_shop, u"SELECT product_id FROM product_packagings WHERE quantity_per_package = 6 AND is_active = 1"_s)
                                   .toLongLong();
        QVERIFY(product > 0);
        const QString code
            = standintest::cell(*m_shop, u"SELECT barcode FROM products WHERE id = ?"_s, { product }).toString();
        const double before = stocktest::stockAt(*m_shop, source, product);
        const double total = stocktest::totalOf(*m_shop, product);
        // The unit box in the edit dialog needs the pack of 6, so the test goes on only once the
        // packagings are cached.
        QTRY_VERIFY_WITH_TIMEOUT(!PackagingCacheService().getPackagingsForProduct(product).isEmpty(), 15000);

        StockTransferListScreen *list = openList(program);
        QVERIFY(list);
        QTest::mouseClick(list->findChild<QPushButton *>(u"transferAddButton"_s), Qt::LeftButton);
        StockTransferFormScreen *form = shownForm(program);
        QVERIFY(form);
        QVERIFY(form->state().numberText().startsWith(u"TRF"_s));
        QVERIFY(!form->findChild<QToolButton *>(u"transferConfirm"_s)->isVisible());

        // The same location on both sides is refused before anything is sent.
        chooseIn(form->findChild<QComboBox *>(u"transferSource"_s), source);
        chooseIn(form->findChild<QComboBox *>(u"transferDestination"_s), source);
        auto *wedge = testseam::named<BarcodeKeyboardWidget>(form, u"wedge"_s);
        QVERIFY(wedge);
        auto *page = testseam::named<PageScaffold>(wedge, u"transferPage"_s);
        QVERIFY(page);
        // The barcode arrives as plain keystrokes on the page, with no entry field clicked and no
        // Enter sent after it.
        QTest::keyClicks(page, code);
        QTRY_COMPARE(form->state().lines().size(), 1);
        // The first 12 characters reach up to the colon, which leaves the product's name out of
        // the comparison.
        QTRY_COMPARE(program.snackText().left(12), u"เพิ่มสินค้า: "_s.left(12));
        QTest::mouseClick(form->findChild<QToolButton *>(u"transferSave"_s), Qt::LeftButton);
        QTRY_COMPARE(form->state().problems().destination, u"ต้องไม่เหมือนต้นทาง"_s);
        // No row in the shop shows that the refusal came before a transfer was stored.
        QCOMPARE(standintest::cell(*m_shop, u"SELECT COUNT(*) FROM stock_transfers"_s).toInt(), 0);
        chooseIn(form->findChild<QComboBox *>(u"transferDestination"_s), m_second);

        QTest::mouseClick(form->findChild<QToolButton *>(u"transferSave"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            list->isVisible() && !list->holder().isLoading() && testseam::cardsIn(list, u"transferRows"_s).size() == 1,
            15000);
        // Kept from the card for the second confirmation at the end, when the form is gone.
        const qint64 id = testseam::cardsIn(list, u"transferRows"_s).constFirst()->property("transferId").toLongLong();
        // Saving alone moves no stock; only the confirmation does.
        QCOMPARE(stocktest::stockAt(*m_shop, source, product), before);

        QTest::mouseClick(testseam::cardsIn(list, u"transferRows"_s).constFirst(), Qt::LeftButton);
        form = shownForm(program);
        QVERIFY(form && form->state().isEditMode());
        QTRY_COMPARE(form->state().lines().size(), 1);
        QCOMPARE(form->state().lines().constFirst().quantity, 1.0);
        // Changed to two packs of 6 and confirmed without a save: the confirmation saves it first.
        // Two packs of 6 in the edit-line dialog.
        auto *table = testseam::named<QTableWidget>(form, u"transferLines"_s);
        QVERIFY(table);
        QTRY_VERIFY(table->cellWidget(0, 5));
        QTest::mouseClick(table->cellWidget(0, 5)->findChild<QToolButton *>(u"transferLineEdit"_s), Qt::LeftButton);
        TransferLineDialog *edit = nullptr;
        QTRY_VERIFY((edit = programtest::shownDialog<TransferLineDialog>(program.window)));
        QComboBox *units = testseam::named<QComboBox>(edit, u"transferLineUnit"_s);
        QVERIFY(units);
        // Stays -1 when no entry names a pack of 6. The check below also refuses index 0, so the
        // pack has to stand after the first entry.
        int pack = -1;
        for (int i = 0; i < units->count(); ++i)
            if (units->itemText(i).contains(u"(6 ชิ้น)"_s))
                pack = i;
        QVERIFY(pack > 0);
        units->setCurrentIndex(pack);
        Q_EMIT units->activated(pack);
        auto *quantityField = testseam::named<QLineEdit>(edit, u"transferLineQuantity"_s);
        QVERIFY(quantityField);
        // Selecting the old text makes the typed 2 replace it; otherwise the digit would be added
        // to what is there.
        quantityField->selectAll();
        quantityField = testseam::named<QLineEdit>(edit, u"transferLineQuantity"_s);
        QVERIFY(quantityField);
        QTest::keyClicks(quantityField, u"2"_s);
        QTest::mouseClick(edit->findChild<QPushButton *>(u"transferLineSave"_s), Qt::LeftButton);
        // The line holds pieces, not packs: 2 packs x 6 = 12.
        QTRY_COMPARE(form->state().lines().constFirst().quantity, 12.0);
        QVERIFY(form->state().lines().constFirst().hasPackaging());
        QCOMPARE(form->state().summaryTotal(), u"จำนวนทั้งหมด: 12.0"_s);

        QTest::mouseClick(form->findChild<QToolButton *>(u"transferConfirm"_s), Qt::LeftButton);
        stocktest::answerQuestion(program.window, u"transferConfirmQuestion"_s, true);
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 15000);
        // The source loses 12, the destination, which held none of this product, gains 12, and the
        // sum over the locations is unchanged.
        QCOMPARE(stocktest::stockAt(*m_shop, source, product), before - 12);
        QCOMPARE(stocktest::stockAt(*m_shop, m_second, product), 12.0);
        QCOMPARE(stocktest::totalOf(*m_shop, product), total);
        QTRY_VERIFY(!list->holder().isLoading() && testseam::cardsIn(list, u"transferRows"_s).size() == 1);
        // A confirmed transfer offers no delete button on its card.
        QVERIFY(!testseam::cardsIn(list, u"transferRows"_s)
                     .constFirst()
                     ->findChild<QToolButton *>(u"transferCardDelete"_s));

        StockTransferProvider &holder = program.scope().get<StockTransferProvider>();
        const auto again = awaittest::finish(holder.confirmStockTransfer(id));
        // The call has to finish and carry an answer, and that answer has to be false; a timeout
        // or an empty value would not count as a refusal.
        QVERIFY(again.done && again.value && !*again.value);
        QVERIFY(holder.error()->startsWith(u"Exception: "_s));
        // A confirmation carried out twice would show 24 here.
        QCOMPARE(stocktest::stockAt(*m_shop, m_second, product), 12.0);
    }
};

QTEST_MAIN(TstStockTransferScreens)
#include "tst_stock_transfer_screens.moc"
