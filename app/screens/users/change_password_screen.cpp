/*
 * Lets a password be changed, for the signed-in user or for another one. The constructor builds
 * the whole layout once, and applySignedInUser() then shows or hides parts of it, now and whenever
 * AuthProvider reports a change. On a click _submitForm() checks the fields, sends the values
 * through ChangePasswordState and reports the outcome. Messages from the server go into
 * m_fieldErrors, which the fields are bound to, and a second validation brings them up.
 */
#include "screens/users/change_password_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/users/change_password_state.h"
#include "providers/users/user_provider.h"
#include "screens/users/user_display.h"
#include "screens/users/user_form_parts.h"
#include "theme/app_theme.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ChangePasswordScreen");
const QColor kOrange(AppTheme::kWarning);
// Shared by the button's creation and setSubmitting(), so that the label is the same before and
// after a submission.
const QString kSubmitText = QStringLiteral("เปลี่ยนรหัสผ่าน");

} // namespace

// m_auth is declared before m_state and so is initialised first; the state is built from it.
// Swapping the two members would hand the state an unset reference.
ChangePasswordScreen::ChangePasswordScreen(core::AppScope &scope, User user, QWidget *parent)
    : QWidget(parent)
    , m_auth(scope.get<AuthProvider>())
    , m_state(new ChangePasswordState(m_auth, scope.get<UserProvider>(), std::move(user), this))
{
    setObjectName(QStringLiteral("ChangePasswordScreen"));
    // The layout has to exist before applySignedInUser() runs, whether from the signal or from the
    // direct call, since it uses the widgets without creating them.
    buildLayout();
    connect(&m_auth, &AuthProvider::changed, this, &ChangePasswordScreen::applySignedInUser);
    applySignedInUser();
}

ChangePasswordScreen::~ChangePasswordScreen() = default;

const User &ChangePasswordScreen::user() const
{
    return m_state->user();
}

void ChangePasswordScreen::buildLayout()
{
    m_scaffold = PageScaffold::fill(this, QStringLiteral("เปลี่ยนรหัสผ่าน"));
    m_scaffold->setObjectName(QStringLiteral("changePasswordScaffold"));
    m_titleProgress = userform::addTitleProgress(m_scaffold);

    QWidget *content = userform::scrollingColumn(m_scaffold);
    // The cast is unchecked and relies on scrollingColumn() giving its widget a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(content->layout());
    QWidget *head = userform::heading(
        QStringLiteral("lock_reset"), QStringLiteral("เปลี่ยนรหัสผ่าน"), QStringLiteral("เปลี่ยนรหัสผ่านของคุณ"), content);
    // The label is looked up by object name and is null if the heading has no such child, which
    // applySignedInUser() allows for.
    m_subtitle = head->findChild<QLabel *>(QStringLiteral("formHeadingSubtitle"));
    column->addWidget(head);

    m_userPanel = buildUserPanel(content);
    column->addWidget(m_userPanel);

    m_current = new FormField(FormField::Kind::Password, QStringLiteral("รหัสผ่านปัจจุบัน *"), content);
    m_current->setObjectName(QStringLiteral("currentPasswordField"));
    m_current->setIcon(QStringLiteral("lock_outline"));
    m_current->setRule(&ChangePasswordState::currentPasswordError);
    // The key must equal the field name in the server's reply, or the message would not reach this
    // field.
    m_current->bindServerErrors(&m_fieldErrors, QStringLiteral("current_password"));
    column->addWidget(m_current);

    m_new = new FormField(FormField::Kind::Password, QStringLiteral("รหัสผ่านใหม่ *"), content);
    m_new->setObjectName(QStringLiteral("newPasswordField"));
    m_new->setIcon(QStringLiteral("lock"));
    m_new->setNote(QStringLiteral("อย่างน้อย 6 ตัวอักษร"));
    // The rule reads the current password when it runs, not when it is set, so it always compares
    // with what is typed at that moment.
    m_new->setRule([this](const QString &value) { return m_state->newPasswordError(value, m_current->value()); });
    m_new->bindServerErrors(&m_fieldErrors, QStringLiteral("new_password"));
    column->addWidget(m_new);

    m_confirm = new FormField(FormField::Kind::Password, QStringLiteral("ยืนยันรหัสผ่านใหม่ *"), content);
    m_confirm->setObjectName(QStringLiteral("confirmPasswordField"));
    m_confirm->setIcon(QStringLiteral("lock_reset"));
    // Compares with the new password at the time of the check. This field is bound to no server
    // errors, as the confirmation is not sent.
    m_confirm->setRule(
        [this](const QString &value) { return ChangePasswordState::confirmError(value, m_new->value()); });
    column->addWidget(m_confirm);

    auto *note = new QFrame(content);
    note->setObjectName(QStringLiteral("adminPasswordNote"));
    AppTheme::setVariant(note, QStringLiteral("panel"), QStringLiteral("warning"));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGapMedium);
    auto *noteIcon = new QLabel(note);
    noteIcon->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("admin_panel_settings"), AppTheme::kIconSize, kOrange));
    noteRow->addWidget(noteIcon);
    auto *noteText = new QLabel(QStringLiteral("คุณกำลังเปลี่ยนรหัสผ่านในฐานะผู้ดูแลระบบ ไม่ต้องใส่รหัสผ่านปัจจุบัน"), note);
    noteText->setWordWrap(true);
    AppTheme::setVariant(noteText, QStringLiteral("warning"));
    noteRow->addWidget(noteText, 1);
    note->setObjectName(QStringLiteral("passwordAdminNote"));
    m_adminNote = note;
    column->addWidget(note);

    m_buttons = userform::addFormButtons(column, content, QStringLiteral("password"), kSubmitText);
    // The click handler cannot wait for a coroutine, so the task runs detached under this screen's
    // name.
    connect(m_buttons.submit, &QPushButton::clicked, this, [this] { core::runDetached(_submitForm(), kOwner); });
    column->addStretch(1);
}

