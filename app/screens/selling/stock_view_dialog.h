#pragma once
// The counter's stock browser: the stock of one stock location, product by product or grouped by
// product group, narrowed by category and by a search text, with a product's stock in every
// location on a tap. Reads the application-wide stock holders (their lists outlive the dialog)
// and changes nothing. Opened by the selling screen's stock button; deletes itself when closed.
#include "core/test_access.h"

#include <QCoroTask>
#include <QDialog>
#include <QJsonObject>
#include <optional>

namespace core {
class AppScope;
}
class CategoryProvider;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTabBar;
class StockLocationProvider;
class StockReportProvider;
struct StockLocationProduct;

class StockViewDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockViewDialog)

public:
    StockViewDialog(core::AppScope &scope, QWidget *parent);
    static StockViewDialog *show(core::AppScope &scope, QWidget *parent);

    std::optional<qint64> selectedLocationId() const { return m_locationId; }
    std::optional<qint64> selectedCategoryId() const { return m_categoryId; }
    std::optional<qint64> expandedGroupId() const { return m_expandedGroup; }
    int currentTab() const;

private:
    friend struct testseam::Access<StockViewDialog>;

    // The dialog's reactions, each run to its end where it loads.
    QCoro::Task<void> _loadInitialData();
    QCoro::Task<void> _onLocationChanged(std::optional<qint64> locationId);
    QCoro::Task<void> _onCategoryChanged(std::optional<qint64> categoryId);
    QCoro::Task<void> _onTabChanged(int index);
    void _onSearchChanged(const QString &text);
    void _onGroupTap(qint64 groupId);
    QCoro::Task<void> _onProductTap(StockLocationProduct product);

    QCoro::Task<void> _refreshDataForCurrentTab();
    void _showStockLevelsDialog(const QJsonObject &levels);
    void rebuildLocations();
    void rebuildCategories();
    void rebuildTabs();

    StockLocationProvider &m_locationProvider;
    StockReportProvider &m_report;
    CategoryProvider &m_categoryProvider;
    std::optional<qint64> m_locationId;
    std::optional<qint64> m_categoryId;
    std::optional<qint64> m_expandedGroup;
    bool m_filling = false;

    QComboBox *m_locations = nullptr;
    QComboBox *m_categories = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_searchStatus = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_area = nullptr;
    QLabel *m_state = nullptr;
    QListWidget *m_products = nullptr;
    QListWidget *m_groups = nullptr;
};
