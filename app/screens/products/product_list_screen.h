#pragma once
// The back-office product catalogue ("/products"): one server page of products at a time with a
// search, a category and a status filter; picking products across pages to switch them off
// together; switching one on or off; the product form for a new or a chosen product; the
// catalogue as a workbook in Downloads. The second tab holds the product groups.
#include "models/category.h"
#include "models/product.h"
#include "services/product_service.h"
#include "utils/product_list_rules.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class CategoryProvider;
class FloatingButtonAnchor;
class PageScaffold;
class PaginationControls;
class ProductListModel;
class ProductProvider;
class SettingsProvider;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;

namespace core {
class AppScope;
}
namespace productkit {
class ThumbnailCache;
}

class ProductListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductListScreen)

public:
    explicit ProductListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProductListScreen() override;

    const QList<Product> &products() const { return m_products; }
    bool isLoading() const { return m_loading; }
    bool isDownloading() const { return m_downloading; }
    bool isBulkProcessing() const { return m_bulkProcessing; }
    const std::optional<QString> &errorText() const { return m_error; }
    const productlist::Selection &selection() const { return m_selection; }
    int currentPage() const { return m_currentPage; }
    int pageSize() const { return m_pageSize; }
    int totalRecords() const { return m_totalRecords; }
    int loadCount() const { return m_loadCount; } // finished page loads, for waiting on one
    const QString &searchText() const { return m_searchText; }
    const QList<Category> &categories() const { return m_categories; }

    QLineEdit *searchField() const { return m_searchField; }
    QComboBox *categoryBox() const { return m_categoryBox; }
    QComboBox *statusBox() const { return m_statusBox; }
    QTableView *view() const { return m_view; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    QPushButton *bulkButton() const { return m_bulkButton; }
    QToolButton *downloadButton() const { return m_downloadButton; }
    PaginationControls *paging() const { return m_paging; }
    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *addButton() const { return m_addButton; }

    // The actions, run to their end (for the buttons and the tests).
    QCoro::Task<void> loadProducts();
    QCoro::Task<void> bulkDeactivateProducts();
    QCoro::Task<void> toggleProductActive(Product product);
    QCoro::Task<void> downloadProductsExcel();
    QCoro::Task<void> openForm(std::optional<Product> product);
    // The actions of a row's menu, by their value ("edit", "bom", "toggle").
    QStringList rowActions(const Product &product) const;
    void runRowAction(const Product &product, const QString &action);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildProductTab();
    void placeFilters();
    void refreshContent();
    void refreshSelectionViews();
    void onSearchChanged();
    void onProductPicked(qint64 id, bool picked);
    void onRowClicked(const QModelIndex &index);
    QCoro::Task<void> loadCategories();
    // Rewrites the label scale's key-code file from the whole catalogue when a scale is set.
    QCoro::Task<void> updateScaleMapFile();
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    ProductProvider &m_productProvider;
    CategoryProvider &m_categoryProvider;
    SettingsProvider &m_settings;
    ProductService m_service;

    ProductFilter m_filter = ProductFilter::active;
    std::optional<qint64> m_categoryId;
    QString m_searchText;
    int m_currentPage = 1;
    int m_pageSize = 50;
    int m_totalRecords = 0;
    int m_totalPages = 0;
    QList<Category> m_categories;
    QList<Product> m_products;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_downloading = false;
    bool m_bulkProcessing = false;
    int m_loadCount = 0;
    productlist::Selection m_selection;

    PageScaffold *m_scaffold = nullptr;
    QTabWidget *m_tabs = nullptr;
    QGridLayout *m_filterGrid = nullptr;
    QLineEdit *m_searchField = nullptr;
    QComboBox *m_categoryBox = nullptr;
    QComboBox *m_statusBox = nullptr;
    QWidget *m_bulkBar = nullptr;
    QLabel *m_bulkCount = nullptr;
    QPushButton *m_bulkCancel = nullptr;
    QPushButton *m_bulkButton = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_errorLabel = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QTableView *m_view = nullptr;
    productkit::ThumbnailCache *m_thumbnails = nullptr;
    ProductListModel *m_model = nullptr;
    PaginationControls *m_paging = nullptr;
    QToolButton *m_downloadButton = nullptr;
    QPushButton *m_addButton = nullptr;
    FloatingButtonAnchor *m_addAnchor = nullptr;
    bool m_wide = true;
};
