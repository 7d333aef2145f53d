/*
 * Shows the product groups as a filterable, searchable list and runs the actions of each row. User
 * input changes m_state or starts a coroutine through run(); the state's changed signal leads back
 * to refreshContent, which redraws the whole content from the state, so no row is ever updated in
 * place. Flows that change a group ask first, call the state, report the outcome and then load
 * again. Coroutines that use the tab after a wait hold a QPointer to it and test that first. The
 * progress box belongs to the window rather than to the tab, so the tab has to close it itself.
 */
#include "screens/products/product_group_list_tab.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/product_groups/product_group_list_state.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/product_provider.h"
#include "screens/product_groups/product_group_edit_screen.h"
#include "screens/product_groups/product_group_form_screen.h"
#include "screens/products/product_screen_kit.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/image_url_helper.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/list_page_kit.h"
#include "widgets/question_dialog.h"
#include "widgets/tag_kit.h"
#include "widgets/tap_row.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

// Its class name is what run() hands over with each detached task.
const core::Logger kLog { QStringLiteral("ProductGroupListTab") };
// Indexes into m_content, so the order must match the order in which the constructor adds the
// pages. Inserting a page in one place alone would show the wrong page.
enum Page { SpinnerPage, EmptyPage, NoMatchPage, ListPage };
// Side length of a row's picture, shared by the thumbnail cache and the label so that both agree.
constexpr int kThumb = 50;

// Call it from inside a catch block: elsewhere std::current_exception() is null and there is no
// failure to describe.
QString failure()
{
    return userdisplay::failureText(std::current_exception());
}

// A wait that the user cannot dismiss; the tab closes it.
class ProgressDialog final : public QDialog
{
public:
    // CustomizeWindowHint with just the title hint asks for a title bar without a close button, in
    // line with the reject() below, which does nothing. Closing from code goes through accept().
    ProgressDialog(const QString &text, QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("groupProgressDialog"));
        setModal(true);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(
            AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding);
        row->setSpacing(AppTheme::kGapLarge);
        row->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 28, this));
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("groupProgressText"));
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label);
    }
    void reject() override { } // neither Esc nor the window's frame closes it
};

// A row's label in a variant of the theme, plain text.
QLabel *line(const QString &text, const QString &variant, QWidget *parent)
{
    return detailkit::line(text, variant, parent);
}

// A tag with its icon: "สร้างแล้ว" / "ร่าง", "เปิดใช้งาน" / "ปิดใช้งาน".
QWidget *tag(const QString &iconName, const QString &text, const QString &tone, QRgb color, QWidget *parent)
{
    // The color tints the icon, while the tone styles the text tag; the two are independent, so
    // the caller has to pass a matching pair.
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::kGapSmall);
    auto *mark = new QLabel(box);
    mark->setPixmap(CustomIcons::materialIcon(iconName, 16, QColor::fromRgba(color)));
    row->addWidget(mark);
    row->addWidget(tagkit::tag(text, tone, box));
    return box;
}

} // namespace

