/*
 * Shows one user's name, role, terminal and status, with ways to edit the user or change the
 * password. The title bar and its menu are built once in the constructor, while rebuild() empties
 * and refills the content column each time the signed-in user changes, because that user's role
 * decides whether editing is offered. The shown user is the copy given to the constructor. The
 * buttons and title actions start openEdit() or openChangePassword() as detached coroutines, which
 * push the next screen on the navigator.
 */
#include "screens/users/user_detail_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "screens/users/change_password_screen.h"
#include "screens/users/user_display.h"
#include "screens/users/user_form_screen.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("UserDetailScreen");
const QColor kUserDetailIconGrey(AppTheme::kTextSecondary);

} // namespace

UserDetailScreen::UserDetailScreen(core::AppScope &scope, User user, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_auth(scope.get<AuthProvider>())
    , m_user(std::move(user))
{
    setObjectName(QStringLiteral("UserDetailScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("รายละเอียดผู้ใช้: ") + m_user.username());
    m_scaffold->setObjectName(QStringLiteral("userDetailScaffold"));

    // Made once and never rebuilt; rebuild() only switches its visibility.
    m_editAction = m_scaffold->addAction(QStringLiteral("edit"), QStringLiteral("แก้ไขผู้ใช้"));
    m_editAction->setObjectName(QStringLiteral("userDetailEditAction"));
    connect(m_editAction, &QToolButton::clicked, this, [this] { core::runDetached(openEdit(), kOwner); });
    m_menuAction = m_scaffold->addAction(QStringLiteral("more_vert"), QString());
    m_menuAction->setObjectName(QStringLiteral("userDetailMenuAction"));
    // The menu opens on the first press, as the button has no action of its own.
    m_menuAction->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_menuAction);
    QAction *change = menu->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("lock_reset"), AppTheme::kIconSize, kUserDetailIconGrey)),
        QStringLiteral("เปลี่ยนรหัสผ่าน"));
    // The handler below picks the action by this data, not by its label, so the two strings must
    // stay equal while the label may change freely.
    change->setData(QStringLiteral("change_password"));
    connect(menu, &QMenu::triggered, this, [this](QAction *action) {
        if (action->data().toString() == QLatin1String("change_password"))
            core::runDetached(openChangePassword(), kOwner);
    });
    m_menuAction->setMenu(menu);

    // rebuild() clears only this widget's layout, so whatever has to survive a rebuild belongs
    // outside it. The column is centred and grows to 720 pixels at most.
    m_content = new QWidget(m_scaffold->body());
    m_content->setMaximumWidth(720);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(16);
    m_scaffold->bodyLayout()->addWidget(m_content, 0, Qt::AlignHCenter);
    m_scaffold->bodyLayout()->addStretch(1);

    connect(&m_auth, &AuthProvider::changed, this, &UserDetailScreen::rebuild);
    // The first build is called by hand, since the signal comes only with a later change.
    rebuild();
}

UserDetailScreen::~UserDetailScreen() = default;

bool UserDetailScreen::_canPerformAction(const std::optional<User> &signedIn, const User &shown)
{
    return userdisplay::canPerformAction(signedIn, shown);
}

