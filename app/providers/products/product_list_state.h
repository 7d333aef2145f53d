#pragma once
// What the back-office product list decides and asks for: the page of products its search,
// category and status filter give (only the latest request's answer is shown), the picks kept
// across pages and switching them off together, switching one product on or off, the catalogue
// as a workbook in Downloads, the categories the filter offers, the actions a row offers and the
// label scale's key-code file written again after each page shown; and the status filters, the
// rows' texts and the bulk answer's text. Owned by the product list screen; lives as long as it.
#include "core/change_notifier.h"
#include "models/products/category.h"
#include "models/products/product.h"
#include "providers/products/product_selection.h"
#include "providers/shared/outcome.h"
#include "providers/shared/paged_list.h"
#include "services/products/product_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class ProductFilter { active, inactive, all };

class CategoryProvider;
class ProductProvider;
class SettingsProvider;

class ProductListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductListState)

public:
    static QList<ProductFilter> filters(); // in the order offered
    static QString filterLabel(ProductFilter filter);
    // The "is_active" sent for the filter: true, false, or none for all.
    static std::optional<bool> isActiveOf(ProductFilter filter);

    // The page's records the list shows: all but components (type 3).
    static QList<Product> visibleProducts(const QList<Product> &page);

    // "บาร์โค้ด: 885..." or "ไม่มีบาร์โค้ด" for a missing or empty barcode.
    static QString barcodeLine(const Product &product);
    // "ราคาปกติ: ฿35.00, ขายส่ง: ฿30.00" with each price-list price in its order.
    static QString priceLine(const Product &product);
    static QString statusLabel(bool isActive);

    // "ปิดใช้งานสินค้าสำเร็จ N รายการ", and a line for the products not found when there were any.
    static QString bulkDeactivateMessage(const QJsonObject &answer);

    ProductListState(
        ProductProvider &products, CategoryProvider &categories, SettingsProvider &settings, QObject *parent = nullptr);
    ~ProductListState() override;

    // The page shown: the server's page without its components (type 3), 50 a page at first.
    PagedList<Product> &list() { return m_list; }
    const PagedList<Product> &list() const { return m_list; }
    const QList<Product> &products() const { return m_list.records(); }
    // Loads that ended, including those a later request overtook.
    int loadCount() const { return m_loadCount; }

    ProductFilter filter() const { return m_filter; }
    std::optional<qint64> categoryId() const { return m_categoryId; }
    // None of these loads; each goes back to page 1.
    void setFilter(ProductFilter filter);
    void setCategory(std::optional<qint64> categoryId);

    ProductSelection &selection() { return m_selection; }
    const ProductSelection &selection() const { return m_selection; }
    bool isBulkProcessing() const { return m_bulkProcessing; }
    bool isDownloading() const { return m_downloading; }
    const QList<Category> &categories() const { return m_categories; }

    // The actions of a row's menu by their value: "edit", "bom" (only for a BOM product while the
    // shop shows BOM) and "toggle".
    QStringList rowActions(const Product &product) const;

    // The page the search, category, status and paging ask for; a failure reads
    // "เกิดข้อผิดพลาดในการโหลดข้อมูล: " and the failure's text and empties the page. A page shown
    // writes the scale's key codes again.
    QCoro::Task<PagedListBase::Reply> load();
    // The shop's categories for the filter; never fails (a failure leaves none).
    QCoro::Task<void> loadCategories();
    // Switches the picked products off on the server; on success the picks are cleared.
    QCoro::Task<Outcome> deactivateSelection();
    // Switches one product on or off on the server.
    QCoro::Task<Outcome> toggleActive(Product product);
    // The catalogue's workbook saved in Downloads.
    QCoro::Task<Outcome> downloadWorkbook();

    // "ปิดใช้งาน" for an active product, "เปิดใช้งาน" for another.
    static QString toggleWord(const Product &product);

private:
    ProductProvider &m_products;
    CategoryProvider &m_categoryProvider;
    SettingsProvider &m_settings;
    ProductService m_service;
    ProductFilter m_filter = ProductFilter::active;
    std::optional<qint64> m_categoryId;
    QList<Category> m_categories;
    ProductSelection m_selection;
    bool m_bulkProcessing = false;
    bool m_downloading = false;
    int m_loadCount = 0;
    // After the service: it goes first, so a request the service ends on its way finds it gone.
    PagedList<Product> m_list;
};
