/*
 * Shows the sales history a page at a time and keeps its widgets in step with one SalesListState.
 * A change of filter, page or page size is written to that state first; then rebuild redraws the
 * controls from it and _loadSales fetches, fills the model and calls rebuild again. Text typed
 * into the bill field is only stored until a search is asked for. Clicking a card opens the detail
 * screen for that sale's id.
 */
#include "screens/sales/sales_list_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/sales/sales_provider.h"
#include "screens/sales/sale_detail_screen.h"
#include "screens/sales/sale_list_model.h"
#include "theme/app_theme.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

const QString kOwner = QStringLiteral("SalesListScreen");

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(label, QStringLiteral("fieldLabel"));
    return label;
}

// Chips start without a tone; rebuild gives the primary tone to the one that matches the filter.
QPushButton *chip(const QString &icon, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    AppTheme::setVariant(button, QStringLiteral("chip"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

SalesListScreen::SalesListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<SalesProvider>(), scope.get<AuthProvider>(), core::Clock::now())
{
    setObjectName(QStringLiteral("SalesListScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("Sales History"));
    listpage::addMenus(m_scaffold, this);
    // The handler uses m_filterPanel, which is created further down. That works because it runs on
    // a click, after the constructor has finished.
    m_filterToggle = listpage::addBarButton(m_scaffold, QStringLiteral("filter_list"), QStringLiteral("แสดง Filters"),
        QStringLiteral("salesFilterToggle"), this, [this] {
            m_filterPanel->setVisible(!m_filterPanel->isVisible());
            rebuild();
        });
    listpage::addBarButton(m_scaffold, QStringLiteral("refresh"), QStringLiteral("รีเฟรช"),
        QStringLiteral("salesRefreshButton"), this, [this] { core::runDetached(_loadSales(), kOwner); });

    QVBoxLayout *body = m_scaffold->bodyLayout();
    m_filterPanel = _buildFilterPanel();
    m_filterPanel->hide();
    body->addWidget(m_filterPanel);

    m_spinner = new QProgressBar(m_scaffold->body());
    // An equal minimum and maximum turn the bar into a busy indicator, as the length of a load is
    // not known.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    body->addWidget(m_spinner);
    m_empty = new QLabel(QStringLiteral("ไม่พบข้อมูลการขาย"), m_scaffold->body());
    m_empty->setObjectName(QStringLiteral("emptyLabel"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(m_empty, QStringLiteral("empty"));
    // This label and the list both have stretch 1, and rebuild shows at most one of them, so the
    // visible one takes the spare height and the pagination stays at the bottom.
    body->addWidget(m_empty, 1);

    m_model = new SaleListModel(this);
    m_list = new QListView(m_scaffold->body());
    m_list->setObjectName(QStringLiteral("salesList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SaleListItemDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Mouse moves then arrive without a pressed button, so the view can follow the pointer and the
    // delegate can paint its hover tint.
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The cards are as wide as the list: laid out again when its scroll bar comes or goes, so
    // nothing is wider than the page to scroll sideways to.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    connect(m_list, &QListView::clicked, this, &SalesListScreen::_openSale);
    body->addWidget(m_list, 1);

    m_pagination = new PaginationControls(
        PaginationControls::Options { false, { 16, 16, 16, 16 }, { 5, 10, 25, 50, 100 } }, m_scaffold->body());
    m_pagination->setObjectName(QStringLiteral("paginationControls"));

    connect(m_pagination, &PaginationControls::pageChanged, this, &SalesListScreen::_onPageChanged);
    connect(m_pagination, &PaginationControls::itemsPerPageChanged, this, &SalesListScreen::_onItemsPerPageChanged);
    body->addWidget(m_pagination);

    // Gives the toggle, chips and visibilities their starting values. It uses the widget members
    // without null checks, so it has to come after all of them are created.
    rebuild();
    core::afterFrame(this, [this] { core::runDetached(_loadSales(), kOwner); });
}

SalesListScreen::~SalesListScreen() = default;

// Lays out a grid with captions in row 0 and the controls in row 1: bill number, dates, whose
// bills, and the search button. It needs m_scaffold for the parent, and rebuild reads the buttons
// made here, so it must run between those two even though the panel starts hidden.
QWidget *SalesListScreen::_buildFilterPanel()
{
    auto *panel = new QWidget(m_scaffold->body());
    panel->setObjectName(QStringLiteral("salesFilterPanel"));
    AppTheme::setVariant(panel, QStringLiteral("card"));
    auto *layout = new QVBoxLayout(panel);
    auto *title = new QLabel(QStringLiteral("ตัวกรอง"), panel);
    AppTheme::setVariant(title, QStringLiteral("section"));
    layout->addWidget(title);

    // One row of fields under their captions: the list keeps the page's height below it.
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(AppTheme::kGapMedium);
    fields->addWidget(caption(QStringLiteral("เลขบิล"), panel), 0, 0);
    m_billField = new QLineEdit(panel);
    m_billField->setObjectName(QStringLiteral("salesBillField"));
    m_billField->setPlaceholderText(QStringLiteral("ค้นหาด้วยเลขบิล..."));
    m_billField->setClearButtonEnabled(true);
    m_billField->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("receipt"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    // Stores what the user types without searching; Enter or the search button sends it. Empty
    // text is left to the textChanged handler below, which looks for a number still in the filter
    // and would miss the change if it were already dropped here.
    connect(m_billField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_state.setBillNumber(text);
    });
    // Emptied by the clear button or by deleting the last character, the field searches again at
    // once: here alone, so that one emptying sends one request.
    connect(m_billField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // For example, after typing "12" and pressing clear, the text is empty while the filter
        // still holds "12", so one search starts. When the filter has no number, an empty field
        // starts nothing.
        if (text.isEmpty() && m_state.filter().billNumber) {
            m_state.setBillNumber(text);
            _onFilterChanged();
        }
    });
    connect(m_billField, &QLineEdit::returnPressed, this, &SalesListScreen::_onFilterChanged);
    fields->addWidget(m_billField, 1, 0);

    fields->addWidget(caption(QStringLiteral("วันที่"), panel), 0, 1);
    auto *dateRow = new QHBoxLayout;
    m_dateButton = new QPushButton(panel);
    m_dateButton->setObjectName(QStringLiteral("salesDateButton"));
    m_dateButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("date_range"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    AppTheme::setVariant(m_dateButton, QStringLiteral("secondary"));
    connect(m_dateButton, &QPushButton::clicked, this, &SalesListScreen::_selectDateRange);
    dateRow->addWidget(m_dateButton, 1);
    m_clearDates = new QToolButton(panel);
    m_clearDates->setObjectName(QStringLiteral("salesClearDates"));
    m_clearDates->setIcon(
        CustomIcons::materialIcon(QStringLiteral("clear"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    m_clearDates->setToolTip(QStringLiteral("ล้างวันที่"));
    AppTheme::setVariant(m_clearDates, QStringLiteral("icon"));
    m_clearDates->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    connect(m_clearDates, &QToolButton::clicked, this, &SalesListScreen::_clearDateFilter);
    dateRow->addWidget(m_clearDates);
    fields->addLayout(dateRow, 1, 1);

    fields->addWidget(caption(QStringLiteral("แสดงบิล"), panel), 0, 2);
    auto *chips = new QHBoxLayout;
    m_mineChip = chip(QStringLiteral("person"), QStringLiteral("ของฉัน"), panel);
    m_mineChip->setObjectName(QStringLiteral("salesMineChip"));
    m_allChip = chip(QStringLiteral("group"), QStringLiteral("ทั้งหมด"), panel);
    m_allChip->setObjectName(QStringLiteral("salesAllChip"));
    connect(m_mineChip, &QPushButton::clicked, this, [this] { _setMine(true); });
    connect(m_allChip, &QPushButton::clicked, this, [this] { _setMine(false); });
    chips->addWidget(m_mineChip);
    chips->addWidget(m_allChip);
    fields->addLayout(chips, 1, 2);

    m_searchButton = new QPushButton(QStringLiteral("ค้นหา"), panel);
    m_searchButton->setObjectName(QStringLiteral("salesSearchButton"));
    m_searchButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_searchButton, &QPushButton::clicked, this, &SalesListScreen::_onFilterChanged);
    fields->addWidget(m_searchButton, 1, 3);
    // The bill and date columns share the spare width equally, while the chips and the search
    // button keep their natural size.
    fields->setColumnStretch(0, 3);
    fields->setColumnStretch(1, 3);
    layout->addLayout(fields);
    return panel;
}

// Copies the state into the widgets and starts no load itself, so callers can run it before and
// after one.
void SalesListScreen::rebuild()
{
    // isVisible is false while a parent is not on screen, as during construction. isHidden looks
    // at the panel's own setting, so an opened panel counts as shown even then.
    const bool shown = m_filterPanel->isVisible() || !m_filterPanel->isHidden();
    m_filterToggle->setToolTip(shown ? QStringLiteral("ซ่อน Filters") : QStringLiteral("แสดง Filters"));
    m_filterToggle->setIcon(
        CustomIcons::materialIcon(shown ? QStringLiteral("filter_list_off") : QStringLiteral("filter_list"),
            AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    m_dateButton->setText(m_state.filter().dateButtonText());
    // One set date is enough for the clear button to appear.
    m_clearDates->setVisible(m_state.filter().startDate || m_state.filter().endDate);
    AppTheme::setVariant(
        m_mineChip, QStringLiteral("chip"), m_state.filter().mine ? QStringLiteral("primary") : QString());
    AppTheme::setVariant(
        m_allChip, QStringLiteral("chip"), m_state.filter().mine ? QString() : QStringLiteral("primary"));
    const bool loading = m_state.list().isLoading();
    m_spinner->setVisible(loading);
    // Counts the model's rows rather than the state's records, so new rows must be in the model
    // before this runs. While loading, only the spinner shows; afterwards it is either the empty
    // label or the list with its pagination. Earlier rows stay in the model during a load and are
    // merely hidden.
    const bool hasRows = m_model->rowCount() > 0;
    m_empty->setVisible(!loading && !hasRows);
    m_list->setVisible(!loading && hasRows);
    m_pagination->setVisible(!loading && hasRows);
    m_pagination->setValues(
        m_state.list().page(), m_state.list().totalPages(), m_state.list().totalRecords(), m_state.list().perPage());
}

// Runs one load and acts on its outcome: "shown" replaces the rows, "failed" keeps the earlier
// rows and reports the error, and "dropped" ends without touching the page.
QCoro::Task<void> SalesListScreen::_loadSales()
{
    // The screen can be destroyed while the request is pending. The pointer then becomes null and
    // has to be tested after the wait, before any member is used.
    const QPointer<SalesListScreen> alive(this);
    // The task is started here but awaited only after rebuild. QCoro tasks run at once up to their
    // first suspension, so rebuild can already see the loading state and show the spinner;
    // awaiting directly would leave the page unchanged until the reply.
    QCoro::Task<PagedListBase::Reply> loading = m_state.load();
    rebuild();
    const PagedListBase::Reply reply = co_await std::move(loading);
    if (!alive || reply == PagedListBase::Reply::dropped)
        co_return;
    // The rows go in before rebuild, which chooses between the list and the empty label by the row
    // count.
    if (reply == PagedListBase::Reply::shown)
        m_model->setRecords(m_state.list().records());
    rebuild();
    if (reply == PagedListBase::Reply::failed)
        core::showSnack(this, m_state.list().error().value_or(QString()), Kind::Error);
}

// Common last step of a filter change; callers write the new filter to the state first. The page
// returns to 1 because the new result may be shorter: from page 7 of all bills, a filter matching
// three bills would have no page 7 to show.
void SalesListScreen::_onFilterChanged()
{
    m_state.list().setPage(1);
    rebuild();
    core::runDetached(_loadSales(), kOwner);
}

void SalesListScreen::_onPageChanged(int page)
{
    m_state.list().setPage(page);
    rebuild();
    core::runDetached(_loadSales(), kOwner);
}

// Which page is current after the change is left to setPerPage; unlike a filter change, no page is
// set here.
void SalesListScreen::_onItemsPerPageChanged(int itemsPerPage)
{
    m_state.list().setPerPage(itemsPerPage);
    rebuild();
    core::runDetached(_loadSales(), kOwner);
}

// Pressing the chip that is already in force is not ignored: it goes back to page 1 and loads
// again, which works as a refresh.
void SalesListScreen::_setMine(bool mine)
{
    m_state.setMine(mine);
    _onFilterChanged();
}

// Entry point for a range from the picker as well as from outside callers, so both take the same
// path through the state and the reload.
void SalesListScreen::setDateRange(const QDate &start, const QDate &end)
{
    m_state.setDateRange(start, end);
    _onFilterChanged();
}

void SalesListScreen::_selectDateRange()
{
    // A small range picker: the first day is 1 January 2020, the last today.
    auto *dialog = new QDialog(this);
    // open() returns at once, so the dialog outlives this method. It deletes itself on closing,
    // whether by OK or Cancel, and no pointer to it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("เลือกวันที่"));
    auto *form = new QFormLayout(dialog);
    const QDate today = core::Clock::now().date();
    // A date missing from the filter starts as today, so pressing OK in an untouched dialog with
    // no filter set gives a range of just today.
    auto *start = new QDateEdit(m_state.filter().startDate.value_or(today), dialog);
    auto *end = new QDateEdit(m_state.filter().endDate.value_or(today), dialog);
    for (QDateEdit *edit : { start, end }) {
        edit->setCalendarPopup(true);
        // Limits both typing and the calendar popup; a stored date outside the limits is moved to
        // the nearest one.
        edit->setDateRange(QDate(2020, 1, 1), today);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    form->addRow(caption(QStringLiteral("ตั้งแต่"), dialog), start);
    form->addRow(caption(QStringLiteral("ถึง"), dialog), end);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    // The two editors belong to the dialog and still exist while accepted is emitted, so their
    // dates can be read here. Cancel emits rejected instead and leaves the filter as it was.
    connect(dialog, &QDialog::accepted, this, [this, start, end] { setDateRange(start->date(), end->date()); });
    dialog->open();
}

void SalesListScreen::_clearDateFilter()
{
    // The button that leads here disappears in the rebuild that follows, once neither date is set.
    m_state.clearDates();
    _onFilterChanged();
}

void SalesListScreen::_openSale(const QModelIndex &index)
{
    // The row is checked against the current records before it is used as an index into them.
    if (!index.isValid() || index.row() >= m_model->records().size())
        return;
    const std::optional<qint64> id = m_model->records().at(index.row()).id;
    // The detail screen is opened by id alone, so a sale without one has nothing to open and the
    // click is ignored.
    if (!id)
        return;
    if (auto *navigator = core::Navigator::of(this))
        navigator->push(new SaleDetailScreen(m_scope, *id));
}
