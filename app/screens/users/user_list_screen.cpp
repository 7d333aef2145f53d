/*
 * Shows one page of users as cards with role and status filters, and starts the actions on them. A
 * choice is first stored in the shared UserListState, then _loadUsers asks that state to load and
 * rebuild draws whatever it now holds, so the widgets keep no list of their own. Card menu entries
 * carry a short string that onCardAction turns into a coroutine, run detached under the page's
 * owner name. Those coroutines may outlast a dialog, a pushed page or a request, and the edits
 * that change a record end in another _loadUsers instead of patching a card.
 */
#include "screens/users/user_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/users/user_list_state.h"
#include "providers/users/user_provider.h"
#include "screens/users/change_password_screen.h"
#include "screens/users/user_detail_screen.h"
#include "screens/users/user_display.h"
#include "screens/users/user_form_screen.h"
#include "theme/app_theme.h"
#include "widgets/action_menu.h"
#include "widgets/app_drawer.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"
#include "widgets/question_dialog.h"
#include "widgets/tap_frame.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using Kind = core::SnackBarHost::Kind;

namespace {

// Passed to runDetached with the coroutines this page starts, so it names the page as their
// origin.
const QString kOwner = QStringLiteral("UserListScreen");
constexpr int kUserListLeadingWidth = 100; // the title bar's leading area, as wide as the page draws it

// Serves the card's menu button with the default grey and the menu entries with a colour of their
// own.
QIcon userListMenuIcon(const QString &name, const QColor &color = QColor(AppTheme::kTextMedium))
{
    return QIcon(CustomIcons::materialIcon(name, AppTheme::kIconSize, color));
}

} // namespace

