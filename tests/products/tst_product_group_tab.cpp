// The product list's group tab over the stand-in shop, opened as the program opens it (the
// "/products" route, second tab) and driven through its widgets: the status filter and search,
// switching a group off and on through a row's menu (the server's state and the device's group
// cache checked), the deletion and a deletion the server refuses, and a reload whose product
// half fails.
#include "../common/named_widget.h"
#include "answers_out_of_order.h"
#include "products_world.h"

#include "json_reply.h"
#include "models/selling/product_group_variants.h"
#include "providers/product_groups/product_group_provider.h"
#include "router.h"
#include "screens/products/product_group_list_tab.h"
#include "screens/products/product_list_screen.h"
#include "services/product_groups/product_group_service.h"
#include "services/storage/storage_service.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace productstest;

namespace {

constexpr int kWait = 20000;

} // namespace

class TstProductGroupTab final : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> m_world;
    ProductGroupListTab *m_tab = nullptr;

    ProductGroupProvider &groups() { return m_world->scope.get<ProductGroupProvider>(); }

    QList<ProductGroup> serverGroups()
    {
        const auto answer = run(ProductGroupService().getProductGroups());
        return answer.value.value_or(QList<ProductGroup>());
    }

    QWidget *row(qint64 id) const { return m_tab->findChild<QWidget *>(u"groupRow_%1"_s.arg(id)); }

    // Picks a menu entry of a group's row, as a tap on it does.
    bool pickFromMenu(qint64 id, const QString &value)
    {
        QWidget *found = row(id);
        auto *button = found ? found->findChild<QToolButton *>(u"groupMenuButton"_s) : nullptr;
        if (!button || !button->menu())
            return false;
        for (QAction *action : button->menu()->actions()) {
            if (action->data().toString() == value && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }

    void choose(const QString &status)
    {
        QComboBox *box = testseam::named<QComboBox>(m_tab, u"groupStatusBox"_s);
        QVERIFY(box);
        const int index = box->findData(status);
        box->setCurrentIndex(index);
        const int before = m_tab->state().loadCount();
        Q_EMIT box->activated(index);
        QTRY_VERIFY_WITH_TIMEOUT(m_tab->state().loadCount() > before && !groups().isLoading(), kWait);
    }

    QString shownPage() const
    {
        auto *content = m_tab->findChild<QStackedWidget *>();
        QWidget *page = content ? content->currentWidget() : nullptr;
        if (!page)
            return u"<none>"_s;
        if (page->objectName() == u"groupList")
            return u"list"_s;
        if (auto *title = page->findChild<QLabel *>(u"groupEmptyTitle"_s))
            return title->text();
        if (auto *title = page->findChild<QLabel *>(u"groupNoMatch"_s))
            return title->text();
        return u"spinner"_s;
    }

private Q_SLOTS:
    void initTestCase() { screentest::applyLook(); }
    void init()
    {
        m_world = std::make_unique<World>();
        QVERIFY2(m_world->started, qPrintable(m_world->shop->errorString()));
        QVERIFY(m_world->signIn());
        ProductListScreen *list = m_world->openRoute<ProductListScreen>(u"/products"_s);
        QVERIFY(list);
        auto *tabs = testseam::named<QTabWidget>(list, u"productTabs"_s);
        QVERIFY(tabs);
        tabs->setCurrentIndex(1);
        auto *addButton = testseam::named<QPushButton>(list, u"productAddButton"_s);
        QVERIFY(addButton);
        QVERIFY(addButton->isEnabled()); // it opens the group creation form
        QVERIFY((m_tab = list->findChild<ProductGroupListTab *>()));
        QTRY_VERIFY_WITH_TIMEOUT(m_tab->state().loadCount() > 0 && !groups().isLoading(), kWait);
    }
    void cleanup()
    {
        m_tab = nullptr;
        m_world.reset();
    }

    void filterAndSearch()
    {
        // The demo shop's one group, active.
        QCOMPARE(groups().productGroups().size(), 1);
        const ProductGroup shirt = groups().productGroups().constFirst();
        QCOMPARE(shownPage(), u"list"_s);
        QVERIFY(row(shirt.id));
        auto *clearButton = testseam::named<QToolButton>(m_tab, u"groupClearSearch"_s);
        QVERIFY(clearButton);
        QVERIFY(!clearButton->isVisibleTo(m_tab));

        choose(u"inactive"_s);
        QCOMPARE(shownPage(), u"ไม่พบกลุ่มสินค้าที่ตรงกับเงื่อนไข"_s);
        choose(u"all"_s);
        QCOMPARE(shownPage(), u"list"_s);

        // Enter searches at once; the pause's check then finds the same text and searches again.
        const int before = m_tab->state().loadCount();
        auto *searchField = testseam::named<QLineEdit>(m_tab, u"groupSearchField"_s);
        QVERIFY(searchField);
        searchField->setFocus();
        searchField->setText(u"ไม่มีแน่"_s);
        QTest::keyClick(searchField, Qt::Key_Return);
        QCOMPARE(m_tab->state().appliedSearch(), u"ไม่มีแน่"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_tab->state().loadCount(), before + 2, kWait);
        QCOMPARE(shownPage(), u"ไม่พบกลุ่มสินค้าที่ค้นหา"_s);
        QVERIFY(clearButton->isVisibleTo(m_tab));
        auto *createButton = testseam::named<QPushButton>(m_tab, u"groupCreateFirst"_s);
        QVERIFY(createButton);
        QVERIFY(createButton->isEnabled()); // "สร้างกลุ่มสินค้าแรก" opens the creation form

        // Part of the name in another case of letters finds it again; clearing shows all.
        searchField->setText(u"เสื้อ"_s);
        QTest::mouseClick(m_tab->findChild<QPushButton *>(u"groupSearchButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), u"list"_s, kWait);
        QTest::mouseClick(clearButton, Qt::LeftButton);
        QCOMPARE(m_tab->state().appliedSearch(), QString());
        QVERIFY(searchField->text().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!groups().isLoading() && groups().productGroups().size() == 1, kWait);
    }

    // Two searches answered out of order: the tab keeps what the newer one found.
    void aSlowerOlderSearchDoesNotReplaceTheNewer()
    {
        testsupport::ForwardingProxy proxy(m_world->shop->baseUrl());
        LocalModeConfig::setLocalMode(proxy.baseUrl().toString() + u"/api"_s, u"demo"_s);
        // Each search after the typing pause only: a button press would search the same text twice.
        const auto search
            = [this](const QString &text) { testseam::named<QLineEdit>(m_tab, u"groupSearchField"_s)->setText(text); };
        const QString failure = testsupport::answerOutOfOrder(proxy,
            { "GET", "/api/product-groups", [&search] { search(u"ไม่มีแน่"_s); }, [&search] { search(u"เสื้อ"_s); },
                [this] {
                    return !groups().isLoading() && groups().productGroups().size() == 1 && shownPage() == u"list"_s;
                } });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(m_tab->state().appliedSearch(), u"เสื้อ"_s);
    }

    // Switching off goes to the server, and the reload that follows fills the device's cache.
    void switchOffAndOnThroughTheMenu()
    {
        const ProductGroup shirt = groups().productGroups().constFirst();
        StorageService::clearProductGroups();
        QVERIFY(pickFromMenu(shirt.id, u"disable"_s));
        QDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = m_world->openDialog(u"groupSwitchDialog"_s)), kWait);
        QTest::mouseClick(question->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"โหลดกลุ่มสินค้าและสินค้าทั้งหมดสำเร็จ (cache อัปเดตแล้ว)"_s, kWait);
        QVERIFY(!m_world->openDialog(u"groupProgressDialog"_s));
        QVERIFY(!serverGroups().constFirst().isActive);
        const QList<ProductGroup> cached
            = StorageService::loadList<ProductGroup>(StorageService::Family::ProductGroups);
        QCOMPARE(cached.size(), 1);
        QVERIFY(!cached.constFirst().isActive);
        QVERIFY(!ProductGroupVariants::attributes(cached.constFirst()).isEmpty()); // the full records
        // Under "active" the switched-off group is filtered out on the device.
        QCOMPARE(shownPage(), u"ไม่พบกลุ่มสินค้าที่ตรงกับเงื่อนไข"_s);

        choose(u"inactive"_s);
        // Cancelling changes nothing.
        QVERIFY(pickFromMenu(shirt.id, u"activate"_s));
        QTRY_VERIFY_WITH_TIMEOUT((question = m_world->openDialog(u"groupSwitchDialog"_s)), kWait);
        QTest::mouseClick(question->findChild<QPushButton *>(u"cancelButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!m_world->openDialog(u"groupSwitchDialog"_s));
        QVERIFY(!serverGroups().constFirst().isActive);
        QVERIFY(pickFromMenu(shirt.id, u"activate"_s));
        QTRY_VERIFY_WITH_TIMEOUT((question = m_world->openDialog(u"groupSwitchDialog"_s)), kWait);
        QTest::mouseClick(question->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            serverGroups().constFirst().isActive && groups().productGroups().constFirst().isActive, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"โหลดกลุ่มสินค้าและสินค้าทั้งหมดสำเร็จ (cache อัปเดตแล้ว)"_s, kWait);
    }

    // The deletion drops the group on the server and in the tab; deleting it again (gone on the
    // server meanwhile) shows the server's message.
    void deleteAndARefusedDelete()
    {
        const ProductGroup shirt = groups().productGroups().constFirst();
        QVERIFY(pickFromMenu(shirt.id, u"delete"_s));
        QDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = m_world->openDialog(u"groupDeleteDialog"_s)), kWait);
        QTest::mouseClick(question->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"ลบกลุ่มสินค้าสำเร็จ"_s, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(shownPage(), u"ยังไม่มีกลุ่มสินค้า"_s, kWait);
        QVERIFY(serverGroups().isEmpty());

        run(m_tab->confirmDelete(shirt)); // as from a row still shown on another page
        QTRY_VERIFY_WITH_TIMEOUT((question = m_world->openDialog(u"groupDeleteDialog"_s)), kWait);
        QTest::mouseClick(question->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_world->snackText(), u"เกิดข้อผิดพลาด: ไม่พบกลุ่มสินค้า"_s, kWait);
    }

    // The groups reload, then the products fail: the wait closes, the message is red, and the
    // group cache keeps the groups just reloaded.
    void reloadWhoseProductsFail()
    {
        StorageService::clearProductGroups();
        m_world->shop->router().addRoute(
            standin::HttpMethod::Get, u"/api/products/all"_s, [](const standin::RequestContext &) {
                return standin::JsonReply::failure(standin::HttpStatus::InternalServerError, u"ฐานข้อมูลไม่พร้อม"_s);
            });
        auto *refreshButton = testseam::named<QToolButton>(m_tab, u"groupRefreshButton"_s);
        QVERIFY(refreshButton);
        QTest::mouseClick(refreshButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_world->snackText().startsWith(u"เกิดข้อผิดพลาด: "_s), kWait);
        QVERIFY(!m_world->openDialog(u"groupProgressDialog"_s));
        QCOMPARE(StorageService::loadList<ProductGroup>(StorageService::Family::ProductGroups).size(), 1);
        QVERIFY(refreshButton->isEnabled());
    }
};

QTEST_MAIN(TstProductGroupTab)
#include "tst_product_group_tab.moc"
