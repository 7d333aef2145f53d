#pragma once
// The shift history ("/shift-history"): the shop's shifts page by page with the overall summary of
// the selection on top, filtered by user, terminal and dates through FilterDialog; a bar names the
// active filters and clears them. A row opens the shift's detail.
#include <QCoroTask>
#include <QWidget>

class PaginationControls;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ShiftHistoryState;

namespace core {
class AppScope;
}

class ShiftListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftListScreen)

public:
    explicit ShiftListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ShiftListScreen() override;

    ShiftHistoryState &state() const { return *m_state; }

    QCoro::Task<void> openFilters();

private:
    void refresh();
    void openShift(qint64 shiftId);

    ShiftHistoryState *m_state = nullptr;
    QToolButton *m_filterButton = nullptr;
    QLabel *m_badge = nullptr;
    QFrame *m_statusBar = nullptr;
    QLabel *m_statusText = nullptr;
    QToolButton *m_clearFilters = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    PaginationControls *m_paging = nullptr;
};
