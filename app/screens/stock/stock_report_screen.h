#pragma once
// The back office's stock report ("/stock-report"): a filter panel (location, category, search,
// stock status), a tab of a location's products page by page (or every location's, grouped, when
// no location is chosen) and a tab of the location's product groups; a product's details; the
// location's workbook saved in Downloads. The report and its filters live in the shared holder.
#include "providers/stock/stock_report_page_state.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class PageScaffold;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QGridLayout;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QToolButton;
class QVBoxLayout;
class StockReportTableModel;

namespace core {
class AppScope;
}

class StockReportScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockReportScreen)

public:
    explicit StockReportScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~StockReportScreen() override;

    StockReportPageState &state() { return m_state; }
    StockReportTableModel *tableModel() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> _showProductDetails(StockLocationProduct product);
    QCoro::Task<void> _downloadReport();
    QWidget *buildFilterCard();
    QWidget *buildProductsTab();
    QWidget *buildGroupsTab();
    void arrangeFilters();
    void refresh();
    void refreshPickers();
    void refreshProducts();
    void refreshGroups();
    void run(QCoro::Task<void> task);

    StockReportPageState m_state;
    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_download = nullptr;
    QWidget *m_filterBody = nullptr;
    QToolButton *m_filterArrow = nullptr;
    QGridLayout *m_filterGrid = nullptr;
    QWidget *m_filterControls[4] = {};
    bool m_wideFilters = true;
    QComboBox *m_location = nullptr;
    QComboBox *m_category = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_status = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_tabPages = nullptr;
    // Tab 0's faces: spinner, failure, empty, the report.
    QStackedWidget *m_productFaces = nullptr;
    QLabel *m_productError = nullptr;
    QLabel *m_productEmpty = nullptr;
    QVBoxLayout *m_reportHead = nullptr;
    QLabel *m_tableEmpty = nullptr;
    QTableView *m_table = nullptr;
    StockReportTableModel *m_model = nullptr;
    // The filtered lines the grouped table shows (the provider's generation); none for a location's page.
    std::optional<quint64> m_groupedGeneration;
    QFrame *m_pageControls = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_pageText = nullptr;
    // Tab 1's faces: spinner, failure, empty, the groups.
    QStackedWidget *m_groupFaces = nullptr;
    QLabel *m_groupError = nullptr;
    QWidget *m_groupList = nullptr;
    QVBoxLayout *m_groupLayout = nullptr;
};
