/*
 * Holds the state of the back-office product list and runs its requests. A load passes through the
 * paged list to the request function given to it in the constructor, which reads the current
 * filter and category, asks the catalogue and drops the components on a worker; a page that was
 * shown also starts a rewrite of the scale's file. The bulk, toggle and download actions return an
 * Outcome with the text to show instead of throwing. The object may be destroyed during any wait,
 * so each coroutine member holds a QPointer to it and tests that before touching a member again.
 */
#include "providers/products/product_list_state.h"

#include "core/aside.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/api/api_exceptions.h"
#include "services/products/scale_service.h"
#include "utils/download_files.h"
#include "utils/number_format.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace {

// The console lines keep the name of the page they speak for.
const core::Logger kLog { QStringLiteral("ProductListScreen") };

// One page as the list shows it: without the components.
QCoro::Task<PaginationResponse<Product>> visibleProductPage(
    ProductProvider &products, PageRequest request, std::optional<qint64> categoryId, std::optional<bool> isActive)
{
    // The category and status arrive by value, so a filter changed during the wait does not alter
    // this request.
    PaginationResponse<Product> page
        = co_await products.getProducts(request.page, request.perPage, categoryId, isActive, request.search);
    // A page can be large: it is filtered on a worker, which also frees the products left out.
    QFuture<core::Aside<PaginationResponse<Product>>> filtering = core::runAside([page = std::move(page)] {
        // The pagination stays as the server sent it although rows are removed: a page of 50 with
        // 3 components shows 47 rows, and page numbers still match the server's.
        return PaginationResponse<Product>(ProductListState::visibleProducts(page.data()), page.pagination());
    });
    core::Aside<PaginationResponse<Product>> filtered = co_await filtering;
    co_return filtered.take();
}

// Rewrites the label scale's key-code file from the whole catalogue when a scale is set. Touches
// nothing of the list, which may be gone by then.
QCoro::Task<void> writeScaleMapFile(ProductProvider &products, std::optional<QString> address)
{
    // Tested before the fetch, so without a scale the large request is never sent.
    if (!ScaleService::isScaleAvailable(address)) {
        kLog.info(QStringLiteral("Scale IP not configured or disabled (") + address.value_or(QStringLiteral("null"))
            + QStringLiteral(") - skip map.txt update"));
        co_return;
    }
    kLog.info(QStringLiteral("🔄 Updating map.txt for scale IP: ") + *address);
    // The task runs detached and no caller waits for it, so a failure ends here as a log line and
    // the list stays as shown.
    try {
        // Every product type: the scale service keeps only the weighed ones.
        const PaginationResponse<Product> all = co_await products.getProducts(1, 10000);
        const ScaleService scale;
        const int written = co_await scale.updateMapFileFromProducts(all.data());
        kLog.info(
            QStringLiteral("✅ Updated map.txt with ") + QString::number(written) + QStringLiteral(" weight products"));
    } catch (...) {
        kLog.warning(QStringLiteral("Failed to update map.txt: ") + describeCurrentFailure());
    }
}

} // namespace

ProductListState::ProductListState(
    ProductProvider &products, CategoryProvider &categories, SettingsProvider &settings, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_products(products)
    , m_categoryProvider(categories)
    , m_settings(settings)
    , m_list([this](PageRequest request) {
        // Runs at each request and reads the filter and category of that moment, so the setters
        // only need to store them. The captured `this` ties the function to the lifetime of this
        // object.
        return visibleProductPage(m_products, std::move(request), m_categoryId, ProductListState::isActiveOf(m_filter));
    })
{
    m_list.setPerPage(50);
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + describeFailure(failure);
    });
}

ProductListState::~ProductListState() = default;

void ProductListState::setFilter(ProductFilter filter)
{
    // Stored before the page is reset, so that a request made from then on carries the new filter.
    // The old page number belonged to another result and might lie past the end of this one.
    m_filter = filter;
    m_list.setPage(1);
}

void ProductListState::setCategory(std::optional<qint64> categoryId)
{
    m_categoryId = categoryId;
    m_list.setPage(1);
}

