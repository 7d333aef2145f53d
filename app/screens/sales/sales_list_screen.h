#pragma once
// The sales history ("/sales"): one page of recorded sales and refund bills at a time, filtered by
// bill number, date range and whether the current user made them; a tap opens the sale's detail.
// Owned by the navigator.
#include "providers/sales/sales_list_state.h"

#include <QCoroTask>
#include <QWidget>

class PageScaffold;
class PaginationControls;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QToolButton;
class SaleListModel;

namespace core {
class AppScope;
}

class SalesListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesListScreen)

public:
    explicit SalesListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~SalesListScreen() override;

    const saleshistory::SalesListFilter &filter() const { return m_state.filter(); }
    bool isLoading() const { return m_state.list().isLoading(); }
    int totalRecords() const { return m_state.list().totalRecords(); }
    int totalPages() const { return m_state.list().totalPages(); }
    SaleListModel *model() const { return m_model; }

    // ---- Widgets, for the tests that drive the page

    // The date range as the picker would give it.
    void setDateRange(const QDate &start, const QDate &end);

private:
    QCoro::Task<void> _loadSales();
    void _onFilterChanged();
    void _onPageChanged(int page);
    void _onItemsPerPageChanged(int itemsPerPage);
    void _selectDateRange();
    void _clearDateFilter();
    void _setMine(bool mine);
    void _openSale(const QModelIndex &index);
    QWidget *_buildFilterPanel();
    void rebuild();

    core::AppScope &m_scope;
    SalesListState m_state;

    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_filterToggle = nullptr;
    QWidget *m_filterPanel = nullptr;
    QLineEdit *m_billField = nullptr;
    QPushButton *m_dateButton = nullptr;
    QToolButton *m_clearDates = nullptr;
    QPushButton *m_mineChip = nullptr;
    QPushButton *m_allChip = nullptr;
    QPushButton *m_searchButton = nullptr;
    QProgressBar *m_spinner = nullptr;
    QLabel *m_empty = nullptr;
    QListView *m_list = nullptr;
    SaleListModel *m_model = nullptr;
    PaginationControls *m_pagination = nullptr;
};
