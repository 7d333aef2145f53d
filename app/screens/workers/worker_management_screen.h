#pragma once
// The back office's worker page ("/workers"): the application-wide worker holder's list with a
// search (on Enter), a status filter and the next page loaded near the end of the list; managers
// add, edit, switch off and delete workers through its dialogs. The list, its paging and its
// failure are the holder's; the page's state keeps its status filter and decides what it shows.
#include "models/workers/worker.h"
#include "providers/workers/worker_management_state.h"
#include "widgets/list_page_kit.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace core {
class AppScope;
}

class WorkerManagementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerManagementScreen)

public:
    explicit WorkerManagementScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~WorkerManagementScreen() override;

    // The list area's face.
    using Face = WorkerManagementState::Face;
    Face face() const;
    const std::optional<bool> &statusFilter() const;
    bool canManage() const;

    void chooseFilter(std::optional<bool> filter);
    void clearSearch();
    QCoro::Task<void> openAddDialog();
    QCoro::Task<void> openEditDialog(Worker worker);
    QCoro::Task<void> confirmDelete(Worker worker);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void run(QCoro::Task<void> task);
    void reportChange(bool done, const QString &successText);
    void loadMoreNearEnd();
    QWidget *buildCard(const Worker &worker, QWidget *parent);

    WorkerManagementState *m_state = nullptr;

    QToolButton *m_filterButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QLineEdit *m_searchField = nullptr;
    listpage::StateFaces m_faces;
    QPushButton *m_emptyAdd = nullptr;
    listpage::RowsArea m_rows;
    listpage::FloatingAdd m_add;
};
