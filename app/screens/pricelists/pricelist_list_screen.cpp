/*
 * Shows the lists held by a PricelistListState as cards and turns taps into pages, dialogs and
 * state changes. Data flows one way: the user's actions go to m_state, its changed signal calls
 * refresh, and refresh picks the face to show and rebuilds the cards from filteredPricelists.
 * Actions that wait for something are coroutines started through run. Those that change a list end
 * in tellThenReload and those that open a page end in openThenReload, so the cards are renewed by
 * a load and not patched in place.
 */
#include "screens/pricelists/pricelist_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/pricelists/pricelist_provider.h"
#include "screens/pricelists/pricelist_detail_screen.h"
#include "screens/pricelists/pricelist_form_screen.h"
#include "screens/pricelists/pricelist_look.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tag_kit.h"
#include "widgets/tap_row.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("PricelistListScreen");

// Used for the button on the empty page; the floating one is made by listpage::makeAddButton. Both
// open the form without a list.
QPushButton *addButtonOf(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("เพิ่มรายการราคา"), parent);
    button->setObjectName(name);
    button->setIcon(
        CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    return button;
}

} // namespace

PricelistListScreen::PricelistListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<PricelistProvider>())
{
    setObjectName(QStringLiteral("PricelistListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการรายการราคา"));
    listpage::addMenus(scaffold, this);
    m_searchButton = scaffold->addAction(QStringLiteral("search"), QStringLiteral("ค้นหา"));
    m_searchButton->setObjectName(QStringLiteral("pricelistSearchButton"));
    connect(m_searchButton, &QToolButton::clicked, this, &PricelistListScreen::showSearchDialog);
    m_refreshButton = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    m_refreshButton->setObjectName(QStringLiteral("pricelistRefreshButton"));
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { run(m_state.load()); });

    QWidget *body = scaffold->body();
    const listpage::RowsArea rows = listpage::makeCardColumn(body);
    QScrollArea *scroll = rows.scroll;
    scroll->setObjectName(QStringLiteral("pricelistScroll"));
    m_cardColumn = rows.layout;

    // The title is made with the state's wording now and follows it on every refresh.
    const emptypage::Parts emptyFace = emptypage::make(
        QStringLiteral("price_change"), m_state.emptyText(), QString(), QStringLiteral("pricelistListEmpty"), body);
    QWidget *empty = emptyFace.page;
    m_emptyText = emptyFace.title;
    QPushButton *emptyAdd = emptypage::offer(emptyFace, addButtonOf(QStringLiteral("pricelistEmptyAdd"), empty));
    connect(emptyAdd, &QPushButton::clicked, this, [this] { run(openForm(std::nullopt)); });

    // The scroll area with the cards and the empty page are both handed over here, and refresh()
    // later picks between the faces through m_faces. The stack made from them is what goes into
    // the scaffold.
    m_faces = std::make_unique<listpage::StateFaces>(listpage::makeStateFaces(body, scroll,
        listpage::StateTexts { QStringLiteral("pricelistList"), {}, QStringLiteral("ลองใหม่"), {}, {} }, empty));
    connect(m_faces->retry, &QPushButton::clicked, this, [this] { run(m_state.load()); });
    scaffold->bodyLayout()->addWidget(m_faces->stack, 1);

    m_addButton = listpage::makeAddButton(
        this, QStringLiteral("add"), QStringLiteral("เพิ่มรายการราคา"), QStringLiteral("pricelistAddButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { run(openForm(std::nullopt)); });
    FloatingButtonAnchor::attach(m_addButton, m_faces->stack);

    // Connected before the first load, so that no change this load reports can be missed. The
    // constructor does not wait for the load to end.
    connect(&m_state, &PricelistListState::changed, this, &PricelistListScreen::refresh);
    run(m_state.load());
}

// Defined here because the header only declares listpage::StateFaces, and the unique_ptr needs the
// full type to delete it.
PricelistListScreen::~PricelistListScreen() = default;

void PricelistListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// Read from the layout on each call and not kept in a list, so the answer follows the latest
// rebuild. The pointers should not be held across a refresh, which replaces the cards.
QList<QFrame *> PricelistListScreen::cards() const
{
    return listpage::framesIn(m_cardColumn);
}

void PricelistListScreen::refresh()
{
    using Face = PricelistListState::Face;
    const Face face = m_state.face();
    m_emptyText->setText(m_state.emptyText());
    // The error is passed on only for the failed face. For Face::failed the call is show(false,
    // error, false); for Face::empty it is show(false, nullopt, true), whatever error() holds.
    m_faces->show(face == Face::loading, face == Face::failed ? m_state.error() : std::nullopt, face == Face::empty);
    rebuildCards();
}

// Replaces all cards instead of comparing old with new, so a card never has to update itself: its
// texts, badge and menu are fixed when it is made. This runs on every change of the state,
// including those caused by typing in the search dialog if the state reports them.
void PricelistListScreen::rebuildCards()
{
    listpage::clearLayout(m_cardColumn);
    for (const Pricelist &pricelist : m_state.filteredPricelists())
        m_cardColumn->addWidget(makeCard(pricelist));
    // Added after the last card to take up the spare height, so that a few cards keep to the top
    // instead of spreading out.
    m_cardColumn->addStretch(1);
}

QFrame *PricelistListScreen::makeCard(const Pricelist &pricelist)
{
    // The handlers capture a copy of the list, since the reference is only sure to hold during
    // this call while a tap comes later. The coroutines they start take it by value too, so a
    // rebuild that removes the card and its handlers does not pull the data away from a running
    // task. The null parent is replaced when rebuildCards adds the card to the column.
    auto *card = new TapRow([this, pricelist] { run(openDetail(pricelist)); }, nullptr);
    card->setObjectName(QStringLiteral("pricelistCard"));
    card->setProperty("pricelistId", pricelist.id);
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(AppTheme::kCardPadding, AppTheme::kGapMedium, AppTheme::kCardPadding, AppTheme::kGap);

    auto *top = new QHBoxLayout;
    QLabel *name = detailkit::plain(pricelist.name, QStringLiteral("title"), card);
    name->setObjectName(QStringLiteral("pricelistCardName"));
    top->addWidget(name, 1);
    if (pricelist.isDefault) {
        QLabel *badge = tagkit::tag(QStringLiteral("ค่าเริ่มต้น"), QStringLiteral("warning"), card);
        badge->setObjectName(QStringLiteral("pricelistDefaultBadge"));
        top->addWidget(badge);
    }
    top->addWidget(pricelistlook::makeMenuButton(pricelist, QStringLiteral("pricelistCardMenu"), card,
        { [this, pricelist] { run(openForm(pricelist)); }, [this, pricelist] { run(toggleStatus(pricelist)); },
            [this, pricelist] { run(deletePricelist(pricelist)); } }));
    rows->addLayout(top);
    // The description is optional and may also be present but empty; both cases leave the label
    // out, so no blank row appears on the card.
    if (pricelist.description && !pricelist.description->isEmpty()) {
        QLabel *description = detailkit::plain(*pricelist.description, QStringLiteral("muted"), card);
        description->setObjectName(QStringLiteral("pricelistCardDescription"));
        rows->addWidget(description);
    }
    rows->addWidget(pricelistlook::statusLine(pricelist.isActive, card));
    auto *foot = new QHBoxLayout;
    QLabel *created = detailkit::plain(
        QStringLiteral("สร้างเมื่อ: ") + PricelistListState::dayText(pricelist.createdAt), QStringLiteral("muted"), card);
    created->setObjectName(QStringLiteral("pricelistCardCreated"));
    foot->addWidget(created, 1);
    auto *details = new QPushButton(QStringLiteral("ดูรายละเอียด"), card);
    details->setObjectName(QStringLiteral("pricelistCardDetails"));
    AppTheme::setVariant(details, QStringLiteral("text"));
    connect(details, &QPushButton::clicked, this, [this, pricelist] { run(openDetail(pricelist)); });
    foot->addWidget(details);
    rows->addLayout(foot);
    return card;
}

void PricelistListScreen::showSearchDialog()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("pricelistSearchDialog"));
    // The dialog is made anew on every call, and this attribute frees it once it is closed. What
    // must last between two openings, the text and the checkbox, is therefore kept in m_state and
    // read back below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    core::DialogFrame frame(dialog, QStringLiteral("ค้นหารายการราคา"));
    frame.column()->addWidget(detailkit::plain(QStringLiteral("ชื่อรายการราคา"), QStringLiteral("fieldLabel"), dialog));
    auto *field = new QLineEdit(m_state.searchText(), dialog);
    field->setObjectName(QStringLiteral("pricelistSearchField"));
    field->setPlaceholderText(QStringLiteral("พิมพ์ชื่อที่ต้องการค้นหา"));
    field->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    // The text goes to the state at each keystroke, so the filter works while the dialog is open.
    // The field got its starting text before this connection, so merely opening the dialog sets
    // nothing.
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_state.setSearchText(text); });
    frame.column()->addWidget(field);
    auto *inactive = new QCheckBox(QStringLiteral("รวมรายการที่ปิดใช้งาน"), dialog);
    inactive->setObjectName(QStringLiteral("pricelistIncludeInactive"));
    inactive->setChecked(m_state.includeInactive());
    // Unlike the text, this is a task that has to be run. The box is set before connecting, so
    // that opening the dialog with it ticked does not start one.
    connect(inactive, &QCheckBox::toggled, this, [this](bool on) { run(m_state.setIncludeInactive(on)); });
    frame.column()->addWidget(inactive);
    QPushButton *clear
        = frame.addAction(QStringLiteral("เคลียร์"), QStringLiteral("pricelistSearchClear"), QStringLiteral("text"));
    // Clears the search text only; the choice about inactive lists stays as it was.
    connect(clear, &QPushButton::clicked, dialog, [this, dialog] {
        m_state.setSearchText(QString());
        dialog->accept();
    });
    QPushButton *close = frame.addAction(QStringLiteral("ปิด"), QStringLiteral("pricelistSearchClose"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    // open() returns at once, unlike exec(), so no nested event loop runs here.
    dialog->open();
    field->setFocus();
}

QCoro::Task<void> PricelistListScreen::openForm(std::optional<Pricelist> pricelist)
{
    co_await openThenReload(new PricelistFormScreen(m_scope, std::move(pricelist)),
        core::RouteSettings { QStringLiteral("/pricelist-form"), {} });
}

QCoro::Task<void> PricelistListScreen::openDetail(Pricelist pricelist)
{
    // Read before the move below: the order in which function arguments are evaluated is not
    // fixed, so reading pricelist.id inside the call could meet a list already moved from.
    const qint64 id = pricelist.id;
    co_await openThenReload(new PricelistDetailScreen(m_scope, std::move(pricelist)),
        core::RouteSettings { QStringLiteral("/pricelist-detail"), id });
}

QCoro::Task<void> PricelistListScreen::openThenReload(QWidget *page, core::RouteSettings route)
{
    const std::optional<QVariant> closed = co_await core::openPage(this, page, std::move(route));
    // Tests only whether there is an answer, not what it says: an answer holding false would
    // reload as well.
    if (closed)
        co_await m_state.load();
}

QCoro::Task<void> PricelistListScreen::toggleStatus(Pricelist pricelist)
{
    // The change may outlast the screen. The check has to come before tellThenReload, which uses
    // both `this` and m_state.
    const QPointer<PricelistListScreen> alive(this);
    const PricelistListState::ChangeOutcome outcome = co_await m_state.toggleStatus(std::move(pricelist));
    if (!alive)
        co_return;
    co_await tellThenReload(outcome);
}

// Waits twice, first for the user and then for the state, and checks `alive` after each. The list
// is a by-value parameter, so it lives in the coroutine while the question is open; it is moved
// away only after its name has been used for the question.
QCoro::Task<void> PricelistListScreen::deletePricelist(Pricelist pricelist)
{
    const QPointer<PricelistListScreen> alive(this);
    const bool confirmed = co_await pricelistlook::mayDelete(
        this, pricelist.isDefault, PricelistListState::deleteQuestion(pricelist.name));
    if (!alive || !confirmed)
        co_return;
    const PricelistListState::ChangeOutcome outcome = co_await m_state.deletePricelist(std::move(pricelist));
    if (!alive)
        co_return;
    co_await tellThenReload(outcome);
}

QCoro::Task<void> PricelistListScreen::tellThenReload(PricelistListState::ChangeOutcome outcome)
{
    pricelistlook::tell(this, outcome);
    // A change that did not go through leaves the cards as they are. The message is shown first,
    // so it does not wait for the load.
    if (outcome.ok)
        co_await m_state.load();
}
