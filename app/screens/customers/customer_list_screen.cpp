#include "screens/customers/customer_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/customer_provider.h"
#include "providers/translation_provider.h"
#include "screens/customers/customer_detail_screen.h"
#include "screens/customers/customer_form_screen.h"
#include "screens/customers/customer_list_model.h"
#include "screens/user_display.h"
#include "theme/app_theme.h"
#include "widgets/app_drawer.h"
#include "widgets/busy_indicator.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kOwner = QStringLiteral("CustomerListScreen");
enum Page { LoadingPage, ErrorPage, EmptyPage, ListPage };

QString t(const QString &key)
{
    return TranslationExtension::tr(key);
}

QLabel *bigIcon(const QString &name, QRgb color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(CustomIcons::materialIcon(name, 64, QColor::fromRgba(color)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

CustomerListScreen::CustomerListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_provider(scope.get<CustomerProvider>())
{
    setObjectName(QStringLiteral("CustomerListScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(t(QStringLiteral("customer_management")), this);
    outer->addWidget(m_scaffold);
    m_scaffold->menuButton()->setIcon(
        CustomIcons::materialIcon(QStringLiteral("apps"), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    m_scaffold->menuButton()->setToolTip(QStringLiteral("เมนูทั้งหมด"));
    auto *drawer = new AppDrawer(this);
    QToolButton *drawerButton = m_scaffold->addAction(QStringLiteral("menu"), QStringLiteral("เมนู"));
    connect(drawerButton, &QToolButton::clicked, drawer, &AppDrawer::openDrawer);
    QToolButton *reload = m_scaffold->addAction(QStringLiteral("refresh"), t(QStringLiteral("refresh_data")));
    reload->setObjectName(QStringLiteral("customerRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { run(_refreshData()); });

    QVBoxLayout *body = m_scaffold->bodyLayout();
    auto *label = new QLabel(t(QStringLiteral("search_customer_label")), m_scaffold->body());
    label->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(label, QStringLiteral("fieldLabel"));
    body->addWidget(label);
    m_searchField = new QLineEdit(m_scaffold->body());
    m_searchField->setObjectName(QStringLiteral("customerSearchField"));
    m_searchField->setPlaceholderText(t(QStringLiteral("search_hint_text")));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty()) { // the clear button searches again at once
            _onSearchChanged(text);
            return;
        }
        QTimer::singleShot(500, this, [this, text] {
            if (m_searchField->text() == text)
                _onSearchChanged(text);
        });
    });
    body->addWidget(m_searchField);

    m_content = new QStackedWidget(m_scaffold->body());
    auto *loading = new QWidget(m_content);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 40, loading), 0, Qt::AlignCenter);
    m_content->addWidget(loading);
    auto *error = new QWidget(m_content);
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch(1);
    errorColumn->addWidget(bigIcon(QStringLiteral("error_outline"), AppTheme::kDanger, error));
    m_errorLabel = new QLabel(error);
    m_errorLabel->setObjectName(QStringLiteral("customerListError"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    AppTheme::setVariant(m_errorLabel, QStringLiteral("errorBody"));
    errorColumn->addWidget(m_errorLabel);
    auto *retry = new QPushButton(t(QStringLiteral("try_again_button")), error);
    retry->setObjectName(QStringLiteral("customerListRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { run(_loadCustomers()); });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_content->addWidget(error);
    auto *empty = new QWidget(m_content);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(bigIcon(QStringLiteral("people"), AppTheme::kTextHint, empty));
    auto *emptyTitle = new QLabel(t(QStringLiteral("no_customer_data")), empty);
    emptyTitle->setObjectName(QStringLiteral("customerListEmpty"));
    emptyTitle->setTextFormat(Qt::PlainText);
    emptyTitle->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(emptyTitle, QStringLiteral("muted"));
    emptyColumn->addWidget(emptyTitle);
    emptyColumn->addStretch(1);
    m_content->addWidget(empty);
    m_model = new CustomerListModel(this);
    m_view = new QListView(m_content);
    m_view->setObjectName(QStringLiteral("customerListView"));
    m_view->setModel(m_model);
    m_delegate = new CustomerCardDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setUniformItemSizes(false);
    AppTheme::setVariant(m_view, QStringLiteral("page"));
    connect(m_delegate, &CustomerCardDelegate::editRequested, this, [this](int row) {
        if (row < m_model->customers().size())
            run(_openForm(m_model->customers().at(row)));
    });
    connect(m_delegate, &CustomerCardDelegate::detailRequested, this, [this](int row) {
        if (row < m_model->customers().size())
            run(_viewCustomerDetail(m_model->customers().at(row)));
    });
    m_content->addWidget(m_view);
    body->addWidget(m_content, 1);

    PaginationControls::Options paging;
    paging.showLabels = true;
    paging.itemsPerPageOptions = { 1, 10, 25, 50, 100 };
    m_paging = new PaginationControls(paging, m_scaffold->body());
    m_paging->setObjectName(QStringLiteral("customerPaging"));
    connect(m_paging, &PaginationControls::pageChanged, this, &CustomerListScreen::_onPageChanged);
    connect(m_paging, &PaginationControls::itemsPerPageChanged, this, &CustomerListScreen::_onItemsPerPageChanged);
    body->addWidget(m_paging);

    m_addButton = new QPushButton(this);
    m_addButton->setObjectName(QStringLiteral("customerAddButton"));
    AppTheme::setVariant(m_addButton, QStringLiteral("fab"));
    m_addButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    m_addButton->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    m_addButton->setFixedSize(AppTheme::kFabSize, AppTheme::kFabSize);
    m_addButton->setToolTip(t(QStringLiteral("add_customer_title")));
    connect(m_addButton, &QPushButton::clicked, this, [this] { run(_openForm(std::nullopt)); });
    m_addAnchor = FloatingButtonAnchor::attach(m_addButton, m_content);

    m_isLoading = true; // the indicator shows from the first drawing
    refresh();
    run(_loadCustomers());
}

CustomerListScreen::~CustomerListScreen() = default;

const QList<Customer> &CustomerListScreen::customers() const
{
    return m_model->customers();
}

void CustomerListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void CustomerListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_addAnchor->place();
}

void CustomerListScreen::_onSearchChanged(const QString &text)
{
    m_searchText = text;
    m_currentPage = 1;
    run(_loadCustomers());
}

void CustomerListScreen::_onPageChanged(int page)
{
    m_currentPage = page;
    run(_loadCustomers());
}

void CustomerListScreen::_onItemsPerPageChanged(int size)
{
    m_itemsPerPage = size;
    m_currentPage = 1;
    run(_loadCustomers());
}

QCoro::Task<void> CustomerListScreen::_refreshData()
{
    m_currentPage = 1;
    co_await _loadCustomers();
}

QCoro::Task<void> CustomerListScreen::_loadCustomers()
{
    const QPointer<CustomerListScreen> alive(this);
    m_isLoading = true;
    m_errorMessage.reset();
    refresh();
    const std::optional<QString> search = m_searchText.isEmpty() ? std::nullopt : std::optional<QString>(m_searchText);
    try {
        const PaginationResponse<Customer> page
            = co_await m_provider.getCustomersWithPagination(m_currentPage, m_itemsPerPage, search);
        if (!alive)
            co_return;
        m_model->setCustomers(page.data());
        m_totalItems = page.pagination().total();
        m_totalPages = page.pagination().totalPages();
        m_currentPage = page.pagination().currentPage();
    } catch (...) {
        if (!alive)
            co_return;
        m_model->setCustomers({});
        m_errorMessage = t(QStringLiteral("error_loading_customers"))
                             .replace(QStringLiteral("{error}"), userdisplay::failureText(std::current_exception()));
    }
    m_isLoading = false;
    ++m_loadCount;
    refresh();
}

void CustomerListScreen::refresh()
{
    const bool hasRows = !m_model->customers().isEmpty();
    if (m_isLoading)
        m_content->setCurrentIndex(LoadingPage);
    else if (m_errorMessage) {
        m_errorLabel->setText(*m_errorMessage);
        m_content->setCurrentIndex(ErrorPage);
    } else if (!hasRows)
        m_content->setCurrentIndex(EmptyPage);
    else
        m_content->setCurrentIndex(ListPage);
    m_paging->setVisible(!m_isLoading && !m_errorMessage && hasRows);
    m_paging->setValues(m_currentPage, m_totalPages, m_totalItems, m_itemsPerPage);
    m_addAnchor->place();
}

QCoro::Task<void> CustomerListScreen::_openForm(std::optional<Customer> customer)
{
    const QPointer<CustomerListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const QVariant saved = co_await nav->pushForResult(new CustomerFormScreen(m_scope, std::move(customer)));
    if (alive && saved.toBool())
        co_await _refreshData();
}

QCoro::Task<void> CustomerListScreen::_viewCustomerDetail(Customer customer)
{
    const QPointer<CustomerListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const QVariant saved = co_await nav->pushForResult(new CustomerDetailScreen(m_scope, std::move(customer)));
    if (alive && saved.toBool())
        co_await _refreshData();
}
