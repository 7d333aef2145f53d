// The pin management screen in the whole program's window against the stand-in shop with the
// demo's board of 300 positions: a manager pins a product and a generated group to empty
// positions through the picker (which offers neither raw materials nor groups without variants),
// sees them in the shared holder the counter's favourites read, clears one after the question,
// and a pin the server refuses shows the error view and no snack bar, until the retry.
#include "../auth/auth_test_support.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"
#include "providers/pins/product_pin_provider.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/product_provider.h"
#include "screens/pins/pin_item_picker.h"
#include "screens/pins/product_pin_management_screen.h"
#include "standin_server.h"
#include "widgets/question_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

using programtest::shownDialog;

namespace {

void tapRow(QListView *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// Taps the card of `position` (the grid lists every position in order).
void tapPosition(ProductPinManagementScreen *screen, qint64 position)
{
    QListView *grid = testseam::named<QListView>(screen, u"pinGrid"_s);
    QVERIFY(grid);
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 0).data(Qt::AccessibleTextRole).toString()
            == u"#"_s + QString::number(position)) {
            tapRow(grid, row);
            return;
        }
    }
    QFAIL("no card for that position");
}

int rowNamed(QListView *list, const QString &name)
{
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (list->model()->index(row, 0).data().toString() == name)
            return row;
    return -1;
}

} // namespace

