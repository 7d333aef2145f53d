/*
 * Shows one page of customers and turns user actions into changes of the list state followed by a
 * load. Search, paging and page-size handlers write to m_state first and then start
 * _loadCustomers(), which fetches, copies the records into the model and calls refresh().
 * refresh() is the one place that picks the visible face and updates the paging bar. Coroutines
 * started from signals run detached, so a load may outlive the screen and checks for that after
 * waiting.
 */
#include "screens/customers/customer_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "providers/customers/customer_provider.h"
#include "screens/customers/customer_detail_screen.h"
#include "screens/customers/customer_form_screen.h"
#include "screens/customers/customer_list_model.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Passed to core::runDetached() with each task this screen starts.
const QString kOwner = QStringLiteral("CustomerListScreen");

} // namespace

CustomerListScreen::CustomerListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<CustomerProvider>())
{
    setObjectName(QStringLiteral("CustomerListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, TranslationExtension::tr(QStringLiteral("customer_management")));
    listpage::addMenus(scaffold, this);
    QToolButton *reload
        = scaffold->addAction(QStringLiteral("refresh"), TranslationExtension::tr(QStringLiteral("refresh_data")));
    reload->setObjectName(QStringLiteral("customerRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { core::runDetached(_refreshData(), kOwner); });

    QVBoxLayout *body = scaffold->bodyLayout();
    auto *label = new QLabel(TranslationExtension::tr(QStringLiteral("search_customer_label")), scaffold->body());
    label->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(label, QStringLiteral("fieldLabel"));
    body->addWidget(label);
    m_searchField = listpage::makeSearchField(scaffold->body(), QStringLiteral("customerSearchField"),
        TranslationExtension::tr(QStringLiteral("search_hint_text")),
        [this] { _onSearchChanged(m_searchField->text()); });
    body->addWidget(m_searchField);

    m_model = new CustomerListModel(this);
    m_view = new QListView;
    m_view->setObjectName(QStringLiteral("customerListView"));
    m_view->setModel(m_model);
    auto *delegate = new CustomerCardDelegate(m_view);
    m_view->setItemDelegate(delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Clicks are handled by the delegate's editorEvent(), so the view needs no selection.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // Card heights differ because the e-mail and price-list lines are optional, so the view must
    // ask for the size of each row.
    m_view->setUniformItemSizes(false);
    AppTheme::setVariant(m_view, QStringLiteral("page"));
    connect(delegate, &CustomerCardDelegate::editRequested, this, [this](int row) {
        // The row comes from the delegate as a plain number and is checked against the records now
        // in the model. The customer is copied into the coroutine, so a reload that replaces the
        // records leaves an open form's data alone.
        if (row < m_model->records().size())
            core::runDetached(_openForm(m_model->records().at(row)), kOwner);
    });
    connect(delegate, &CustomerCardDelegate::detailRequested, this, [this](int row) {
        if (row < m_model->records().size())
            core::runDetached(_viewCustomerDetail(m_model->records().at(row)), kOwner);
    });
    m_faces = listpage::makeStateFaces(scaffold->body(), m_view,
        { QStringLiteral("customerList"), QString(), TranslationExtension::tr(QStringLiteral("try_again_button")),
            QStringLiteral("people"), TranslationExtension::tr(QStringLiteral("no_customer_data")) });
    // Repeats the load with the search, page and page size still held in m_state.
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { core::runDetached(_loadCustomers(), kOwner); });
    body->addWidget(m_faces.stack, 1);

    PaginationControls::Options paging;
    paging.showLabels = true;
    paging.itemsPerPageOptions = { 1, 10, 25, 50, 100 };
    m_paging = new PaginationControls(paging, scaffold->body());
    m_paging->setObjectName(QStringLiteral("customerPaging"));
    connect(m_paging, &PaginationControls::pageChanged, this, &CustomerListScreen::_onPageChanged);
    connect(m_paging, &PaginationControls::itemsPerPageChanged, this, &CustomerListScreen::_onItemsPerPageChanged);
    body->addWidget(m_paging);

    m_add = listpage::makeFloatingAdd(this, m_faces.stack, QStringLiteral("add"),
        TranslationExtension::tr(QStringLiteral("add_customer_title")), QStringLiteral("customerAddButton"));
    connect(m_add.button, &QPushButton::clicked, this, [this] { core::runDetached(_openForm(std::nullopt), kOwner); });

    // Needs the faces, the paging bar and the add button, so it comes after all widgets are built;
    // it gives them a defined state before the first load is started.
    refresh();
    core::runDetached(_loadCustomers(), kOwner);
}

CustomerListScreen::~CustomerListScreen() = default;

const QList<Customer> &CustomerListScreen::customers() const
{
    return m_model->records();
}

void CustomerListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The add button floats over the list instead of sitting in a layout, so it has to be placed
    // again after each resize.
    m_add.anchor->place();
}

void CustomerListScreen::_onSearchChanged(const QString &text)
{
    m_state.list().setSearch(text);
    core::runDetached(_loadCustomers(), kOwner);
}

void CustomerListScreen::_onPageChanged(int page)
{
    m_state.list().setPage(page);
    core::runDetached(_loadCustomers(), kOwner);
}

void CustomerListScreen::_onItemsPerPageChanged(int size)
{
    m_state.list().setPerPage(size);
    core::runDetached(_loadCustomers(), kOwner);
}

QCoro::Task<void> CustomerListScreen::_refreshData()
{
    // The page is set before the load starts because the request is built from m_state; the search
    // text and page size are kept.
    m_state.list().setPage(1);
    co_await _loadCustomers();
}

QCoro::Task<void> CustomerListScreen::_loadCustomers()
{
    const QPointer<CustomerListScreen> alive(this);
    // The load is started before refresh() and awaited after it. A QCoro task runs up to its first
    // suspension when called, so refresh() can already show the loading state while the reply is
    // pending.
    QCoro::Task<PagedListBase::Reply> loading = m_state.load();
    refresh();
    const PagedListBase::Reply reply = co_await std::move(loading);
    // The pointer is tested first because m_state and the model die with the screen. A dropped
    // reply leaves the rows and the faces untouched.
    if (!alive || reply == PagedListBase::Reply::dropped)
        co_return;
    // Must come before refresh(), which judges emptiness by the model's records and not by those
    // in m_state.
    m_model->setRecords(m_state.list().records());
    refresh();
}

void CustomerListScreen::refresh()
{
    const bool hasRows = !m_model->records().isEmpty();
    m_faces.show(m_state.list().isLoading(), m_state.list().error(), !hasRows);
    // The bar is shown only with rows on screen and neither a load nor an error, yet its values
    // are set in either case, so they are right when it reappears.
    m_paging->setVisible(!m_state.list().isLoading() && !m_state.list().error() && hasRows);
    m_paging->setValues(
        m_state.list().page(), m_state.list().totalPages(), m_state.list().totalRecords(), m_state.list().perPage());
    m_add.anchor->place();
}

// std::nullopt opens the form to add a customer, a record opens it to edit that one. The parameter
// is taken by value so that it lives in the coroutine and can be moved into the form.
QCoro::Task<void> CustomerListScreen::_openForm(std::optional<Customer> customer)
{
    const bool changed = co_await listpage::openForChange(this, new CustomerFormScreen(m_scope, std::move(customer)));
    if (changed)
        co_await _refreshData();
}

QCoro::Task<void> CustomerListScreen::_viewCustomerDetail(Customer customer)
{
    const bool changed = co_await listpage::openForChange(this, new CustomerDetailScreen(m_scope, std::move(customer)));
    if (changed)
        co_await _refreshData();
}