// The order is the order returned: "edit", then "bom" for a produced item while the setting is on,
// then "toggle".
QStringList ProductListState::rowActions(const Product &product) const
{
    QStringList actions { QStringLiteral("edit") };
    if (m_settings.showBom() && product.productType == Product::kBom)
        actions << QStringLiteral("bom");
    actions << QStringLiteral("toggle");
    return actions;
}

// Names the change to be made, not the present state: an active product gets the word for
// switching off.
QString ProductListState::toggleWord(const Product &product)
{
    return product.isActive ? QStringLiteral("ปิดใช้งาน") : QStringLiteral("เปิดใช้งาน");
}

// Loads the page and, when the reply is `shown`, starts the scale file's rewrite without waiting
// for it, so the caller gets its reply at once.
QCoro::Task<PagedListBase::Reply> ProductListState::load()
{
    const QPointer<ProductListState> alive(this);
    const PagedListBase::Reply reply = co_await m_list.load();
    if (!alive)
        co_return reply;
    // Counts each finished load, whatever its reply, not just the pages shown.
    ++m_loadCount;
    if (reply == PagedListBase::Reply::shown)
        core::runDetached(writeScaleMapFile(m_products, m_settings.labelScaleIp()), kLog.className());
    co_return reply;
}

QCoro::Task<void> ProductListState::loadCategories()
{
    const QPointer<ProductListState> alive(this);
    co_await m_categoryProvider.loadCategories(); // never fails: a failure leaves an empty list
    if (!alive)
        co_return;
    m_categories = m_categoryProvider.categories();
    if (m_categories.isEmpty())
        kLog.warning(QStringLiteral("Failed to load categories: no categories"));
    // Listeners are told even when the list came back empty, since that also replaces what was
    // held before.
    notifyListeners();
}

// Deactivates the picked products in one request. With nothing picked, or while an earlier run is
// still going, it returns a default Outcome and sends nothing.
QCoro::Task<Outcome> ProductListState::deactivateSelection()
{
    if (m_selection.isEmpty() || m_bulkProcessing)
        co_return Outcome {};
    const QPointer<ProductListState> alive(this);
    // Set before the first wait, so a second call made meanwhile stops at the test above. Success
    // and failure both reach the reset below.
    m_bulkProcessing = true;
    notifyListeners();
    Outcome outcome;
    try {
        const QJsonObject answer = co_await m_service.bulkUpdateStatus(m_selection.ids());
        if (!alive)
            co_return Outcome {};
        outcome = { true, ProductListState::bulkDeactivateMessage(answer) };
        // Cleared only on success; after a failure the picks remain and the action can be
        // repeated.
        m_selection.clear();
    } catch (...) {
        if (!alive)
            co_return Outcome {};
        outcome = { false, QStringLiteral("เกิดข้อผิดพลาดในการปิดใช้งานสินค้า: ") + describeCurrentFailure() };
    }
    m_bulkProcessing = false;
    notifyListeners();
    co_return outcome;
}

// Takes the product by value because the row it came from may be replaced during the wait. The
// list held here is not changed, so the new status appears only with a later load.
QCoro::Task<Outcome> ProductListState::toggleActive(Product product)
{
    const QPointer<ProductListState> alive(this);
    // Worked out before the request, so both messages name the same action.
    const QString action = toggleWord(product);
    try {
        co_await m_products.updateProduct(product.id, product.copyWith(!product.isActive, core::Clock::now()));
        if (!alive)
            co_return Outcome {};
        co_return Outcome { true, action + QStringLiteral("สินค้าเรียบร้อยแล้ว") };
    } catch (...) {
        if (!alive)
            co_return Outcome {};
        co_return Outcome { false,
            QStringLiteral("เกิดข้อผิดพลาดในการ") + action + QStringLiteral("สินค้า: ") + describeCurrentFailure() };
    }
}

