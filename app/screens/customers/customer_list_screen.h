#pragma once
// The back office's customer list ("/customers"): one page of customers searched on the server,
// paging under the list, the form to add or edit one and the detail of one. It keeps its own page
// and reloads page 1 when the form or the detail closes with true.
#include "models/customers/customer.h"
#include "providers/customers/customer_list_state.h"
#include "widgets/list_page_kit.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class CustomerListModel;
class PaginationControls;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace core {
class AppScope;
}

class CustomerListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerListScreen)

public:
    explicit CustomerListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~CustomerListScreen() override;

    const QList<Customer> &customers() const;
    bool isLoading() const { return m_state.list().isLoading(); }
    const std::optional<QString> &errorMessage() const { return m_state.list().error(); }
    int currentPage() const { return m_state.list().page(); }
    int itemsPerPage() const { return m_state.list().perPage(); }
    const QString &searchText() const { return m_state.list().search(); }
    int loadCount() const { return m_state.list().loadCount(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> _loadCustomers();
    void _onSearchChanged(const QString &text);
    void _onPageChanged(int page);
    void _onItemsPerPageChanged(int size);
    QCoro::Task<void> _refreshData();
    QCoro::Task<void> _openForm(std::optional<Customer> customer);
    QCoro::Task<void> _viewCustomerDetail(Customer customer);
    void refresh();

    core::AppScope &m_scope;
    CustomerListState m_state;

    QLineEdit *m_searchField = nullptr;
    listpage::StateFaces m_faces;
    CustomerListModel *m_model = nullptr;
    QListView *m_view = nullptr;
    PaginationControls *m_paging = nullptr;
    listpage::FloatingAdd m_add;
};