// Replaces the whole content instead of updating single labels. It returns early when the
// signed-in user is the same as at the last build, so repeated signals cost nothing and do not
// make the page flicker.
void UserDetailScreen::rebuild()
{
    // Only a change of the signed-in user changes what this page shows.
    if (m_built && m_shownFor == m_auth.currentUser())
        return;
    // Needed besides m_shownFor: with nobody signed in, the current user may equal the member's
    // initial empty value, and without the flag the first call would return and leave the page
    // blank.
    m_built = true;
    m_shownFor = m_auth.currentUser();
    // Decides on both edit controls. A manager looking at a cashier gets them; the same manager
    // looking at another manager does not.
    const bool canAct = _canPerformAction(m_shownFor, m_user);

    // takeAt() hands the item over to the caller, so it is deleted here, which does not delete the
    // widget it held. The loop ends when takeAt() returns null.
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() acts only once control is back in the event loop; hiding at once keeps
            // the old cards from showing over the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old button is about to be deleted and a new one is made only when editing is allowed, so
    // the pointer must not keep the old address.
    m_editButton = nullptr;
    // The title bar action lies outside the cleared content and has to be switched separately.
    m_editAction->setVisible(canAct);

    // The heading card.
    auto *head = new QFrame(m_content);
    auto *headRow = new QHBoxLayout;
    cardkit::column(head, -1)->addLayout(headRow);
    headRow->setSpacing(AppTheme::kGapLarge);
    headRow->addWidget(userdisplay::makeBadge(m_user, 72, head));
    auto *headText = new QVBoxLayout;
    auto *name = new QLabel(m_user.username(), head);
    name->setObjectName(QStringLiteral("userDetailName"));
    AppTheme::setVariant(name, QStringLiteral("headline"));
    headText->addWidget(name);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(AppTheme::kGap);
    chips->addWidget(
        userdisplay::makeChip(userdisplay::roleLabel(m_user.role()), userdisplay::roleTone(m_user.role()), head));
    // Read once and used by the chip here and the status row below, so both show the same state.
    const bool active = m_user.isActive();
    chips->addWidget(userdisplay::makeStatusChip(active, head));
    chips->addStretch(1);
    headText->addLayout(chips);
    headRow->addLayout(headText, 1);
    m_contentLayout->addWidget(head);

    // The details card.
    auto *details = new QFrame(m_content);
    details->setObjectName(QStringLiteral("userDetailRows"));
    QVBoxLayout *rows = cardkit::column(details, AppTheme::kGapMedium);
    auto *title = new QLabel(QStringLiteral("ข้อมูลรายละเอียด"), details);
    AppTheme::setVariant(title, QStringLiteral("subtitle"));
    rows->addWidget(title);
    rows->addWidget(_buildDetailRow(QStringLiteral("person"), QStringLiteral("ชื่อผู้ใช้"), m_user.username()));
    rows->addWidget(_buildDetailRow(QStringLiteral("admin_panel_settings"), QStringLiteral("บทบาท"),
        userdisplay::roleLabel(m_user.role()), userdisplay::roleColor(m_user.role())));
    // A user without a terminal still gets the row, with a grey italic placeholder, so the card
    // has the same rows for everyone.
    if (m_user.terminalName())
        rows->addWidget(
            _buildDetailRow(QStringLiteral("computer"), QStringLiteral("Terminal"), *m_user.terminalName()));
    else
        rows->addWidget(_buildDetailRow(QStringLiteral("computer"), QStringLiteral("Terminal"),
            QStringLiteral("ไม่ได้กำหนด"), kUserDetailIconGrey, true));
    rows->addWidget(_buildDetailRow(QStringLiteral("toggle_on"), QStringLiteral("สถานะการใช้งาน"),
        userdisplay::statusLabel(active), userdisplay::statusColor(active)));
    m_contentLayout->addWidget(details);

    // The buttons.
    auto *buttonRow = new QWidget(m_content);
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(AppTheme::kGapMedium);
    if (canAct) {
        m_editButton = new QPushButton(
            QIcon(CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))),
            QStringLiteral("แก้ไขข้อมูล"), buttonRow);
        m_editButton->setObjectName(QStringLiteral("userDetailEditButton"));
        connect(m_editButton, &QPushButton::clicked, this, [this] { core::runDetached(openEdit(), kOwner); });
        buttons->addWidget(m_editButton, 1);
    }
    // Made anew on each rebuild, so the pointer is replaced before anything can use the deleted
    // button.
    m_passwordButton = new QPushButton(
        QIcon(CustomIcons::materialIcon(QStringLiteral("lock_reset"), AppTheme::kIconSize, QColor(AppTheme::kPrimary))),
        QStringLiteral("เปลี่ยนรหัสผ่าน"), buttonRow);
    m_passwordButton->setObjectName(QStringLiteral("userDetailPasswordButton"));
    AppTheme::setVariant(m_passwordButton, QStringLiteral("secondary"));
    connect(m_passwordButton, &QPushButton::clicked, this, [this] { core::runDetached(openChangePassword(), kOwner); });
    buttons->addWidget(m_passwordButton, 1);
    m_contentLayout->addWidget(buttonRow);
}

// Builds one line of icon, label and value. The row has no parent at first: the layout it is added
// to gives it one, so the caller must add it. Without a colour the value keeps the theme's own.
QWidget *UserDetailScreen::_buildDetailRow(const QString &icon, const QString &label, const QString &value,
    const std::optional<QColor> &valueColor, bool italic)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("userDetailRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::kGapMedium);
    auto *picture = new QLabel(row);
    picture->setPixmap(CustomIcons::materialIcon(icon, AppTheme::kIconSize, kUserDetailIconGrey));
    layout->addWidget(picture);
    auto *name = new QLabel(label, row);
    // Short labels are widened to 140 pixels, so that the values of all rows start at the same
    // place; a longer label would push its own value to the right.
    name->setMinimumWidth(140);
    AppTheme::setVariant(name, QStringLiteral("muted"));
    layout->addWidget(name);
    auto *text = new QLabel(value, row);
    text->setObjectName(QStringLiteral("userDetailValue"));
    // font() returns a copy, so the changes take effect only through setFont() below.
    QFont font = text->font();
    font.setWeight(QFont::Medium);
    font.setItalic(italic);
    text->setFont(font);
    if (valueColor)
        AppTheme::setTextColor(text, *valueColor);
    layout->addWidget(text, 1);
    return row;
}

// Does nothing when the page is not under a navigator. The form is created inside the test, so
// without a navigator no screen is made that nobody would own. The result of the form is not used.
QCoro::Task<void> UserDetailScreen::openEdit()
{
    if (core::Navigator *nav = core::Navigator::of(this))
        co_await nav->pushForResult(new UserFormScreen(m_scope, m_user));
}

// Works like openEdit(). The new screen receives its own copy of the user and decides for itself,
// from who is signed in, which fields to show.
QCoro::Task<void> UserDetailScreen::openChangePassword()
{
    if (core::Navigator *nav = core::Navigator::of(this))
        co_await nav->pushForResult(new ChangePasswordScreen(m_scope, m_user));
}