// Fetches the workbook and saves it among the downloads. The saving is inside the try, so an
// exception from it gives the same kind of failed Outcome as one from the request.
QCoro::Task<Outcome> ProductListState::downloadWorkbook()
{
    const QPointer<ProductListState> alive(this);
    m_downloading = true;
    notifyListeners();
    Outcome outcome;
    try {
        const ProductWorkbook workbook = co_await m_service.downloadProductsExcel();
        if (!alive)
            co_return Outcome {};
        const QString path
            = downloadfiles::saveToDownloads(workbook.bytes, workbook.fileName, QStringLiteral("products_export.xlsx"));
        kLog.success(QStringLiteral("Products Excel downloaded: ") + path);
        // The user sees just the file name; the full path goes to the log.
        outcome = { true, QStringLiteral("ดาวน์โหลดไฟล์สำเร็จ: ") + QFileInfo(path).fileName() };
    } catch (...) {
        if (!alive)
            co_return Outcome {};
        const QString text = describeCurrentFailure();
        kLog.failure(QStringLiteral("Download failed: ") + text);
        outcome = { false, QStringLiteral("เกิดข้อผิดพลาดในการดาวน์โหลด: ") + text };
    }
    m_downloading = false;
    notifyListeners();
    co_return outcome;
}

// The helpers from here to the end repeat the bodies of their namesakes in productlist, so a
// change to one set does not reach the other.
QList<ProductFilter> ProductListState::filters()
{
    return { ProductFilter::active, ProductFilter::inactive, ProductFilter::all };
}

QString ProductListState::filterLabel(ProductFilter filter)
{
    switch (filter) {
    case ProductFilter::active:
        return QStringLiteral("ใช้งาน");
    case ProductFilter::inactive:
        return QStringLiteral("ไม่ใช้งาน");
    case ProductFilter::all:
        break;
    }
    return QStringLiteral("ทั้งหมด");
}

// The request function passes this result to the catalogue; none leaves the status open.
std::optional<bool> ProductListState::isActiveOf(ProductFilter filter)
{
    switch (filter) {
    case ProductFilter::active:
        return true;
    case ProductFilter::inactive:
        return false;
    case ProductFilter::all:
        break;
    }
    return std::nullopt;
}

// Called from the worker in visibleProductPage, so it must go on using only its argument and no
// state of the list. The order of the rows is kept.
QList<Product> ProductListState::visibleProducts(const QList<Product> &page)
{
    QList<Product> out;
    std::copy_if(page.cbegin(), page.cend(), std::back_inserter(out),
        [](const Product &p) { return p.productType != Product::kComponent; });
    return out;
}

QString ProductListState::barcodeLine(const Product &product)
{
    if (!product.barcode || product.barcode->isEmpty())
        return QStringLiteral("ไม่มีบาร์โค้ด");
    return QStringLiteral("บาร์โค้ด: ") + *product.barcode;
}

// The normal price comes first, then each price-list price in the product's own order, all with
// two decimals.
QString ProductListState::priceLine(const Product &product)
{
    QString line = QStringLiteral("ราคาปกติ: ฿") + numfmt::formatFixed(product.price, 2);
    for (const ProductPricelistPrice &price : product.pricelistPrices)
        line
            += QStringLiteral(", ") + price.pricelistName + QStringLiteral(": ฿") + numfmt::formatFixed(price.price, 2);
    return line;
}

QString ProductListState::statusLabel(bool isActive)
{
    return isActive ? QStringLiteral("ใช้งาน") : QStringLiteral("ไม่ใช้งาน");
}

// The line for products not found appears only when that count is above 0.
QString ProductListState::bulkDeactivateMessage(const QJsonObject &answer)
{
    const core::JsonReader reader(answer, QStringLiteral("bulk-status"));
    const qint64 updated = reader.lenientInt(QStringLiteral("updated_count"));
    const qint64 notFound = reader.lenientInt(QStringLiteral("not_found_count"));
    QString text = QStringLiteral("ปิดใช้งานสินค้าสำเร็จ ") + QString::number(updated) + QStringLiteral(" รายการ");
    if (notFound > 0)
        text += QStringLiteral("\nไม่พบสินค้า ") + QString::number(notFound) + QStringLiteral(" รายการ");
    return text;
}
