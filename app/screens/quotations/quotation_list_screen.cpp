/*
 * Shows one page of quotations as cards, with a totals strip above and a paging bar below. The
 * page number and filters live in m_state; loadQuotations() fetches with them, copies the
 * resulting records into m_model and calls refresh(), which sets the labels, buttons and visible
 * face from the state and the model. The filter dialog edits the same filters in place and starts
 * a load when it ends with clear or search. loadQuotations() and the dialog coroutines hold a
 * QPointer to what they touch after waiting, since it may be destroyed meanwhile.
 */
#include "screens/quotations/quotation_list_screen.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "screens/quotations/quotation_card_view.h"
#include "screens/quotations/quotation_detail_screen.h"
#include "screens/quotations/quotation_look.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/empty_page.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using quotationlook::plainLabel;

namespace {

const QString kOwner = QStringLiteral("QuotationListScreen");

QToolButton *pageButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    return button;
}

// pageText(2, 5) gives "หน้า 2 / 5"; the strip and the paging bar both use it, so they agree.
QString pageText(int current, int total)
{
    return QStringLiteral("หน้า ") + QString::number(current) + QStringLiteral(" / ") + QString::number(total);
}

} // namespace

// Builds the widgets first and starts the loads last, because refresh() uses the labels, paging
// buttons, model and faces without null checks.
QuotationListScreen::QuotationListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("QuotationListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการใบเสนอราคา"));
    listpage::addMenus(scaffold, this);
    m_filterButton = scaffold->addAction(QStringLiteral("filter_list"), QStringLiteral("กรองข้อมูล"));
    m_filterButton->setObjectName(QStringLiteral("quotationFilterButton"));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { core::runDetached(showFilterDialog(), kOwner); });
    m_refreshButton = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    m_refreshButton->setObjectName(QStringLiteral("quotationRefreshButton"));
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { core::runDetached(loadQuotations(), kOwner); });

    QWidget *body = scaffold->body();
    auto *listPage = new QWidget(body);
    auto *listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QFrame(listPage);
    AppTheme::setVariant(strip, QStringLiteral("panel"), QStringLiteral("info"));
    auto *stripRow = new QHBoxLayout(strip);
    m_totalLabel = plainLabel(QString(), QStringLiteral("strong"), strip);
    m_totalLabel->setObjectName(QStringLiteral("quotationListTotal"));
    m_pageLabel = plainLabel(QString(), QStringLiteral("muted"), strip);
    m_pageLabel->setObjectName(QStringLiteral("quotationListPage"));
    stripRow->addWidget(m_totalLabel, 1);
    stripRow->addWidget(m_pageLabel);
    listColumn->addWidget(strip);
    m_model = new QuotationListModel(this);
    m_list = new QListView(listPage);
    m_list->setObjectName(QStringLiteral("quotationList"));
    m_list->setModel(m_model);
    // The delegate keeps to the same model as the view, so m_model has to exist before this line.
    m_list->setItemDelegate(new QuotationCardDelegate(*m_model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, Qt reports mouse moves only while a button is held down.
    m_list->setMouseTracking(true);
    // Cards are opened, not selected; clicked() is still emitted with selection turned off.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setCursor(Qt::PointingHandCursor);
    connect(m_list, &QListView::clicked, this, &QuotationListScreen::onCardClicked);
    listColumn->addWidget(m_list, 1);
    m_pages = listpage::makeStateFaces(body, listPage,
        listpage::StateTexts { QStringLiteral("quotationList"), {}, QStringLiteral("ลองอีกครั้ง"), {}, {} },
        emptypage::make(QStringLiteral("description"), QStringLiteral("ไม่พบใบเสนอราคา"), QString(),
            QStringLiteral("quotationListEmpty"), body)
            .page);
    connect(m_pages.retry, &QPushButton::clicked, this, [this] { core::runDetached(loadQuotations(), kOwner); });
    scaffold->bodyLayout()->addWidget(m_pages.stack, 1);

    m_pagingBar = new QFrame(body);
    m_pagingBar->setObjectName(QStringLiteral("quotationPagingBar"));
    AppTheme::setVariant(m_pagingBar, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *pagingRow = new QHBoxLayout(m_pagingBar);
    m_previous = pageButton(
        QStringLiteral("chevron_left"), QStringLiteral("หน้าก่อนหน้า"), QStringLiteral("quotationPrevious"), m_pagingBar);
    // The page number must change before the load starts, since the load takes it from m_state.
    // The refresh() in between shows the new number and updates the arrows at once.
    connect(m_previous, &QToolButton::clicked, this, [this] {
        m_state.list().setPage(m_state.list().page() - 1);
        refresh();
        core::runDetached(loadQuotations(), kOwner);
    });
    m_pagingLabel = plainLabel(QString(), QStringLiteral("text"), m_pagingBar);
    m_next = pageButton(
        QStringLiteral("chevron_right"), QStringLiteral("หน้าถัดไป"), QStringLiteral("quotationNext"), m_pagingBar);
    connect(m_next, &QToolButton::clicked, this, [this] {
        m_state.list().setPage(m_state.list().page() + 1);
        refresh();
        core::runDetached(loadQuotations(), kOwner);
    });
    pagingRow->addStretch(1);
    pagingRow->addWidget(m_previous);
    pagingRow->addWidget(m_pagingLabel);
    pagingRow->addWidget(m_next);
    pagingRow->addStretch(1);
    scaffold->bodyLayout()->addWidget(m_pagingBar);

    // Gives the empty labels and the paging bar their first state before any reply arrives.
    refresh();
    core::runDetached(loadQuotations(), kOwner);
    // The two loads run side by side; the list does not wait for the customers, which only the
    // filter dialog needs.
    core::runDetached(loadCustomers(), kOwner);
}

QuotationListScreen::~QuotationListScreen() = default;

// These are the rows on show. They come from the model, so they change when loadQuotations() hands
// over new records, not when a load begins.
const QList<Quotation> &QuotationListScreen::quotations() const
{
    return m_model->records();
}

QCoro::Task<void> QuotationListScreen::loadQuotations()
{
    // The screen can be deleted while the request is under way; after the co_await no member may
    // be touched until this pointer has been checked.
    const QPointer<QuotationListScreen> alive(this);
    // A QCoro task runs at once up to its first suspension, so the state has already begun loading
    // when refresh() reads it. Awaiting the call directly would leave no moment to show the
    // loading face.
    QCoro::Task<PagedListBase::Reply> loading = m_state.load();
    refresh();
    const PagedListBase::Reply reply = co_await std::move(loading);
    // A dropped reply leaves the model and the labels alone. Other replies go on, so an error also
    // reaches refresh() and is shown.
    if (!alive || reply == PagedListBase::Reply::dropped)
        co_return;
    // The records go in before refresh(), which uses the model's row count to choose between the
    // list and the empty page.
    m_model->setRecords(m_state.list().records());
    refresh();
}

// No refresh() follows, because the customers appear only in the filter dialog, which reads them
// when it is built.
QCoro::Task<void> QuotationListScreen::loadCustomers()
{
    co_await m_state.loadCustomers();
}

// Changes no state and starts no load, so it may be called after any change to m_state or m_model.
void QuotationListScreen::refresh()
{
    const PagedList<Quotation> &list = m_state.list();
    m_pages.show(list.isLoading(), list.error(), m_model->rowCount() == 0);
    m_totalLabel->setText(QStringLiteral("ทั้งหมด ") + QString::number(list.totalRecords()) + QStringLiteral(" รายการ"));
    m_pageLabel->setText(pageText(list.page(), list.totalPages()));
    m_pagingLabel->setText(pageText(list.page(), list.totalPages()));
    const bool listed = !list.isLoading() && !list.error() && m_model->rowCount() > 0;
    // The bar needs rows on show and more than one page: it is hidden during a load, after an
    // error, and for a single page. With 2 pages and some rows it appears.
    m_pagingBar->setVisible(listed && list.totalPages() > 1);
    m_previous->setEnabled(list.hasPrevious());
    m_next->setEnabled(list.hasNext());
}

void QuotationListScreen::onCardClicked(const QModelIndex &index)
{
    // The row is checked against the model's present size before at() uses it.
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return;
    core::runDetached(navigateToDetail(m_model->at(index.row())), kOwner);
}

// The quotation is taken by value so that the coroutine owns its copy; a reference into the model
// could go stale when a load replaces the records while the detail page is open.
QCoro::Task<void> QuotationListScreen::navigateToDetail(Quotation quotation)
{
    // A record the server sent without an id cannot be opened.
    if (!quotation.id)
        co_return;
    const std::optional<QVariant> closed
        = co_await core::openPage(this, new QuotationDetailScreen(m_scope, *quotation.id),
            core::RouteSettings { QStringLiteral("/quotation-detail"), *quotation.id });
    // An empty result ends the coroutine without touching the screen again; a filled one reloads
    // the page with the current filters.
    if (closed)
        co_await loadQuotations();
}

QString QuotationListScreen::filterDateText(const std::optional<QDateTime> &date)
{
    return date ? datetime::formatDate(*date) : QStringLiteral("เลือกวันที่");
}

// The member pointer says which date to edit, so one coroutine serves both the start and the end
// field.
QCoro::Task<void> QuotationListScreen::pickFilterDate(QPointer<QPushButton> field, DateFilter member)
{
    const QDateTime now = core::Clock::now();
    // The picker opens on the date already set, or on today. Its range ends 365 days ahead: on 10
    // March 2025 the last day is 10 March 2026.
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(
        field, (m_state.filters().*member).value_or(now).date(), QDate(2020, 1, 1), now.addDays(365).date());
    // The button belongs to the dialog and the dialog to the screen, so a live field also means
    // that m_state is alive. With no day picked, the old date stays.
    if (!field || !picked)
        co_return;
    m_state.filters().*member = core::Clock::at(*picked, QTime(0, 0));
    field->setText(filterDateText(m_state.filters().*member));
}

QCoro::Task<void> QuotationListScreen::showFilterDialog()
{
    const QPointer<QuotationListScreen> alive(this);
    // WA_DeleteOnClose destroys the dialog after it closes, hence a QPointer and not a plain
    // pointer.
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("quotationFilterDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setWindowTitle(QStringLiteral("กรองข้อมูล"));
    dialog->setMinimumWidth(420);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(plainLabel(QStringLiteral("กรองข้อมูล"), QStringLiteral("title"), dialog));

    layout->addWidget(plainLabel(QStringLiteral("สถานะ"), QStringLiteral("fieldLabel"), dialog));
    auto *status = new QComboBox(dialog);
    status->setObjectName(QStringLiteral("quotationFilterStatus"));
    status->setPlaceholderText(QStringLiteral("ทั้งหมด"));
    // This entry carries no data, so itemData() gives an invalid QVariant for it, which the
    // handler below turns into "no filter".
    status->addItem(QStringLiteral("ทั้งหมด"));
    for (const QuotationStatus value : quotationstatus::all())
        status->addItem(quotationstatus::label(value), quotationstatus::wireText(value));
    // findData() gives -1 for a status that is not in the box; nothing is then selected and the
    // placeholder text shows.
    status->setCurrentIndex(m_state.filters().status ? status->findData(*m_state.filters().status) : 0);
    // activated() is emitted for a user's choice and not for setCurrentIndex(), so showing the
    // current filter does not write it back.
    connect(status, &QComboBox::activated, dialog, [this, status](int index) {
        const QVariant wire = status->itemData(index);
        m_state.filters().status = wire.isValid() ? std::optional<QString>(wire.toString()) : std::nullopt;
    });
    layout->addWidget(status);

    layout->addWidget(plainLabel(QStringLiteral("ลูกค้า"), QStringLiteral("fieldLabel"), dialog));
    auto *customer = new QComboBox(dialog);
    customer->setObjectName(QStringLiteral("quotationFilterCustomer"));
    customer->addItem(QStringLiteral("ทั้งหมด"));
    for (const Customer &c : m_state.customers())
        customer->addItem(c.name, c.id);
    // The filtered customer may be absent, for instance before loadCustomers() has finished.
    // findData() then gives -1, and qMax(0, -1) selects the first entry; the filter itself keeps
    // its id.
    customer->setCurrentIndex(
        m_state.filters().customerId ? qMax(0, customer->findData(*m_state.filters().customerId)) : 0);
    connect(customer, &QComboBox::activated, dialog, [this, customer](int index) {
        const QVariant id = customer->itemData(index);
        m_state.filters().customerId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    layout->addWidget(customer);

    // Builds one labelled date button. It runs only while the dialog is being put together, and
    // the Filters member passed in ties the button to its date.
    const auto dateField = [this, dialog, layout](const QString &label, const QString &name, DateFilter member) {
        layout->addWidget(plainLabel(label, QStringLiteral("fieldLabel"), dialog));
        auto *field = new QPushButton(filterDateText(m_state.filters().*member), dialog);
        field->setObjectName(name);
        field->setIcon(CustomIcons::materialIcon(
            QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
        AppTheme::setVariant(field, QStringLiteral("secondary"));
        // The button is also the context object, so the connection ends with it.
        connect(field, &QPushButton::clicked, field,
            [this, field, member] { core::runDetached(pickFilterDate(field, member), kOwner); });
        layout->addWidget(field);
    };
    dateField(QStringLiteral("วันที่เริ่มต้น"), QStringLiteral("quotationFilterStart"), &Filters::startDate);
    dateField(QStringLiteral("วันที่สิ้นสุด"), QStringLiteral("quotationFilterEnd"), &Filters::endDate);

    // Cancelled is 0, the same value as QDialog::Rejected, so closing with Escape gives the same
    // code as the cancel button.
    enum Choice { Cancelled, Cleared, Searched };
    auto *buttons = new QHBoxLayout();
    auto *clear = new QPushButton(QStringLiteral("ล้างตัวกรอง"), dialog);
    clear->setObjectName(QStringLiteral("quotationFilterClear"));
    AppTheme::setVariant(clear, QStringLiteral("text"));
    connect(clear, &QPushButton::clicked, dialog, [dialog] { dialog->done(Cleared); });
    auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), dialog);
    cancel->setObjectName(QStringLiteral("quotationFilterCancel"));
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(Cancelled); });
    auto *search = new QPushButton(QStringLiteral("ค้นหา"), dialog);
    search->setObjectName(QStringLiteral("quotationFilterSearch"));
    connect(search, &QPushButton::clicked, dialog, [dialog] { dialog->done(Searched); });
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(search);
    layout->addLayout(buttons);
    // open() returns at once; the coroutine then waits below while the event loop keeps running.
    dialog->open();

    const std::optional<int> choice = co_await core::dialogEnd(dialog);
    // Both checks come before m_state is used, as the screen may have gone while the dialog was
    // open.
    if (!alive || !choice)
        co_return;
    if (*choice == Cleared) {
        m_state.filters() = Filters();
        refresh();
        co_await loadQuotations();
    } else if (*choice == Searched) {
        // A new search starts from the first page, because its result may be shorter: page 4 of
        // the old list need not exist in the new one.
        m_state.list().setPage(1);
        refresh();
        co_await loadQuotations();
    }
}