// Builds all widgets before the first refreshContent, which uses the search bar's buttons, the
// empty page, the row layout and the page stack without null checks. The state comes ahead of them
// in the initializer list because buildSearchBar already reads its status filter.
ProductGroupListTab::ProductGroupListTab(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<ProductGroupProvider>(), scope.get<ProductProvider>())
    , m_thumbnails(new productkit::ThumbnailCache(kThumb, this))
{
    setObjectName(QStringLiteral("ProductGroupListTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, AppTheme::kGapMedium, 0, 0);
    column->setSpacing(AppTheme::kGapMedium);
    column->addWidget(buildSearchBar());
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setVariant(divider, QStringLiteral("divider"));
    column->addWidget(divider);

    m_content = new QStackedWidget(this);
    auto *spinner = new QWidget(m_content);
    auto *spinnerLayout = new QVBoxLayout(spinner);
    spinnerLayout->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 36, spinner), 0, Qt::AlignCenter);
    m_content->addWidget(spinner);

    // The title made here is a starting value: refreshContent finds the label by the object name
    // given here and rewrites it to suit the applied search.
    const emptypage::Parts empty = emptypage::make(QStringLiteral("inventory_2"), ProductGroupListState::emptyTitle({}),
        QStringLiteral("เริ่มต้นด้วยการสร้างกลุ่มสินค้าใหม่"), QStringLiteral("groupEmptyTitle"), m_content);
    m_emptyPage = empty.page;
    m_createButton = new QPushButton(
        detailkit::icon(QStringLiteral("add"), AppTheme::kOnPrimary), QStringLiteral("สร้างกลุ่มสินค้าแรก"), m_emptyPage);
    m_createButton->setObjectName(QStringLiteral("groupCreateFirst"));
    connect(m_createButton, &QPushButton::clicked, this, [this] { run(navigateToCreate()); });
    emptypage::offer(empty, m_createButton);
    m_content->addWidget(m_emptyPage);

    m_content->addWidget(emptypage::make(QStringLiteral("filter_alt_off"), QStringLiteral("ไม่พบกลุ่มสินค้าที่ตรงกับเงื่อนไข"),
        QString(), QStringLiteral("groupNoMatch"), m_content)
                             .page);

    const listpage::RowsArea list = listpage::makeRowsArea(m_content);
    list.scroll->setObjectName(QStringLiteral("groupList"));
    m_rows = list.layout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(list.scroll);
    column->addWidget(m_content, 1);

    // Connected before the first load starts, so that a change signalled during it is drawn.
    connect(&m_state, &ProductGroupListState::changed, this, &ProductGroupListTab::refreshContent);
    // The state can signal this in the middle of a longer flow; showProgress then swaps the open
    // box for one with this text instead of stacking a second.
    connect(&m_state, &ProductGroupListState::productsReloading, this,
        [this] { showProgress(QStringLiteral("กำลังโหลดสินค้าทั้งหมดจาก API...")); });
    // A row built before its picture has arrived shows the fallback icon. Rebuilding the rows once
    // a picture is loaded lets buildRow find it in the cache.
    connect(m_thumbnails, &productkit::ThumbnailCache::loaded, this, &ProductGroupListTab::refreshContent);
    refreshContent();
    // Loading waits until after a frame, so the page is on screen before the request starts.
    core::afterFrame(this, [this] { run(loadData()); });
}

ProductGroupListTab::~ProductGroupListTab()
{
    // The progress box is a child of the window and ignores the user's attempts to close it.
    // Without this call it would stay modal over the window after the tab has gone.
    closeProgress();
}

// Starts a flow from a signal handler, which cannot await. The task is moved into the runner, so
// the caller has no result to look at; the flows report their own failures to the user.
void ProductGroupListTab::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kLog.className());
}