// Builds the card that names the user whose password is changed. It reads the user once, and later
// changes of the signed-in user only show or hide it.
QWidget *ChangePasswordScreen::buildUserPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("passwordUserPanel"));
    AppTheme::setVariant(panel, QStringLiteral("card"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGapLarge, AppTheme::kGapMedium);
    row->setSpacing(AppTheme::kGapMedium);
    row->addWidget(userdisplay::makeBadge(m_state->user(), 40, panel));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(m_state->user().username(), panel);
    AppTheme::setVariant(name, QStringLiteral("strong"));
    texts->addWidget(name);
    auto *role = new QLabel(userdisplay::roleLabel(m_state->user().role()), panel);
    role->setObjectName(QStringLiteral("passwordUserRole"));
    AppTheme::setVariant(role, QStringLiteral("muted"));
    texts->addWidget(role);
    row->addLayout(texts, 1);
    if (!m_state->user().isActive()) {
        auto *tag = new QLabel(QStringLiteral("INACTIVE"), panel);
        tag->setObjectName(QStringLiteral("inactiveTag"));
        AppTheme::setVariant(tag, QStringLiteral("badge"), QStringLiteral("error"));
        row->addWidget(tag, 0, Qt::AlignVCenter);
    }
    return panel;
}

// Sets everything that depends on who is signed in, so it can run again at any time. For one's own
// password the user card and the administrator's note are both hidden; for another user's the card
// shows, and the note only to an administrator.
void ChangePasswordScreen::applySignedInUser()
{
    const bool own = m_state->isChangingOwnPassword();
    m_scaffold->setTitle(m_state->title());
    if (m_subtitle)
        m_subtitle->setText(m_state->subtitle());
    m_userPanel->setVisible(!own);
    m_current->setVisible(m_state->needCurrentPassword());
    m_adminNote->setVisible(m_state->isAdmin() && !own);
}

// Checks each field that applies and returns true only if all pass. The current password is
// skipped when it is not needed: its field is hidden then, and an error there would block the form
// with nothing to see.
bool ChangePasswordScreen::validateFields()
{
    bool ok = true;
    if (m_state->needCurrentPassword())
        ok = m_current->validate();
    // validate() stands left of && on purpose. With ok first, a wrong current password would cut
    // the check short, and the errors of the fields below would not appear until the next try.
    ok = m_new->validate() && ok;
    ok = m_confirm->validate() && ok;
    return ok;
}

void ChangePasswordScreen::_setFieldErrors(QMap<QString, QStringList> errors)
{
    m_fieldErrors.set(std::move(errors));
}

void ChangePasswordScreen::_clearFieldErrors()
{
    m_fieldErrors.clear();
}

// Sets the flag that stops a second submission and the visible busy state together, so the two
// cannot drift apart.
void ChangePasswordScreen::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    userform::showSubmitting(m_buttons, m_titleProgress, submitting, kSubmitText);
}

// Sends the form once: guard, validate, clear old messages, mark busy, wait, report. The flag is
// set before the wait, so a second click during it ends at the guard.
QCoro::Task<void> ChangePasswordScreen::_submitForm()
{
    if (m_submitting || !validateFields())
        co_return;
    // Messages of the previous attempt are dropped before the new one, so what shows afterwards
    // belongs to this reply.
    _clearFieldErrors();
    setSubmitting(true);

    const QPointer<ChangePasswordScreen> alive(this);
    // The text and both values are read before the wait; what is typed, or who signs in, during it
    // does not alter this submission.
    const QString doneText = m_state->doneText();
    const QString current = m_current->value();
    const QString chosen = m_new->value();
    const ChangePasswordState::Sent sent = co_await m_state->submit(current, chosen);
    // The page may have been closed during the wait, so no member is used before this test.
    if (!alive)
        co_return;
    setSubmitting(false);
    userform::reportSubmission(this, sent.failure, doneText, [this](QMap<QString, QStringList> errors) {
        // The errors are stored first and the fields validated after, because the validation is
        // what makes the bound fields look at them.
        _setFieldErrors(std::move(errors));
        validateFields();
    });
}