class TstPinScreen final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<standin::StandinServer> m_shop;

    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        standin::StandinOptions options;
        options.demoProduction = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    }
    void cleanup() { m_shop.reset(); }

    void managerPinsAndClearsPositions()
    {
        // A product nothing else refers to, so that it can vanish from the server later.
        cell(u"INSERT INTO products (name, price, cost, category_id, product_type, stock_quantity, created_at,"
             " updated_at) VALUES ('ของทดลองขาย', 10, 5, (SELECT MIN(id) FROM categories), 1, 0,"
             " '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')"_s);
        authtest::DeviceWorld office;
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
        programtest::Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        const int filled = cell(u"SELECT COUNT(*) FROM product_pins WHERE product_id IS NOT NULL"_s).toInt();

        program.app->navigator().pushNamed(u"/product-pins"_s);
        ProductPinManagementScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = program.page()->findChild<ProductPinManagementScreen *>())
                && screen->isVisible() && screen->state().face() == PinManagementState::Face::grid,
            15000);
        // The picker offers what the catalogue and group holders hold once their loads are in.
        ProductGroupProvider &groups = program.scope().get<ProductGroupProvider>();
        ProductProvider &catalogue = program.scope().get<ProductProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(!groups.isLoading() && !groups.productGroups().isEmpty() && !catalogue.isLoading()
                && !catalogue.products().isEmpty(),
            15000);
        auto *grid = testseam::named<QListView>(screen, u"pinGrid"_s);
        auto *counter = testseam::named<QLabel>(screen, u"pinCounter"_s);
        QVERIFY(grid && counter);
        QCOMPARE(grid->model()->rowCount(), 300);
        QCOMPARE(counter->text(), u"ปัก: "_s + QString::number(filled) + u"/300"_s);
        QCOMPARE(screen->columns(), 10); // the window is 1280 wide

        // A product into position 10: the picker offers general goods only, and the generated group.
        tapPosition(screen, 10);
        PinItemPicker *picker = nullptr;
        QTRY_VERIFY((picker = shownDialog<PinItemPicker>(program.window)) && picker->isVisible());
        auto *products = testseam::named<QListView>(picker, u"pinPickerProducts"_s);
        auto *groupList = testseam::named<QListView>(picker, u"pinPickerGroups"_s);
        auto *search = testseam::named<QLineEdit>(picker, u"pinPickerSearch"_s);
        QVERIFY(products && groupList && search);
        QCOMPARE(rowNamed(products, u"ผงโกโก้ (วัตถุดิบ)"_s), -1);
        QCOMPARE(rowNamed(products, u"โกโก้เย็น (ผลิต)"_s), -1);
        QCOMPARE(groupList->model()->rowCount(), 1);
        QCOMPARE(groupList->model()->index(0, 0).data().toString(), u"เสื้อโปโล"_s);
        const QString productName = products->model()->index(0, 0).data().toString();
        search->setText(productName.toUpper());
        QCOMPARE(products->model()->index(0, 0).data().toString(), productName);
        tapRow(products, 0);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ปักหมุดสินค้าที่ตำแหน่ง 10 สำเร็จ"_s, 15000);
        QVERIFY(!shownDialog<PinItemPicker>(program.window));
        const qint64 productId = cell(u"SELECT id FROM products WHERE name = ?"_s, { productName }).toLongLong();
        QCOMPARE(cell(u"SELECT product_id FROM product_pins WHERE id = 10"_s).toLongLong(), productId);

        // A group into position 11.
        tapPosition(screen, 11);
        QTRY_VERIFY((picker = shownDialog<PinItemPicker>(program.window)) && picker->isVisible());
        auto *pickerTabs = testseam::named<QTabWidget>(picker, u"pinPickerTabs"_s);
        groupList = testseam::named<QListView>(picker, u"pinPickerGroups"_s);
        QVERIFY(pickerTabs && groupList);
        pickerTabs->setCurrentIndex(1);
        tapRow(groupList, 0);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ปักหมุดกลุ่มสินค้าที่ตำแหน่ง 11 สำเร็จ"_s, 15000);
        QCOMPARE(cell(u"SELECT type FROM product_pins WHERE id = 11"_s).toLongLong(), ProductPin::kGroupType);
        QTRY_COMPARE(counter->text(), u"ปัก: "_s + QString::number(filled + 2) + u"/300"_s);
        // The counter's favourites read the same holder.
        const QList<ProductPin> favourites = program.scope().get<ProductPinProvider>().filledPins();
        QVERIFY(std::any_of(favourites.cbegin(), favourites.cend(),
            [](const ProductPin &pin) { return pin.id == 11 && pin.isGroup() && pin.productName == u"เสื้อโปโล"_s; }));

        // Cleared after the question: the position stays, empty.
        tapPosition(screen, 10);
        QuestionDialog *question = nullptr;
        QTRY_VERIFY((question = shownDialog<QuestionDialog>(program.window)));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ยกเลิกการปักหมุดที่ตำแหน่ง 10 สำเร็จ"_s, 15000);
        QVERIFY(cell(u"SELECT product_id FROM product_pins WHERE id = 10"_s).isNull());
        QTRY_COMPARE(counter->text(), u"ปัก: "_s + QString::number(filled + 1) + u"/300"_s);

        // A product gone from the server while the picker was open: refused, the error view and no snack bar.
        tapPosition(screen, 12);
        QTRY_VERIFY((picker = shownDialog<PinItemPicker>(program.window)) && picker->isVisible());
        search = testseam::named<QLineEdit>(picker, u"pinPickerSearch"_s);
        products = testseam::named<QListView>(picker, u"pinPickerProducts"_s);
        QVERIFY(search && products);
        search->setText(u"ของทดลองขาย"_s);
        QCOMPARE(products->model()->rowCount(), 1);
        cell(u"DELETE FROM products WHERE name = ?"_s, { u"ของทดลองขาย"_s });
        QCOMPARE(cell(u"SELECT COUNT(*) FROM products WHERE name = ?"_s, { u"ของทดลองขาย"_s }).toInt(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), QString(), 15000);
        tapRow(products, 0);
        QTRY_COMPARE_WITH_TIMEOUT(screen->state().face(), PinManagementState::Face::failed, 15000);

        QVERIFY(!screen->state().errorText().isEmpty());
        QCOMPARE(programtest::textOf(screen, u"pinError"_s), screen->state().errorText());
        QCOMPARE(program.snackText(), QString());
        QVERIFY(cell(u"SELECT product_id FROM product_pins WHERE id = 12"_s).isNull());
        QPushButton *retry = screen->findChild<QPushButton *>(u"pinRetry"_s);
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(screen->state().face(), PinManagementState::Face::grid, 15000);
    }
};

QTEST_MAIN(TstPinScreen)
#include "tst_pin_screen.moc"
