/*
 * Shows the stock locations as a page of cards with a search field, a status filter and a paging
 * bar, and starts the add, edit and delete flows. Search and filter write the user's choice into
 * m_state and then start a load through run(). When m_state emits changed, refresh() rebuilds the
 * cards and the paging bar from the list it holds, so no card is ever edited in place. The form
 * and delete flows are coroutines that outlast the click that began them, so after a wait they
 * check that the page still exists before using it.
 */
#include "screens/stock/stock_location_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/stock/stock_location_provider.h"
#include "screens/stock/stock_location_form_screen.h"
#include "screens/stock/stock_page_look.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"
#include "widgets/question_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;

namespace {
const QString kOwner = QStringLiteral("StockLocationListScreen");
} // namespace

StockLocationListScreen::StockLocationListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<StockLocationProvider>())
{
    setObjectName(QStringLiteral("StockLocationListScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("จัดการสถานที่เก็บสินค้า"));
    listpage::addMenus(m_scaffold, this);
    QVBoxLayout *body = m_scaffold->bodyLayout();

    auto *bar = new QHBoxLayout;
    auto *searchColumn = new QVBoxLayout;
    searchColumn->addWidget(detailkit::line(QStringLiteral("ค้นหาสถานที่เก็บสินค้า"), QStringLiteral("fieldLabel"), this));
    // The callback reaches m_searchField through `this` when it runs, because the pointer is
    // assigned only once makeSearchField() has returned. The text is put into the list state
    // before the load is started.
    m_searchField = listpage::makeSearchField(
        m_scaffold->body(), QStringLiteral("stockLocationSearchField"), QStringLiteral("ค้นหาสถานที่เก็บสินค้า"), [this] {
            m_state.list().setSearch(m_searchField->text());
            run(_loadStockLocations());
        });
    searchColumn->addWidget(m_searchField);
    bar->addLayout(searchColumn, 2);
    auto *statusColumn = new QVBoxLayout;
    statusColumn->addWidget(detailkit::line(QStringLiteral("สถานะ"), QStringLiteral("fieldLabel"), this));
    m_status = new QComboBox(m_scaffold->body());
    m_status->setObjectName(QStringLiteral("stockLocationStatusFilter"));
    // Each entry carries its filter as an int and the handler below reads that data, not the
    // index, so the entries can change order without changing what they select.
    m_status->addItem(QStringLiteral("ทั้งหมด"), int(StockLocationFilter::all));
    m_status->addItem(QStringLiteral("ใช้งาน"), int(StockLocationFilter::active));
    m_status->addItem(QStringLiteral("ปิดใช้งาน"), int(StockLocationFilter::inactive));
    // `activated` fires only when the user picks an entry; setting the index from code would not
    // start a load.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        m_state.setFilter(StockLocationFilter(m_status->itemData(index).toInt()));
        run(_loadStockLocations());
    });
    statusColumn->addWidget(m_status);
    bar->addLayout(statusColumn, 1);
    body->addLayout(bar);

    m_rows = listpage::makeRowsArea(m_scaffold->body());
    m_rows.rows->setObjectName(QStringLiteral("stockLocationRows"));
    auto *emptyPage = new QWidget(m_scaffold->body());
    auto *emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        detailkit::iconLabel(QStringLiteral("warehouse"), 64, AppTheme::kTextHint, emptyPage), 0, Qt::AlignHCenter);
    QLabel *emptyTitle = detailkit::line(QStringLiteral("ไม่พบสถานที่เก็บสินค้า"), QStringLiteral("subtitle"), emptyPage);
    emptyTitle->setObjectName(QStringLiteral("stockLocationEmpty"));
    emptyColumn->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(
        detailkit::line(QStringLiteral("เพิ่มสถานที่เก็บสินค้าใหม่โดยกดปุ่ม + ด้านล่าง"), QStringLiteral("hint"), emptyPage), 0,
        Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_faces = listpage::makeStateFaces(m_scaffold->body(), m_rows.scroll,
        { QStringLiteral("stockLocationList"), QString(), QStringLiteral("ลองใหม่"), QString(), QString() }, emptyPage);
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { run(_loadStockLocations()); });
    body->addWidget(m_faces.stack, 1);

    PaginationControls::Options paging;
    paging.showLabels = true;
    paging.itemsPerPageOptions = { 5, 10, 25, 50, 100 };
    m_paging = new PaginationControls(paging, m_scaffold->body());
    m_paging->setObjectName(QStringLiteral("stockLocationPaging"));
    listpage::followPaging(m_paging, m_state.list(), this, [this] { run(_loadStockLocations()); });
    body->addWidget(m_paging);

    // The button's parent is the page itself, not the scaffold's body, and it is added to no
    // layout here. The anchor positions it against the face stack, which is why place() is called
    // again after a resize and after a refresh.
    m_addButton = listpage::makeAddButton(
        this, QStringLiteral("add"), QStringLiteral("เพิ่มสถานที่เก็บสินค้า"), QStringLiteral("stockLocationAddButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { run(_openForm(std::nullopt)); });
    m_addAnchor = FloatingButtonAnchor::attach(m_addButton, m_faces.stack);

    // refresh() uses the faces, the rows, the paging bar and the anchor, so it is connected and
    // called only once all four exist. The direct call draws the state as it stands before the
    // first load, which is held back until after a frame.
    connect(&m_state, &StockLocationListState::changed, this, &StockLocationListScreen::refresh);
    refresh();
    core::afterFrame(this, [this] { run(_loadStockLocations()); });
}

StockLocationListScreen::~StockLocationListScreen() = default;

// Lets ordinary slots and callbacks start a coroutine, since they cannot co_await one themselves.
// A QCoro::Task can be moved but not copied, hence the std::move.
void StockLocationListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void StockLocationListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_addAnchor->place();
}