// The order matters: the filter section and the rows area are parented to the scaffold's body, the
// add button's anchor needs the scroll area, and rebuild touches the list layout, the paging bar,
// the add button and its anchor. The first rebuild and the signal that triggers later ones
// therefore come last. The state is built from m_auth, so m_auth has to stay declared before
// m_state in the class.
UserListScreen::UserListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_auth(scope.get<AuthProvider>())
    , m_state(new UserListState(scope.get<UserProvider>(), m_auth, this))
{
    setObjectName(QStringLiteral("UserListScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("จัดการผู้ใช้งาน"));
    m_scaffold->setObjectName(QStringLiteral("userListScaffold"));

    // The full-screen menu button of the title bar is this page's "all menus" button.
    const listpage::Menus menus = listpage::addMenus(m_scaffold, this, kUserListLeadingWidth);
    menus.drawerButton->setObjectName(QStringLiteral("userListDrawerButton"));
    QToolButton *refresh = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    refresh->setObjectName(QStringLiteral("userListRefreshButton"));
    connect(refresh, &QToolButton::clicked, this, [this] { core::runDetached(_refreshData(), kOwner); });

    QVBoxLayout *body = m_scaffold->bodyLayout();
    body->addWidget(_buildFilterSection());

    const listpage::RowsArea rows = listpage::makeRowsArea(m_scaffold->body());
    QScrollArea *scroll = rows.scroll;
    m_listArea = rows.rows;
    m_listArea->setObjectName(QStringLiteral("userListArea"));
    m_listLayout = rows.layout;
    // The stretch of 1 gives the list the spare height; the filters above and the paging bar below
    // keep their own.
    body->addWidget(scroll, 1);

    PaginationControls::Options paging;
    paging.showLabels = false;
    paging.itemsPerPageOptions = { 5, 10, 25, 50, 100 };
    m_pagination = new PaginationControls(paging, m_scaffold->body());
    connect(m_pagination, &PaginationControls::pageChanged, this, &UserListScreen::_onPageChanged);
    connect(m_pagination, &PaginationControls::itemsPerPageChanged, this, &UserListScreen::_onItemsPerPageChanged);
    body->addWidget(m_pagination);

    m_addButton = listpage::makeAddButton(
        this, QStringLiteral("person_add"), QStringLiteral("เพิ่มผู้ใช้ใหม่"), QStringLiteral("userAddButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { core::runDetached(_navigateToCreateUser(), kOwner); });
    // Over the bottom right of the list, never over the paging bar below it.
    m_addAnchor = FloatingButtonAnchor::attach(m_addButton, scroll);

    // What the page offers depends on who is signed in: the add button and the card menus are
    // redrawn on a change of login. The records are not loaded again by this.
    connect(&m_auth, &AuthProvider::changed, this, &UserListScreen::rebuild);
    // Draws the state as it stands before any load, so the page is complete when it first appears.
    rebuild();
    // The first load is deferred through afterFrame instead of running inside the constructor.
    core::afterFrame(this, [this] { core::runDetached(_loadUsers(), kOwner); });
}

UserListScreen::~UserListScreen() = default;

QColor UserListScreen::_getRoleColor(const QString &role)
{
    return userdisplay::roleColor(role);
}

// Decides whether a card offers edit, switch on or off, and delete. It compares the signed-in user
// with the card's user, so the answer can differ from card to card and has to be asked again after
// a login change.
bool UserListScreen::_canPerformAction(const User &user) const
{
    return userdisplay::canPerformAction(m_auth.currentUser(), user);
}

// ---------------------------------------------------------------------------------------------
// Loading

QCoro::Task<void> UserListScreen::_loadUsers()
{
    // The page can be closed while the request runs. The QPointer turns null then, and it lives in
    // the coroutine's frame, so it can still be read when the page is gone.
    const QPointer<UserListScreen> alive(this);
    // A QCoro task starts running as soon as it is called, so the state has begun its load before
    // the rebuild on the next line. That is what lets the rebuild show the busy bar; awaiting the
    // call directly would leave the old cards up until the reply.
    QCoro::Task<PagedListBase::Reply> loading = m_state->load();
    rebuild();
    const PagedListBase::Reply reply = co_await std::move(loading);
    // The null test must come first, since nothing of the page may be touched once it is gone. A
    // dropped reply ends here too, with neither a redraw nor a message.
    if (!alive || reply == PagedListBase::Reply::dropped)
        co_return;
    // Success and failure both redraw, so the page follows the state after the load; only a
    // failure adds a message on top.
    rebuild();
    if (reply == PagedListBase::Reply::failed)
        core::showSnack(this, m_state->loadFailureText(), Kind::Error);
}

QCoro::Task<void> UserListScreen::_refreshData()
{
    // Changes nothing in the state beforehand, so the page number, page size and filters the user
    // chose are left as they are.
    co_await _loadUsers();
}

// Call it after the new filter is in m_state. _loadUsers takes no arguments, so the state is the
// only way a choice reaches the request.
void UserListScreen::_onFilterChanged()
{
    core::runDetached(_loadUsers(), kOwner);
}

void UserListScreen::_onPageChanged(int page)
{
    // Stored before the load for the same reason as a filter: the load reads the page from the
    // state.
    m_state->list().setPage(page);
    core::runDetached(_loadUsers(), kOwner);
}

void UserListScreen::_onItemsPerPageChanged(int itemsPerPage)
{
    // Only the size is set here; which page goes with the new size is left to the list.
    m_state->list().setPerPage(itemsPerPage);
    core::runDetached(_loadUsers(), kOwner);
}

// ---------------------------------------------------------------------------------------------
// Layout

QWidget *UserListScreen::_buildFilterSection()
{
    auto *section = new QWidget(m_scaffold->body());
    section->setObjectName(QStringLiteral("userFilterSection"));
    auto *row = new QHBoxLayout(section);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    // Puts a caption above its box. Both columns get a stretch of 1, so the two filters share the
    // width equally.
    const auto addChoice = [section, row](const QString &label, QComboBox *box) {
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(new QLabel(label, section));
        column->addWidget(box);
        row->addLayout(column, 1);
    };

    m_roleBox = new QComboBox(section);
    m_roleBox->setObjectName(QStringLiteral("userRoleFilter"));
    // The label is for reading, the item data is the role code the filter uses. This first entry
    // has empty data, which the handler below turns into no filter.
    m_roleBox->addItem(QStringLiteral("ทั้งหมด"), QString());
    for (const QString &role : { QStringLiteral("admin"), QStringLiteral("manager"), QStringLiteral("cashier") })
        m_roleBox->addItem(userdisplay::roleLabel(role), role);
    // The activated signal comes only from a choice by the user, so setting the box from code
    // would not start a load. It also fires when the current entry is picked again, which then
    // loads the same list anew.
    connect(m_roleBox, &QComboBox::activated, this, [this](int index) {
        const QString role = m_roleBox->itemData(index).toString();
        m_state->setRoleFilter(role.isEmpty() ? std::nullopt : std::optional<QString>(role));
        _onFilterChanged();
    });
    addChoice(QStringLiteral("กรองตามบทบาท"), m_roleBox);

    m_statusBox = new QComboBox(section);
    m_statusBox->setObjectName(QStringLiteral("userStatusFilter"));
    m_statusBox->addItem(QStringLiteral("ทั้งหมด"));
    m_statusBox->addItem(userdisplay::statusLabel(true));
    m_statusBox->addItem(userdisplay::statusLabel(false));
    connect(m_statusBox, &QComboBox::activated, this, [this](int index) {
        // Works by position, so it depends on the order of the three addItem calls above: 0 gives
        // no filter, 1 gives true (active), 2 gives false (inactive). A new entry in between would
        // shift the meaning.
        m_state->setStatusFilter(index == 0 ? std::nullopt : std::optional<bool>(index == 1));
        _onFilterChanged();
    });
    addChoice(QStringLiteral("กรองตามสถานะ"), m_statusBox);
    return section;
}

// Draws the whole list part from the state and can be called at any time after construction.
// Exactly one of three faces is shown: busy bar, empty text or cards. Cards are made anew on each
// call, so no pointer to one may be kept across it.
void UserListScreen::rebuild()
{
    // Deleted later: a card's own menu may be what asked for this rebuild.
    listpage::clearLayout(m_listLayout);
    const PagedList<User> &list = m_state->list();

    // Loading is tested before emptiness. Otherwise the first load, with no records yet, would
    // claim that no users were found.
    if (list.isLoading()) {
        listpage::addCentred(m_listLayout, listpage::makeBusyBar(m_listArea, QStringLiteral("userListProgress")));
    } else if (list.isEmpty()) {
        listpage::addCentred(m_listLayout,
            listpage::makeEmptyText(QStringLiteral("ไม่พบข้อมูลผู้ใช้"), QStringLiteral("userListEmpty"), m_listArea));
    } else {
        for (const User &user : list.records())
            m_listLayout->addWidget(_buildUserCard(user));
        // Takes up the height left under the last card, so that a short list stays at the top
        // instead of spreading out.
        m_listLayout->addStretch(1);
    }

    // The paging bar appears only together with cards. Its values are set just then, so while
    // hidden it keeps the old ones.
    const bool showPaging = !list.isLoading() && !list.isEmpty();
    m_pagination->setVisible(showPaging);
    if (showPaging)
        m_pagination->setValues(list.page(), list.totalPages(), list.totalRecords(), list.perPage());

    // Permission is asked on each redraw, and the button is placed again after its visibility is
    // settled.
    m_addButton->setVisible(m_state->canAdd());
    placeAddButton();
}

QWidget *UserListScreen::_buildUserCard(const User &user)
{
    // TapFrame gets a plain callback, which has no receiver that would cut it off when the page
    // goes, as connect has. The QPointer does that job. The user is captured by copy, since the
    // reference points into a list that the next load may replace.
    const QPointer<UserListScreen> self(this);
    auto *card = new TapFrame(
        [self, user] {
            if (self)
                core::runDetached(self->_openDetail(user), kOwner);
        },
        m_listArea);
    // The id makes the name unique per card: user 7 becomes userCard_7.
    card->setObjectName(QStringLiteral("userCard_") + QString::number(user.id()));
    AppTheme::setVariant(card, QStringLiteral("card"));
    card->setProperty("username", user.username());
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium);
    row->setSpacing(AppTheme::kGapMedium);
    row->addWidget(userdisplay::makeBadge(user, 44, card), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(AppTheme::kGapSmall);
    auto *name = new QLabel(user.username(), card);
    name->setObjectName(QStringLiteral("userCardName"));
    AppTheme::setVariant(name, QStringLiteral("subtitle"));
    column->addWidget(name);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(AppTheme::kGap);
    QLabel *role = userdisplay::makeChip(userdisplay::roleLabel(user.role()), userdisplay::roleTone(user.role()), card);
    role->setObjectName(QStringLiteral("userCardRole"));
    chips->addWidget(role);
    QLabel *status = userdisplay::makeChip(
        userdisplay::statusLabel(user.isActive()), userdisplay::statusTone(user.isActive()), card);
    status->setObjectName(QStringLiteral("userCardStatus"));
    chips->addWidget(status);
    chips->addStretch(1);
    column->addLayout(chips);

    auto *terminal = new QLabel(card);
    terminal->setObjectName(QStringLiteral("userCardTerminal"));
    // The terminal is optional. Without one the card says so in the fainter hint style instead of
    // leaving a gap.
    if (user.terminalName()) {
        terminal->setText(QStringLiteral("Terminal: ") + *user.terminalName());
    } else {
        terminal->setText(QStringLiteral("ไม่ได้กำหนด Terminal"));
        AppTheme::setVariant(terminal, QStringLiteral("hint"));
    }
    column->addWidget(terminal);
    row->addLayout(column, 1);

    auto *menuButton = new QToolButton(card);
    menuButton->setObjectName(QStringLiteral("userCardMenu"));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    AppTheme::setVariant(menuButton, QStringLiteral("icon"));
    menuButton->setIcon(userListMenuIcon(QStringLiteral("more_vert")));
    menuButton->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    auto *menu = new ActionMenu(menuButton);
    // The value stored as the action's data is what onCardAction compares; the text is only shown.
    // A new entry needs a matching branch there, or choosing it does nothing.
    const auto addEntry = [menu](const QString &icon, const QString &text, const QString &value, const QColor &color) {
        QAction *action = menu->addAction(userListMenuIcon(icon, color), text);
        action->setData(value);
        return action;
    };
    const QColor plain(AppTheme::kTextMedium);
    // Offered on every card, outside the permission test that guards the entries after it.
    addEntry(QStringLiteral("lock_reset"), QStringLiteral("เปลี่ยนรหัสผ่าน"), QStringLiteral("change_password"), plain);
    if (_canPerformAction(user)) {
        addEntry(QStringLiteral("edit"), QStringLiteral("แก้ไข"), QStringLiteral("edit"), plain);
        // Both branches carry the same value, toggle_status. The label names the result of the
        // choice: an active user gets the entry that switches off, an inactive one the entry that
        // switches on.
        if (user.isActive())
            addEntry(QStringLiteral("block"), QStringLiteral("ปิดการใช้งาน"), QStringLiteral("toggle_status"), plain);
        else
            addEntry(
                QStringLiteral("check_circle"), QStringLiteral("เปิดการใช้งาน"), QStringLiteral("toggle_status"), plain);
        ActionMenu::markDanger(addEntry(
            QStringLiteral("delete"), QStringLiteral("ลบ"), QStringLiteral("delete"), userdisplay::statusColor(false)));
    }
    // The lambda holds its own copy of the user, so the action applies to the record as this card
    // showed it. With the page as context, the connection ends when the page is destroyed.
    connect(menu, &QMenu::triggered, this,
        [this, user](QAction *action) { onCardAction(user, action->data().toString()); });
    menuButton->setMenu(menu);
    row->addWidget(menuButton, 0, Qt::AlignVCenter);
    return card;
}

void UserListScreen::resizeEvent(QResizeEvent *event)
{
    // The add button floats over the list and belongs to no layout, so a new size has to move it
    // by hand, after the base class has handled the event.
    QWidget::resizeEvent(event);
    placeAddButton();
}

void UserListScreen::placeAddButton()
{
    m_addAnchor->place();
}

// ---------------------------------------------------------------------------------------------
// Actions

void UserListScreen::onCardAction(const User &user, const QString &value)
{
    // These strings have to match the data set in _buildUserCard; a value that fits no branch is
    // ignored. The reference is only needed until the coroutine is called, because each of them
    // takes its User by value.
    if (value == QLatin1String("change_password"))
        core::runDetached(_changePassword(user), kOwner);
    else if (value == QLatin1String("edit"))
        core::runDetached(_navigateToEditUser(user), kOwner);
    else if (value == QLatin1String("toggle_status"))
        core::runDetached(_toggleUserStatus(user), kOwner);
    else if (value == QLatin1String("delete"))
        core::runDetached(_deleteUser(user), kOwner);
}

// The user is passed by value, as in the other card actions: a reference could dangle once the
// caller has returned and the coroutine is still waiting.
QCoro::Task<void> UserListScreen::_openDetail(User user)
{
    // Checked before the detail page is created, so without a navigator no page is made that
    // nobody would own.
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    // The list is not reloaded when the detail page closes.
    co_await nav->pushForResult(new UserDetailScreen(m_scope, user));
}

QCoro::Task<void> UserListScreen::_navigateToEditUser(User user)
{
    const std::optional<QVariant> result = co_await core::openPage(this, new UserFormScreen(m_scope, user));
    // Loads again only when the form answers true. No result, or a false one, means the list is
    // left alone.
    if (result && result->toBool())
        co_await _loadUsers();
}

QCoro::Task<void> UserListScreen::_navigateToCreateUser()
{
    // Without a user the form opens for creating; its answer is handled as after an edit.
    const std::optional<QVariant> result = co_await core::openPage(this, new UserFormScreen(m_scope, std::nullopt));
    if (result && result->toBool())
        co_await _loadUsers();
}

QCoro::Task<void> UserListScreen::_changePassword(User user)
{
    const std::optional<QVariant> result = co_await core::openPage(this, new ChangePasswordScreen(m_scope, user));
    // No reload here, since a card shows nothing that a new password changes.
    if (result && result->toBool())
        core::showSnack(this, QStringLiteral("เปลี่ยนรหัสผ่านเรียบร้อยแล้ว"), Kind::Success);
}

QCoro::Task<void> UserListScreen::_toggleUserStatus(User user)
{
    const QPointer<UserListScreen> alive(this);
    // The result is the failure text, so an empty optional means success.
    const std::optional<QString> failure = co_await m_state->toggleStatus(user);
    if (!alive)
        co_return;
    if (failure) {
        core::showSnack(this, *failure, Kind::Error);
        co_return;
    }
    // Loading again, instead of changing the one card, also lets the status filter apply: a user
    // just switched off need not belong in a list of active ones.
    co_await _loadUsers();
}

// Waits twice, first for the answer and then for the request, and the page may close during
// either. That is why it is tested after each wait.
QCoro::Task<void> UserListScreen::_deleteUser(User user)
{
    const QPointer<UserListScreen> alive(this);
    questionkit::Question question = questionkit::confirmDelete(QStringLiteral("userDeleteDialog"),
        QStringLiteral("คุณต้องการลบผู้ใช้ \"") + user.username() + QStringLiteral("\" หรือไม่?"));
    question.textObjectName = QStringLiteral("userDeleteText");
    question.cancelObjectName = QStringLiteral("userDeleteCancel");
    question.confirmObjectName = QStringLiteral("userDeleteConfirm");
    const bool confirmed = co_await questionkit::ask(this, question);
    // A declined question and a closed page both end here, before anything is sent.
    if (!confirmed || !alive)
        co_return;

    const std::optional<QString> failure = co_await m_state->remove(user);
    if (!alive)
        co_return;
    if (failure) {
        core::showSnack(this, *failure, Kind::Error);
        co_return;
    }
    // Reported before the reload, so the user need not wait for the list to learn that the
    // deletion worked. If the reload then fails, _loadUsers shows its own message.
    core::showSnack(this, QStringLiteral("ลบผู้ใช้เรียบร้อยแล้ว"), Kind::Success);
    co_await _loadUsers();
}
