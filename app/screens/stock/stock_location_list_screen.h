#pragma once
// The back office's stock locations ("/stock-locations"): one page of locations searched and
// filtered by status on the server, the paging bar under them, the form to add or edit one
// (the page is loaded again whenever it closes) and the delete, which the default location does
// not offer; a delete the server refuses for related records names them.
#include "models/stock/stock_location.h"
#include "providers/stock/stock_location_list_state.h"
#include "widgets/list_page_kit.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class FloatingButtonAnchor;
class PageScaffold;
class PaginationControls;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class StockLocationListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockLocationListScreen)

public:
    explicit StockLocationListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~StockLocationListScreen() override;

    StockLocationListState &state() { return m_state; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> _loadStockLocations();
    QCoro::Task<void> _openForm(std::optional<StockLocation> location);
    QCoro::Task<void> _showDeleteConfirmDialog(StockLocation location);
    void refresh();
    QFrame *makeCard(const StockLocation &location);
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    StockLocationListState m_state;
    PageScaffold *m_scaffold = nullptr;
    QLineEdit *m_searchField = nullptr;
    QComboBox *m_status = nullptr;
    listpage::StateFaces m_faces;
    listpage::RowsArea m_rows;
    PaginationControls *m_paging = nullptr;
    QPushButton *m_addButton = nullptr;
    FloatingButtonAnchor *m_addAnchor = nullptr;
};
