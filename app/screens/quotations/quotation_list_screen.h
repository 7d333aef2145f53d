#pragma once
// The quotation list ("/quotations"): the shop's quotations one page of 50 at a time in the
// server's order, filtered by status, customer and creation dates; a tap on a card opens the
// quotation's detail, and the page is loaded again when the detail is gone.
#include "models/customers/customer.h"
#include "models/quotations/quotation.h"
#include "providers/quotations/quotation_list_state.h"
#include "widgets/list_page_kit.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class PageScaffold;
class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QToolButton;
class QuotationListModel;

namespace core {
class AppScope;
}

class QuotationListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuotationListScreen)

public:
    using Filters = QuotationListState::Filters;

    explicit QuotationListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~QuotationListScreen() override;

    bool isLoading() const { return m_state.list().isLoading(); }
    const std::optional<QString> &errorMessage() const { return m_state.list().error(); }
    const QList<Quotation> &quotations() const;
    const QList<Customer> &customers() const { return m_state.customers(); }
    int currentPage() const { return m_state.list().page(); }
    int totalRecords() const { return m_state.list().totalRecords(); }
    int totalPages() const { return m_state.list().totalPages(); }
    int loadCount() const { return m_state.list().loadCount(); }
    Filters &filters() { return m_state.filters(); }

    QCoro::Task<void> loadQuotations();
    QCoro::Task<void> loadCustomers();
    // The filter dialog: its controls write straight into filters(); its buttons clear, cancel
    // or search.
    QCoro::Task<void> showFilterDialog();
    QCoro::Task<void> navigateToDetail(Quotation quotation);

private:
    using DateFilter = std::optional<QDateTime> Filters::*;
    static QString filterDateText(const std::optional<QDateTime> &date);
    // The field's picker; a picked day (midnight at its start) becomes that filter date.
    QCoro::Task<void> pickFilterDate(QPointer<QPushButton> field, DateFilter member);
    void refresh();
    void onCardClicked(const QModelIndex &index);

    core::AppScope &m_scope;
    QuotationListState m_state;

    QToolButton *m_filterButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    listpage::StateFaces m_pages;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_pageLabel = nullptr;
    QuotationListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_pagingBar = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_pagingLabel = nullptr;
};