QWidget *ProductGroupListTab::buildSearchBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::kGap);
    auto *attributes = new QPushButton(
        detailkit::icon(QStringLiteral("tune"), AppTheme::kPrimary), QStringLiteral("คุณสมบัติสินค้า"), bar);
    attributes->setObjectName(QStringLiteral("groupAttributesButton"));
    AppTheme::setVariant(attributes, QStringLiteral("secondary"));
    connect(attributes, &QPushButton::clicked, this, [this] {
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pushNamed(QStringLiteral("/attributes"));
    });
    row->addWidget(attributes);

    row->addWidget(line(QStringLiteral("สถานะ:"), QString(), bar));
    m_statusBox = new QComboBox(bar);
    m_statusBox->setObjectName(QStringLiteral("groupStatusBox"));
    for (const ProductGroupListState::Status &status : ProductGroupListState::statuses())
        m_statusBox->addItem(status.label, status.value);
    // Picks the entry of the state's current filter. This starts no load, since activated is
    // emitted for the user's choice and not for a change made in code. A filter value missing from
    // the list gives index -1, an empty selection.
    m_statusBox->setCurrentIndex(m_statusBox->findData(m_state.statusFilter()));
    // The refresh shows what the state already holds under the new filter, and the load that
    // follows brings in newer data.
    connect(m_statusBox, &QComboBox::activated, this, [this](int index) {
        m_state.setStatusFilter(m_statusBox->itemData(index).toString());
        refreshContent();
        run(loadData());
    });
    row->addWidget(m_statusBox);

    m_searchField = listpage::makeSearchField(
        bar, QStringLiteral("groupSearchField"), QStringLiteral("ค้นหากลุ่มสินค้า..."), [this] { onSearch(); });
    m_searchField->setClearButtonEnabled(false); // the tab's own clear button follows the applied search
    connect(m_searchField, &QLineEdit::returnPressed, this, &ProductGroupListTab::onSearch);
    row->addWidget(m_searchField, 1);

    auto *search
        = new QPushButton(detailkit::icon(QStringLiteral("search"), AppTheme::kOnPrimary), QStringLiteral("ค้นหา"), bar);
    search->setObjectName(QStringLiteral("groupSearchButton"));
    connect(search, &QPushButton::clicked, this, &ProductGroupListTab::onSearch);
    row->addWidget(search);

    m_clearButton = new QToolButton(bar);
    m_clearButton->setObjectName(QStringLiteral("groupClearSearch"));
    m_clearButton->setIcon(detailkit::icon(QStringLiteral("clear")));
    m_clearButton->setToolTip(QStringLiteral("ล้างการค้นหา"));
    m_clearButton->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    connect(m_clearButton, &QToolButton::clicked, this, [this] {
        // Clearing the field emits textChanged. With its signals blocked, no listener can start a
        // search of its own on top of the one started below.
        const QSignalBlocker quiet(m_searchField);
        m_searchField->clear();
        m_state.applySearch(QString());
        refreshContent();
        run(loadData());
    });
    row->addWidget(m_clearButton);

    m_refreshButton = new QToolButton(bar);
    m_refreshButton->setObjectName(QStringLiteral("groupRefreshButton"));
    m_refreshButton->setIcon(detailkit::icon(QStringLiteral("refresh")));
    m_refreshButton->setToolTip(QStringLiteral("โหลดข้อมูลใหม่จาก API และอัปเดต cache"));
    m_refreshButton->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { run(reloadWithCache()); });
    row->addWidget(m_refreshButton);
    return bar;
}

