// The stock pages in the whole program's window against the stand-in shop: a manager keeps the
// stock locations (a new one without an address stores none, the default offers no delete, a
// location holding stock is refused with its related records, an empty one goes).
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../common/whole_program.h"

#include "screens/settings/toggle_switch.h"
#include "screens/stock/stock_location_form_screen.h"
#include "screens/stock/stock_location_list_screen.h"
#include "standin_server.h"
#include "widgets/dialogs/warning_confirm_dialog.h"
#include "widgets/form_field.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using Program = programtest::Program;
using programtest::shownDialog;
using programtest::textOf;

namespace {

QFrame *locationCard(StockLocationListScreen *list, const QString &name)
{
    for (QFrame *card : list->cards())
        if (textOf(card, u"stockLocationCardName"_s) == name)
            return card;
    return nullptr;
}

QAction *cardEntry(QFrame *card, const QString &entry)
{
    auto *more = card ? card->findChild<QToolButton *>(u"stockLocationMenu"_s) : nullptr;
    if (!more || !more->menu())
        return nullptr;
    for (QAction *action : more->menu()->actions())
        if (action->objectName() == entry)
            return action;
    return nullptr;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

class TstInventoryScreens final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

    QVariant cell(const QString &sql, const QVariantList &values = {})
    {
        return standintest::cell(*m_shop, sql, values);
    }

    template <class Screen> Screen *waitForPage(Program &program)
    {
        Screen *screen = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((screen = qobject_cast<Screen *>(program.page())) && screen->isVisible(), 20000);
        }();
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        standin::StandinOptions options;
        options.demoInventory = true;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        logintest::storeLocalModeRecord(m_shop->apiUrl().toString(), u"demo"_s);
    }
    void cleanup()
    {
        m_shop.reset();
        m_device.reset();
    }

    void managerKeepsStockLocations()
    {
        Program program;
        programtest::logIn(program, u"manager"_s, u"manager1234"_s);
        if (QTest::currentTestFailed())
            return;
        program.app->navigator().pushNamed(u"/stock-locations"_s);
        StockLocationListScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = program.page()->findChild<StockLocationListScreen *>()) && list->isVisible()
                && !list->state().list().isLoading() && list->cards().size() == 2,
            20000);
        const QString front = cell(u"SELECT name FROM stock_locations WHERE is_default = 1"_s).toString();
        QFrame *frontCard = locationCard(list, front);
        QVERIFY(frontCard && frontCard->findChild<QLabel *>(u"stockLocationDefaultBadge"_s));
        QVERIFY(!cardEntry(frontCard, u"stockLocationDelete"_s));
        settle();
        program.screenshot(u"stock-location-list"_s);

        // A new location: a one-letter name is refused; blanks in the address store none.
        QTest::mouseClick(list->addButton(), Qt::LeftButton);
        auto *form = waitForPage<StockLocationFormScreen>(program);
        QVERIFY(form);
        QVERIFY(form->activeSwitch()->isChecked() && !form->defaultSwitch()->isChecked());
        form->nameField()->lineEdit()->setText(u" ก "_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(form->nameField()->errorText(), std::optional<QString>(u"ชื่อสถานที่เก็บสินค้าต้องมีอย่างน้อย 2 ตัวอักษร"_s));
        form->nameField()->lineEdit()->setText(u" คลังสาขา "_s);
        form->addressField()->lineEdit()->setText(u"   "_s);
        form->descriptionField()->lineEdit()->setText(u"สาขาสอง"_s);
        settle();
        program.screenshot(u"stock-location-form"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"เพิ่มสถานที่เก็บสินค้าเรียบร้อยแล้ว"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(program.page()->findChild<StockLocationListScreen *>() == list
                && !list->state().list().isLoading() && locationCard(list, u"คลังสาขา"_s),
            20000);
        QVERIFY(cell(u"SELECT address FROM stock_locations WHERE name = 'คลังสาขา'"_s).isNull());
        QCOMPARE(cell(u"SELECT description FROM stock_locations WHERE name = 'คลังสาขา'"_s).toString(), u"สาขาสอง"_s);

        // The back store holds stock: the refusal names the related records and nothing goes.
        QAction *remove = cardEntry(locationCard(list, u"คลังหลังร้าน"_s), u"stockLocationDelete"_s);
        QVERIFY(remove);
        remove->trigger();
        WarningConfirmDialog *question = nullptr;
        QTRY_VERIFY((question = shownDialog<WarningConfirmDialog>(program.window, u"stockLocationDeleteQuestion"_s)));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        WarningConfirmDialog *refusal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (refusal = shownDialog<WarningConfirmDialog>(program.window, u"stockLocationRefusal"_s)), 20000);
        QStringList texts;
        for (QLabel *label : refusal->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.join(u'\n').contains(u"• สต็อกสินค้า"_s), qPrintable(texts.join(u'\n')));
        QTest::mouseClick(refusal->confirmButton(), Qt::LeftButton);
        QCOMPARE(cell(u"SELECT COUNT(*) FROM stock_locations"_s).toInt(), 3);

        // The new, empty one goes.
        remove = cardEntry(locationCard(list, u"คลังสาขา"_s), u"stockLocationDelete"_s);
        QVERIFY(remove);
        remove->trigger();
        QTRY_VERIFY((question = shownDialog<WarningConfirmDialog>(program.window, u"stockLocationDeleteQuestion"_s)));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(program.snackText(), u"ลบสำเร็จ"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!list->state().list().isLoading() && list->cards().size() == 2, 20000);
    }
};

QTEST_MAIN(TstInventoryScreens)
#include "tst_inventory_screens.moc"
