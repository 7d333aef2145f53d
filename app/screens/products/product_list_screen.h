#pragma once
// The back-office product catalogue ("/products"): one server page of products at a time with a
// search, a category and a status filter; picking products across pages to switch them off
// together; switching one on or off; the product form for a new or a chosen product; the
// catalogue as a workbook in Downloads. The second tab holds the product groups.
#include "models/products/category.h"
#include "models/products/product.h"
#include "providers/products/product_list_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class FloatingButtonAnchor;
class PaginationControls;
class ProductGroupListTab;
class ProductListModel;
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

    ProductListState &state() { return m_state; }
    const QList<Product> &products() const { return m_state.products(); }
    bool isLoading() const { return m_state.list().isLoading(); }
    bool isDownloading() const { return m_state.isDownloading(); }
    bool isBulkProcessing() const { return m_state.isBulkProcessing(); }
    const std::optional<QString> &errorText() const { return m_state.list().error(); }
    const ProductSelection &selection() const { return m_state.selection(); }
    int currentPage() const { return m_state.list().page(); }
    int pageSize() const { return m_state.list().perPage(); }
    int totalRecords() const { return m_state.list().totalRecords(); }
    int loadCount() const { return m_state.loadCount(); } // finished page loads, for waiting on one
    const QString &searchText() const { return m_state.list().search(); }
    const QList<Category> &categories() const { return m_state.categories(); }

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
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    SettingsProvider &m_settings;
    ProductListState m_state;

    QTabWidget *m_tabs = nullptr;
    ProductGroupListTab *m_groupTab = nullptr; // made when its tab is first shown
    QGridLayout *m_filterGrid = nullptr;
    QLineEdit *m_searchField = nullptr;
    QComboBox *m_categoryBox = nullptr;
    QComboBox *m_statusBox = nullptr;
    // Each filter under its label, as the grid places them.
    QWidget *m_searchCell = nullptr;
    QWidget *m_categoryCell = nullptr;
    QWidget *m_statusCell = nullptr;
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