// Makes a new card without a parent; the caller has to put it in a layout, which gives it one. The
// card holds copies of what its handlers need, because the group passed in belongs to a list that
// is gone once refreshContent returns.
QWidget *ProductGroupListTab::buildRow(const ProductGroup &group)
{
    // A tap anywhere on the row but its menu opens the group's edit page.
    const qint64 id = group.id;
    // Captures the id alone, as the edit page needs nothing else of the group.
    auto *card = new TapRow([this, id] { run(navigateToEdit(id)); }, nullptr);
    card->setObjectName(QStringLiteral("groupRow_%1").arg(group.id));
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *row = new QHBoxLayout(card);
    row->setSpacing(AppTheme::kGapMedium);

    auto *thumb = new QLabel(card);
    thumb->setFixedSize(kThumb, kThumb);
    thumb->setAlignment(Qt::AlignCenter);
    QPixmap picture;
    // A missing or empty address leaves the picture null and so falls back to the icon, as does a
    // picture the cache does not have yet.
    if (group.imageUrl && !group.imageUrl->isEmpty())
        picture = m_thumbnails->picture(ImageUrlHelper::getFullImageUrl(*group.imageUrl));
    thumb->setPixmap(picture.isNull()
            ? CustomIcons::materialIcon(QStringLiteral("grid_view"), 32, QColor::fromRgba(AppTheme::kPrimary))
            : picture);
    row->addWidget(thumb);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::kGapSmall);
    texts->addWidget(line(group.name, QStringLiteral("strong"), card));
    if (group.description && !group.description->isEmpty()) {
        QLabel *description = line(*group.description, QStringLiteral("muted"), card);
        // The label is made first because the cut at 480 pixels is measured with its own font. A
        // long description therefore stays on one line and cannot push the tags and the menu out
        // of the row.
        description->setText(description->fontMetrics().elidedText(*group.description, Qt::ElideRight, 480));
        texts->addWidget(description);
    }
    auto *priceRow = new QHBoxLayout;
    QLabel *price = line(ProductGroupListState::basePriceLine(group), QString(), card);
    AppTheme::setTextColor(price, QColor::fromRgba(AppTheme::kPrimary));
    QFont bold = price->font();
    bold.setBold(true);
    price->setFont(bold);
    priceRow->addWidget(price);
    if (group.categoryName) {
        auto *mark = new QLabel(card);
        mark->setPixmap(
            CustomIcons::materialIcon(QStringLiteral("category"), 16, QColor::fromRgba(AppTheme::kTextHint)));
        priceRow->addSpacing(AppTheme::kGapMedium);
        priceRow->addWidget(mark);
        priceRow->addWidget(line(*group.categoryName, QStringLiteral("muted"), card));
    }
    priceRow->addStretch(1);
    texts->addLayout(priceRow);
    if (const std::optional<QString> variants = ProductGroupListState::variantLine(group))
        texts->addWidget(line(*variants, QStringLiteral("caption"), card));
    row->addLayout(texts, 1);

    // The two tags are independent: one tells whether the variants have been generated, the other
    // whether the group is active, so a draft can well be active.
    QWidget *made = group.isVariantsGenerated
        ? tag(QStringLiteral("check_circle"), QStringLiteral("สร้างแล้ว"), QStringLiteral("success"), AppTheme::kSuccess,
            card)
        : tag(QStringLiteral("edit_note"), QStringLiteral("ร่าง"), QStringLiteral("warning"), AppTheme::kWarning, card);
    QWidget *status = group.isActive
        ? tag(QStringLiteral("check_circle_outline"), QStringLiteral("เปิดใช้งาน"), QStringLiteral("primary"),
            AppTheme::kPrimary, card)
        : tag(QStringLiteral("block"), QStringLiteral("ปิดใช้งาน"), QStringLiteral("neutral"), AppTheme::kTextHint, card);
    row->addWidget(made, 0, Qt::AlignVCenter);
    row->addWidget(status, 0, Qt::AlignVCenter);

    auto *more = new QToolButton(card);
    more->setObjectName(QStringLiteral("groupMenuButton"));
    more->setIcon(detailkit::icon(QStringLiteral("more_vert")));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    auto *menu = new QMenu(more);
    // The value stored as the action's data is what runRowAction later compares, so the displayed
    // text can change freely but the value cannot.
    const auto add = [&](const QString &value, const QString &text, const QString &iconName, QRgb color) {
        QAction *action = menu->addAction(detailkit::icon(iconName, color), text);
        action->setData(value);
        return action;
    };
    // The state decides which actions a group offers and in what order. The last branch takes any
    // value not named above it and shows it as a deletion, so a new action needs its own branch
    // both here and in runRowAction.
    for (const QString &value : ProductGroupListState::menuActions(group)) {
        if (value == u"edit") {
            add(value, QStringLiteral("แก้ไข"), QStringLiteral("edit"), AppTheme::kTextMedium);
        } else if (value == u"disable") {
            add(value, QStringLiteral("ปิดการใช้งาน"), QStringLiteral("block"), AppTheme::kWarning);
        } else if (value == u"activate") {
            add(value, QStringLiteral("เปิดการใช้งาน"), QStringLiteral("check_circle"), AppTheme::kSuccess);
        } else {
            menu->addSeparator();
            add(value, QStringLiteral("ลบ"), QStringLiteral("delete"), AppTheme::kDanger);
        }
    }
    // Copies the group into the handler: the reference would dangle by the time the user opens the
    // menu.
    connect(menu, &QMenu::triggered, this,
        [this, group](QAction *chosen) { runRowAction(group, chosen->data().toString()); });
    more->setMenu(menu);
    row->addWidget(more);
    return card;
}

