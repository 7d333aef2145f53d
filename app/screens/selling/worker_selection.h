#pragma once
// The worker choice of the tool column and its dialog. WorkerSelectionDropdown shows the worker the
// sale is attributed to (the cart's, read at every change of the cart) and opens
// WorkerSelectionDialog, the searchable list, to change it; a small button removes it. The list of
// workers is loaded once, from the device copy when it holds any, else from the server.
#include "core/test_access.h"
#include "models/workers/worker.h"

#include <QCoroTask>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <functional>
#include <optional>

namespace core {
class AppScope;
}
class CartProvider;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class WorkerProvider;

class WorkerSelectionDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerSelectionDialog)

public:
    using Select = std::function<void(std::optional<Worker>)>;
    WorkerSelectionDialog(QList<Worker> workers, Select onSelect, QWidget *parent);

    const QList<Worker> &filtered() const { return m_filtered; }
    // Gives the worker (or none) to the selection action, then closes.
    void choose(std::optional<Worker> worker);

private:
    void _filterWorkers(const QString &search);

    QList<Worker> m_workers;
    QList<Worker> m_filtered;
    Select m_onSelect;
    QLineEdit *m_search = nullptr;
    QPushButton *m_none = nullptr;
    QListWidget *m_list = nullptr;
    QWidget *m_emptyState = nullptr;
    QLabel *m_empty = nullptr;
};

class WorkerSelectionDropdown final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerSelectionDropdown)

public:
    WorkerSelectionDropdown(core::AppScope &scope, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<Worker> &workers() const { return m_workers; }
    QString shownText() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend struct testseam::Access<WorkerSelectionDropdown>;

    // Opens the dialog over `context` (nothing while the list loads).
    WorkerSelectionDialog *_showWorkerSelectionDialog();

    QCoro::Task<void> _loadWorkers();
    void refresh();

    CartProvider &m_cart;
    WorkerProvider &m_provider;
    QList<Worker> m_workers;
    bool m_loading = false;
    QLabel *m_badge = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_arrow = nullptr;
    QWidget *m_spinner = nullptr;
    QFrame *m_separator = nullptr;
    QToolButton *m_clear = nullptr;
};