// Reads no result after the wait: the page learns of new records, or of a failure, through the
// changed signal and refresh().
QCoro::Task<void> StockLocationListScreen::_loadStockLocations()
{
    co_await m_state.load();
}

// Rebuilds the whole list from m_state and keeps nothing from the previous drawing. It can
// therefore run any number of times, whatever the state was before.
void StockLocationListScreen::refresh()
{
    const PagedList<StockLocation> &list = m_state.list();
    m_faces.show(list.isLoading(), list.error(), list.isEmpty());
    // Empties the layout of the old cards and of the stretch added last time; otherwise both would
    // pile up with each refresh.
    listpage::clearLayout(m_rows.layout);
    if (!list.isLoading())
        for (const StockLocation &location : list.records())
            m_rows.layout->addWidget(makeCard(location));
    // Takes up the spare height, so that a few cards stay at the top instead of spreading over the
    // area.
    m_rows.layout->addStretch(1);
    // The bar appears only over a loaded, non-empty page. Its values are set even while it is
    // hidden, so they are current when it shows again.
    m_paging->setVisible(!list.isLoading() && !list.error() && !list.isEmpty());
    m_paging->setValues(list.page(), list.totalPages(), list.totalRecords(), list.perPage());
    // Showing or hiding the paging bar changes the height left to the face stack, and the button
    // is placed against that stack.
    m_addAnchor->place();
}

// Builds one card from left to right: icon, texts, status tag, then the edit button or menu. The
// caller puts the card in the layout.
QFrame *StockLocationListScreen::makeCard(const StockLocation &location)
{
    // Inactive is tested before default, so an inactive default location is drawn in the danger
    // tone although it keeps the home_work icon and its badge. An active default one is primary,
    // any other active one success.
    const QRgb tone = !location.isActive ? AppTheme::kDanger
        : location.isDefault             ? AppTheme::kPrimary
                                         : AppTheme::kSuccess;
    QLabel *icon = stockpage::circledIcon(
        location.isDefault ? QStringLiteral("home_work") : QStringLiteral("warehouse"), tone, 48, m_rows.rows);
    listpage::CardRow card = listpage::makeCardRow(
        m_rows.rows, QStringLiteral("stockLocationCard"), icon, location.name, QStringLiteral("stockLocationCardName"));
    card.card->setProperty("stockLocationId", location.id);
    if (location.isDefault) {
        // The badge stands right of the name, on the name's line.
        if (auto *nameLine = qobject_cast<QLabel *>(card.texts->itemAt(0)->widget())) {
            // The name label leaves its old layout before it joins the new row. removeWidget()
            // does not delete it, and inserting the row at index 0 keeps the name above the
            // description and address.
            card.texts->removeWidget(nameLine);
            auto *nameRow = new QHBoxLayout;
            nameRow->addWidget(nameLine);
            QLabel *badge = stockpage::tag(QStringLiteral("หลัก"), QStringLiteral("primary"), card.card);
            badge->setObjectName(QStringLiteral("stockLocationDefaultBadge"));
            nameRow->addWidget(badge);
            nameRow->addStretch(1);
            card.texts->insertLayout(0, nameRow);
        }
    }
    // A missing description and an empty one are treated alike: neither leaves a blank line on the
    // card. The address below follows the same rule.
    if (location.description && !location.description->isEmpty()) {
        QLabel *description = detailkit::plain(*location.description, QStringLiteral("muted"), card.card);
        description->setObjectName(QStringLiteral("stockLocationCardDescription"));
        card.texts->addWidget(description);
    }
    if (location.address && !location.address->isEmpty()) {
        QLabel *address
            = detailkit::plain(QStringLiteral("ที่อยู่: ") + *location.address, QStringLiteral("muted"), card.card);
        address->setObjectName(QStringLiteral("stockLocationCardAddress"));
        card.texts->addWidget(address);
    }
    QLabel *status = stockpage::tag(location.isActive ? QStringLiteral("ใช้งาน") : QStringLiteral("ปิดใช้งาน"),
        location.isActive ? QStringLiteral("success") : QStringLiteral("error"), card.card);
    status->setObjectName(QStringLiteral("stockLocationStatusChip"));
    card.row->addWidget(status, 0, Qt::AlignVCenter);
    // Captures the location by value. The parameter refers to a record of the list, which a later
    // load may replace, while the click can come at any time.
    const auto onEdit = [this, location] { run(_openForm(location)); };
    if (location.isDefault) {
        // No delete for the default location: the menu holds only the edit.
        auto *edit = new QToolButton(card.card);
        AppTheme::setVariant(edit, QStringLiteral("icon"));
        edit->setObjectName(QStringLiteral("stockLocationMenu"));
        edit->setAutoRaise(true);
        edit->setToolTip(QStringLiteral("แก้ไข"));
        edit->setIcon(QIcon(
            CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))));
        connect(edit, &QToolButton::clicked, this, onEdit);
        card.row->addWidget(edit, 0, Qt::AlignVCenter);
    } else {
        card.row->addWidget(listpage::makeEditDeleteMenu(card.card, QStringLiteral("stockLocationMenu"),
                                QStringLiteral("stockLocationEdit"), QStringLiteral("stockLocationDelete"), this,
                                onEdit, [this, location] { run(_showDeleteConfirmDialog(location)); }),
            0, Qt::AlignVCenter);
    }
    return card.card;
}