// Brings the buttons, the visible page and the rows in line with the state; it starts no request,
// so it can be called after any change. The three pages without rows return early and leave the
// old cards in the hidden list, to be replaced the next time the list is shown.
void ProductGroupListTab::refreshContent()
{
    m_refreshButton->setEnabled(!m_state.isLoading());
    m_clearButton->setVisible(!m_state.appliedSearch().isEmpty());
    const QList<ProductGroup> shown = m_state.shownGroups();
    const ProductGroupListState::Content content = m_state.content();
    switch (content) {
    case ProductGroupListState::Content::Spinner:
        m_content->setCurrentIndex(SpinnerPage);
        return;
    case ProductGroupListState::Content::Empty:
        // Relies on the object name given to the empty page in the constructor; the result is used
        // without a null check, so both names must change together.
        m_emptyPage->findChild<QLabel *>(QStringLiteral("groupEmptyTitle"))
            ->setText(ProductGroupListState::emptyTitle(m_state.appliedSearch()));
        m_content->setCurrentIndex(EmptyPage);
        return;
    case ProductGroupListState::Content::NoMatch:
        m_content->setCurrentIndex(NoMatchPage);
        return;
    case ProductGroupListState::Content::List:
        break;
    }
    // Emptied first, or the new cards would be added below the old ones. The stretch at the end is
    // added anew each time: three groups give three cards and one stretch, which keeps them at the
    // top.
    listpage::clearLayout(m_rows);
    for (const ProductGroup &group : shown)
        m_rows->addWidget(buildRow(group));
    m_rows->addStretch(1);
    m_content->setCurrentIndex(ListPage);
}

// Shared by the search button, the Enter key and the search field's own callback. The text counts
// as applied from here on, and the clear button follows that applied text rather than what is
// being typed.
void ProductGroupListTab::onSearch()
{
    m_state.applySearch(m_searchField->text());
    refreshContent();
    run(loadData());
}

// Turns the value stored in a menu entry into its flow. A value that matches none of these does
// nothing.
void ProductGroupListTab::runRowAction(const ProductGroup &group, const QString &action)
{
    if (action == u"disable")
        run(confirmDisable(group));
    else if (action == u"activate")
        run(confirmActivate(group));
    else if (action == u"delete")
        run(confirmDelete(group));
    else if (action == u"edit")
        run(navigateToEdit(group.id));
}

// Handles its own failure with a message, so callers can await it without a try block. On success
// it draws nothing itself; that is left to the state's changed signal.
QCoro::Task<void> ProductGroupListTab::loadData()
{
    const QPointer<ProductGroupListTab> alive(this);
    try {
        co_await m_state.load();
    } catch (...) {
        if (alive)
            showSnack(this, ProductGroupListState::failureText(failure()), Kind::Error);
    }
}

// Closes any earlier box first, so m_progress refers to the one on display. The window is the
// parent, which makes the box block the whole window rather than the tab alone.
void ProductGroupListTab::showProgress(const QString &text)
{
    closeProgress();
    m_progress = new ProgressDialog(text, window());
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress->open();
}

void ProductGroupListTab::closeProgress()
{
    if (m_progress) {
        // accept() is the way out, as the box's reject() has been emptied. Calling this without a
        // box does nothing, so the flows and the destructor need not check first.
        m_progress->accept();
        m_progress->deleteLater();
    }
}

// The full reload behind the refresh button and after a group is switched, with a progress box for
// its whole length. Its failures end in a message here and do not reach the caller.
QCoro::Task<void> ProductGroupListTab::reloadWithCache()
{
    const QPointer<ProductGroupListTab> alive(this);
    showProgress(QStringLiteral("กำลังโหลดกลุ่มสินค้าจาก API..."));
    try {
        // The holders outlive the tab; the steps go on when the tab has gone.
        co_await m_state.reloadWithCache();
        // When the tab has gone, its destructor has already closed the box and there is no page
        // left to show a message on.
        if (alive) {
            closeProgress();
            showSnack(this, QStringLiteral("โหลดกลุ่มสินค้าและสินค้าทั้งหมดสำเร็จ (cache อัปเดตแล้ว)"), Kind::Success, 3000);
        }
    } catch (...) {
        if (alive) {
            closeProgress();
            showSnack(this, ProductGroupListState::failureText(failure()), Kind::Error, 3000);
        }
    }
}

