#pragma once
// The back office's supplier list ("/suppliers"): one page of suppliers searched on the server,
// an error bar with "ลองใหม่" over the list when a fetch failed, paging under it, the supplier form
// to add or edit one (the page is fetched again when the form saved) and the delete after a
// question. Its decisions live in SupplierListState.
#include "providers/purchasing/supplier_list_state.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class FloatingButtonAnchor;
class PaginationControls;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace core {
class AppScope;
}

class SupplierListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupplierListScreen)

public:
    explicit SupplierListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~SupplierListScreen() override;

    SupplierListState &state() { return m_state; }

    QCoro::Task<void> loadSuppliers();
    QCoro::Task<void> openForm(std::optional<Supplier> supplier);
    QCoro::Task<void> deleteSupplier(Supplier supplier);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void fillRows();
    QWidget *makeCard(const Supplier &supplier);
    void run(QCoro::Task<void> task);

    core::AppScope &m_scope;
    SupplierListState m_state;
    QLineEdit *m_search = nullptr;
    QFrame *m_errorBar = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_emptyHint = nullptr;
    QWidget *m_rows = nullptr;
    PaginationControls *m_paging = nullptr;
    QPushButton *m_addButton = nullptr;
    FloatingButtonAnchor *m_addAnchor = nullptr;
    int m_shownLoad = -1;
    QList<Supplier> m_shown;
};
