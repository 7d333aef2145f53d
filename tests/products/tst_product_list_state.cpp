// The product list's state without a window or a server (every request is refused): a failed
// page reads as the list's failure and empties it, a load a later one overtook still counts as
// ended but is not shown, a new filter starts again at page 1, and nothing picked sends nothing.
#include "../common/await_task.h"
#include "config/api_config.h"
#include "config/local_mode_config.h"
#include "core/coro.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_list_state.h"
#include "providers/products/product_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/storage/local_database.h"
#include "temp_data_folder.h"

#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using Reply = PagedListBase::Reply;

class TstProductListState final : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::TempDataFolder> m_folder;
    std::unique_ptr<ProductProvider> m_products;
    std::unique_ptr<CategoryProvider> m_categories;
    std::unique_ptr<SettingsProvider> m_settings;
    std::unique_ptr<ProductListState> m_state;

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<testsupport::TempDataFolder>();
        LocalModeConfig::setLocalMode(u"http://127.0.0.1:1/api"_s, u"demo"_s);
        m_products = std::make_unique<ProductProvider>();
        m_categories = std::make_unique<CategoryProvider>();
        m_settings = std::make_unique<SettingsProvider>();
        m_state = std::make_unique<ProductListState>(*m_products, *m_categories, *m_settings);
    }

    void cleanup()
    {
        m_state.reset();
        m_settings.reset();
        m_categories.reset();
        m_products.reset();
        LocalModeConfig::resetForTests();
        ApiConfig::resetForTests();
        LocalDatabase::resetForTests();
        m_folder.reset();
    }

    void aFailedPageEmptiesTheListAndAnOvertakenOneIsNotShown()
    {
        PagedList<Product> &list = m_state->list();
        QCOMPARE(list.perPage(), 50);
        list.setPage(3);
        m_state->setFilter(ProductFilter::inactive);
        QCOMPARE(list.page(), 1); // a new filter starts again at page 1
        list.setPage(3);
        m_state->setCategory(7);
        QCOMPARE(list.page(), 1);

        const auto older = std::make_shared<std::optional<Reply>>();
        core::runDetached(
            [](ProductListState *state, std::shared_ptr<std::optional<Reply>> out) -> QCoro::Task<void> {
                *out = co_await state->load();
            }(m_state.get(), older),
            u"test"_s);
        list.setSearch(u"tea"_s);
        const awaittest::Finished<Reply> newer = awaittest::finish(m_state->load());
        QVERIFY(newer.done && newer.value == Reply::failed);
        QTRY_VERIFY(older->has_value());
        QCOMPARE(**older, Reply::dropped);
        QCOMPARE(m_state->loadCount(), 2);
        QCOMPARE(list.face(), PagedListBase::Face::failed);
        QVERIFY2(list.error()->startsWith(u"เกิดข้อผิดพลาดในการโหลดข้อมูล: "_s), qPrintable(*list.error()));
        QVERIFY(m_state->products().isEmpty());
        QCOMPARE(list.search(), u"tea"_s);
    }

    void nothingPickedSendsNothing()
    {
        const awaittest::Finished<Outcome> outcome = awaittest::finish(m_state->deactivateSelection());
        QVERIFY(outcome.done && outcome.value && outcome.value->message.isEmpty());
        QVERIFY(!m_state->isBulkProcessing());

        // Without the shop's BOM switch a BOM product offers no BOM management.
        Product bom;
        bom.productType = Product::kBom;
        QCOMPARE(m_state->rowActions(bom), (QStringList { u"edit"_s, u"toggle"_s }));
        bom.isActive = true;
        QCOMPARE(ProductListState::toggleWord(bom), u"ปิดใช้งาน"_s);
        bom.isActive = false;
        QCOMPARE(ProductListState::toggleWord(bom), u"เปิดใช้งาน"_s);
    }
};

QTEST_MAIN(TstProductListState)
#include "tst_product_list_state.moc"