// Not a coroutine itself: it hands the group on to confirmSwitch, whose frame then owns it, and
// returns that task.
QCoro::Task<void> ProductGroupListTab::confirmActivate(ProductGroup group)
{
    return confirmSwitch(std::move(group), true);
}

QCoro::Task<void> ProductGroupListTab::confirmDisable(ProductGroup group)
{
    return confirmSwitch(std::move(group), false);
}

namespace {

// Carries the state's wording over into the dialog's own type. The object name is passed
// separately because the state supplies the texts but not the dialog's name; fields not set here
// keep their defaults.
questionkit::Question questionOf(const QString &objectName, const ProductGroupListState::QuestionText &text)
{
    questionkit::Question question;
    question.objectName = objectName;
    question.title = text.title;
    question.text = text.text;
    question.notice = text.notice;
    question.confirmLabel = text.confirmLabel;
    question.confirmVariant = text.confirmVariant;
    return question;
}

} // namespace

// Takes the group by value so that it lives in the coroutine's frame: the row and the menu it came
// from may be rebuilt while the question is open.
QCoro::Task<void> ProductGroupListTab::confirmSwitch(ProductGroup group, bool activate)
{
    const QPointer<ProductGroupListTab> alive(this);
    const ProductGroupListState::QuestionText text
        = activate ? ProductGroupListState::activateQuestion(group) : ProductGroupListState::disableQuestion(group);
    const bool yes = co_await questionkit::ask(this, questionOf(QStringLiteral("groupSwitchDialog"), text));
    // Ends on a no as well as when the tab went while the question was open, before the state is
    // touched.
    if (!yes || !alive)
        co_return;
    try {
        co_await m_state.switchGroup(group.id, activate);
        if (!alive)
            co_return;
        showSnack(this, activate ? QStringLiteral("เปิดการใช้งานกลุ่มสินค้าสำเร็จ") : QStringLiteral("ปิดการใช้งานกลุ่มสินค้าสำเร็จ"),
            Kind::Success, 4000);
    } catch (...) {
        if (alive)
            showSnack(this, ProductGroupListState::failureText(failure()), Kind::Error);
        // A failed switch stops here, so no reload follows and the error message is not succeeded
        // by one about a successful load.
        co_return;
    }
    // Stands outside the try block because the switch has succeeded by now; a failed reload gives
    // its own message and is not reported as a failed switch.
    co_await reloadWithCache();
}

// Follows the same steps as confirmSwitch, but ends with the plain load, without the progress box
// and the full reload.
QCoro::Task<void> ProductGroupListTab::confirmDelete(ProductGroup group)
{
    const QPointer<ProductGroupListTab> alive(this);
    const bool yes = co_await questionkit::ask(
        this, questionOf(QStringLiteral("groupDeleteDialog"), ProductGroupListState::deleteQuestion(group)));
    if (!yes || !alive)
        co_return;
    try {
        co_await m_state.deleteGroup(group.id);
        if (!alive)
            co_return;
        showSnack(this, QStringLiteral("ลบกลุ่มสินค้าสำเร็จ"), Kind::Success, 4000);
    } catch (...) {
        if (alive)
            showSnack(this, ProductGroupListState::failureText(failure()), Kind::Error);
        co_return;
    }
    // Reached after a successful deletion, as the failure branch returns. The deleted group leaves
    // the display through the state, not by removing its card here.
    co_await loadData();
}

// Waits until the form page closes. No result, or one that is not true, means nothing was saved,
// so the list is left as it is without a request.
QCoro::Task<void> ProductGroupListTab::navigateToCreate()
{
    const std::optional<QVariant> result = co_await core::openPage(this, new ProductGroupFormScreen(m_scope));
    if (result && result->toBool())
        co_await loadData();
}

// Serves both the tap on a row and the menu's edit entry, and like the create page it loads again
// when the page returns true.
QCoro::Task<void> ProductGroupListTab::navigateToEdit(qint64 id)
{
    const std::optional<QVariant> result = co_await core::openPage(this, new ProductGroupEditScreen(m_scope, id));
    if (result && result->toBool())
        co_await loadData();
}