// An empty `location` opens the form to add, a filled one to edit it. It is taken by value so that
// the coroutine owns its copy.
QCoro::Task<void> StockLocationListScreen::_openForm(std::optional<StockLocation> location)
{
    // The page may be destroyed while the form is open. The QPointer then reads null, and no
    // member is touched after the wait.
    const QPointer<StockLocationListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    // The form's result is not looked at.
    co_await nav->pushForResult(new StockLocationFormScreen(m_scope, std::move(location)));
    if (alive)
        co_await _loadStockLocations();
}

// Asks first, then deletes, then reports how it ended. Each wait is followed by a test of `alive`,
// made before anything else of the page is used.
QCoro::Task<void> StockLocationListScreen::_showDeleteConfirmDialog(StockLocation location)
{
    using Ending = StockLocationListState::DeleteEnding;
    const QPointer<StockLocationListScreen> alive(this);
    const questionkit::Question question = questionkit::confirmDelete(
        QStringLiteral("stockLocationDeleteQuestion"), StockLocationListState::deleteQuestion(location.name));
    const bool confirmed = co_await questionkit::ask(this, question);
    if (!alive || !confirmed)
        co_return;
    const StockLocationListState::DeleteOutcome outcome = co_await m_state.deleteLocation(location.id);
    // A dropped delete ends silently: no message and no reload. The switch below therefore never
    // sees that ending.
    if (!alive || outcome.ending == Ending::dropped)
        co_return;
    switch (outcome.ending) {
    case Ending::deleted:
        core::showSnack(this, QStringLiteral("ลบสำเร็จ"), Kind::Success, 4000);
        // Only a successful delete loads the list again; a refusal or an error leaves the shown
        // page as it is.
        co_await _loadStockLocations();
        break;
    // The braces give `refusal` its own scope; without them the jump to `default` would cross its
    // initialisation, which C++ does not allow.
    case Ending::refused: {
        questionkit::Question refusal;
        refusal.objectName = QStringLiteral("stockLocationRefusal");
        refusal.title = QStringLiteral("ไม่สามารถลบได้");
        refusal.text = StockLocationListState::refusalText(outcome.message, outcome.relatedRecords);
        // The refusal only informs: the cancel label is emptied, and the answer awaited below is
        // ignored.
        refusal.cancelLabel.clear();
        refusal.confirmLabel = QStringLiteral("เข้าใจแล้ว");
        refusal.confirmVariant.clear();
        co_await questionkit::ask(this, refusal);
        break;
    }
    // Takes every ending other than deleted, refused and dropped, and shows the message that came
    // with it.
    default:
        core::showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + outcome.message, Kind::Error);
        break;
    }
}
