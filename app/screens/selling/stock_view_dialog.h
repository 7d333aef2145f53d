#pragma once
// The counter's stock browser: the stock of one stock location, product by product or grouped by
// product group, narrowed by category and by a search text, with a product's stock in every
// location on a tap. Reads the application-wide stock holders (their lists outlive the dialog)
// and changes nothing. Opened by the selling screen's stock button; deletes itself when closed.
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
class StockViewState;
class StockReportProvider;
struct StockLocationProduct;

class StockViewDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockViewDialog)

public:
    StockViewDialog(core::AppScope &scope, QWidget *parent);
    static StockViewDialog *show(core::AppScope &scope, QWidget *parent);

    StockViewState &state() const { return *m_viewState; }
    std::optional<qint64> selectedLocationId() const;
    std::optional<qint64> selectedCategoryId() const;
    std::optional<qint64> expandedGroupId() const;
    int currentTab() const;

private:
    // A product tapped: its stock in every location, or the failure.
    QCoro::Task<void> _onProductTap(StockLocationProduct product);

    void _showStockLevelsDialog(const QJsonObject &levels);
    void rebuildLocations();
    void rebuildCategories();
    void rebuildTabs();

    StockViewState *m_viewState = nullptr;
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
