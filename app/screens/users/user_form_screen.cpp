/*
 * Shows one form for both adding and editing a user, with UserFormState holding the mode, the
 * chosen role and terminal, and the requests. The constructor builds the fields and then starts
 * loading the terminals, whose choices are refilled when the answer arrives. Choices in the two
 * combo boxes go straight into the state, while the user name and password are read from their
 * fields at submission. Submitting validates, locks the buttons, awaits the state and reports the
 * result; messages from the server reach the fields through the shared m_fieldErrors. Both
 * coroutines can outlive the page, so they check a QPointer after waiting.
 */
#include "screens/users/user_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/users/user_form_state.h"
#include "providers/users/user_provider.h"
#include "screens/users/user_display.h"
#include "screens/users/user_form_parts.h"
#include "widgets/form_field.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using Kind = core::SnackBarHost::Kind;

namespace {

const QString kOwner = QStringLiteral("UserFormScreen");

} // namespace

UserFormScreen::UserFormScreen(core::AppScope &scope, std::optional<User> user, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new UserFormState(scope.get<UserProvider>(), std::move(user), this))
{
    setObjectName(QStringLiteral("UserFormScreen"));
    // The layout has to exist before loading begins: a QCoro task runs at once up to its first
    // suspension, and _loadTerminals uses m_terminal in that stretch.
    buildLayout();
    core::runDetached(_loadTerminals(), kOwner);
}

UserFormScreen::~UserFormScreen() = default;

void UserFormScreen::buildLayout()
{
    m_scaffold
        = PageScaffold::fill(this, m_state->isEditMode() ? QStringLiteral("แก้ไขผู้ใช้") : QStringLiteral("เพิ่มผู้ใช้ใหม่"));
    m_scaffold->setObjectName(QStringLiteral("userFormScaffold"));
    m_titleProgress = userform::addTitleProgress(m_scaffold);

    QWidget *content = userform::scrollingColumn(m_scaffold);
    // The cast is unchecked and relies on scrollingColumn giving its card a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(content->layout());

    if (m_state->isEditMode()) {
        column->addWidget(userform::heading(QStringLiteral("edit"), QStringLiteral("แก้ไขข้อมูลผู้ใช้"),
            QStringLiteral("แก้ไขข้อมูลสำหรับ: ") + m_state->user()->username(), content));
    } else {
        column->addWidget(
            userform::heading(QStringLiteral("person_add"), QStringLiteral("เพิ่มผู้ใช้ใหม่"), QString(), content));
    }

    m_username = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อผู้ใช้ *"), content);
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_username->setIcon(QStringLiteral("person"));
    m_username->setNote(QStringLiteral("อย่างน้อย 3 ตัวอักษร"));
    m_username->setRule(&UserFormState::usernameError);
    // Ties the field to the "username" entry of m_fieldErrors. The key must match the one the
    // server uses in its refusal, or the message does not reach this field.
    m_username->bindServerErrors(&m_fieldErrors, QStringLiteral("username"));
    if (m_state->isEditMode())
        m_username->setText(m_state->user()->username());
    column->addWidget(m_username);

    // The password fields exist only when adding a user. Later code tests m_password and m_confirm
    // for null instead of asking for the mode again.
    if (!m_state->isEditMode()) {
        m_password = new FormField(FormField::Kind::Password, QStringLiteral("รหัสผ่าน *"), content);
        m_password->setObjectName(QStringLiteral("passwordField"));
        m_password->setIcon(QStringLiteral("lock"));
        m_password->setNote(QStringLiteral("อย่างน้อย 6 ตัวอักษร"));
        m_password->setRule(&UserFormState::passwordError);
        m_password->bindServerErrors(&m_fieldErrors, QStringLiteral("password"));
        column->addWidget(m_password);

        m_confirm = new FormField(FormField::Kind::Password, QStringLiteral("ยืนยันรหัสผ่าน *"), content);
        m_confirm->setObjectName(QStringLiteral("confirmField"));
        m_confirm->setIcon(QStringLiteral("lock_outline"));
        const QPointer<FormField> password = m_password;
        m_confirm->setRule([password](const QString &value) {
            // Without the password field (gone with the page) only the emptiness is checked.
            return UserFormState::confirmError(value, password ? password->value() : value);
        });
        column->addWidget(m_confirm);
    }

    m_role = new FormField(FormField::Kind::Choice, QStringLiteral("บทบาท *"), content);
    m_role->setObjectName(QStringLiteral("roleField"));
    m_role->setIcon(QStringLiteral("admin_panel_settings"));
    QComboBox *roles = m_role->comboBox();
    const QStringList &offered = UserFormState::offeredRoles();
    // Each item shows the Thai label but carries the role's code as its data, and that code is
    // what goes into the state when the item is chosen.
    for (const QString &role : offered)
        roles->addItem(userdisplay::roleLabel(role), role);
    const qsizetype known = offered.indexOf(m_state->selectedRole());
    if (known >= 0) {
        roles->setCurrentIndex(int(known));
    } else {
        // A role the program does not offer stays as the server holds it until one is chosen.
        roles->setPlaceholderText(userdisplay::roleLabel(m_state->selectedRole()));
        // Adding the first item to an empty combo box selects it, so the selection is removed
        // here; the placeholder is visible only at index -1. Otherwise the first offered role
        // would appear to be the user's.
        roles->setCurrentIndex(-1);
    }
    // The rule ignores the text of the box and asks the state, which still holds the user's role
    // when the box has nothing selected.
    m_role->setRule([this](const QString &) { return m_state->roleError(); });
    m_role->bindServerErrors(&m_fieldErrors, QStringLiteral("role"));
    // The activated signal comes from a person's choice and not from setCurrentIndex, so selecting
    // an item in code does not write back to the state.
    connect(roles, &QComboBox::activated, this,
        [this, roles](int index) { m_state->setSelectedRole(roles->itemData(index).toString()); });
    column->addWidget(m_role);

    m_terminal = new FormField(FormField::Kind::Choice, QStringLiteral("เครื่อง POS"), content);
    m_terminal->setObjectName(QStringLiteral("terminalField"));
    m_terminal->setIcon(QStringLiteral("point_of_sale"));
    m_terminal->setNote(QStringLiteral("เลือกเครื่อง POS เริ่มต้น (ไม่บังคับ)"));
    connect(m_terminal->comboBox(), &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_terminal->comboBox()->itemData(index);
        // The "not assigned" row carries an invalid QVariant and becomes nullopt, while a row with
        // id 7 becomes 7. Testing validity keeps "no terminal" distinct from an id of 0.
        m_state->setSelectedTerminal(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    // Fills the box from what the state holds now, so the "not assigned" row is there before
    // loading finishes.
    fillTerminalChoices();
    column->addWidget(m_terminal);

    m_buttons = userform::addFormButtons(column, content, QStringLiteral("userForm"), m_state->submitText());
    connect(m_buttons.submit, &QPushButton::clicked, this, [this] { core::runDetached(_submitForm(), kOwner); });
    column->addStretch(1);
}

void UserFormScreen::fillTerminalChoices()
{
    QComboBox *box = m_terminal->comboBox();
    // Clearing loses the box's selection, so it is restored below from the state, which also
    // preserves a choice made while the terminals were loading.
    box->clear();
    box->addItem(QStringLiteral("-- ไม่กำหนด --"), QVariant());
    for (const POSTerminal &terminal : m_state->terminals()) {
        // A terminal without an id could not be told from the "not assigned" row, so it is left
        // out.
        if (terminal.id())
            box->addItem(terminal.name(), QVariant(*terminal.id()));
    }
    const std::optional<qint64> selected = m_state->selectedTerminal();
    // findData gives -1 for an id that is not listed. With 7 selected and only 3 and 5 loaded, the
    // box falls back to row 0 while the state keeps 7, and a later refill that includes 7 selects
    // it.
    const int index = selected ? box->findData(QVariant(*selected)) : 0;
    box->setCurrentIndex(std::max(0, index));
}

QCoro::Task<void> UserFormScreen::_loadTerminals()
{
    const QPointer<UserFormScreen> alive(this);
    QCoro::Task<UserFormState::TerminalsRead> reading = m_state->loadTerminals();
    m_terminal->setBusy(true);
    const UserFormState::TerminalsRead read = co_await std::move(reading);
    // The page may have been destroyed during the wait, so alive is tested before any member is
    // touched. A read that was not taken leaves the box as it is.
    if (!alive || !read.taken)
        co_return;
    // A failure is only a warning: the busy mark is still removed and the box refilled, so the
    // form remains usable without a fresh list.
    if (read.failure)
        core::showSnack(this, *read.failure, Kind::Warning);
    m_terminal->setBusy(false);
    fillTerminalChoices();
}

bool UserFormScreen::validateFields()
{
    // Each validate() call stands to the left of &&, so it runs even after an earlier field failed
    // and all the faulty fields are marked in one pass.
    bool ok = m_username->validate();
    if (m_password)
        ok = m_password->validate() && ok;
    if (m_confirm)
        ok = m_confirm->validate() && ok;
    ok = m_role->validate() && ok;
    return ok;
}

void UserFormScreen::_setFieldErrors(QMap<QString, QStringList> errors)
{
    m_fieldErrors.set(std::move(errors));
}

void UserFormScreen::_clearFieldErrors()
{
    m_fieldErrors.clear();
}

void UserFormScreen::setSubmitting(bool submitting)
{
    // The flag stops a second submission in _submitForm itself, independently of the disabled
    // buttons.
    m_submitting = submitting;
    userform::showSubmitting(m_buttons, m_titleProgress, submitting, m_state->submitText());
}

QCoro::Task<void> UserFormScreen::_submitForm()
{
    // The running check comes first, so a repeated call does not validate the fields again in the
    // middle of a request.
    if (m_submitting || !validateFields())
        co_return;
    _clearFieldErrors();
    setSubmitting(true);

    const QPointer<UserFormScreen> alive(this);
    // Outer spaces are cut from the name, so " anna " is sent as "anna", but a password is sent
    // exactly as typed. In edit mode the password is an empty string.
    const QString username = m_username->value().trimmed();
    const QString password = m_password ? m_password->value() : QString();
    // Read before the wait and kept in the coroutine, so the message describes the form as it was
    // when submitted.
    const QString doneText = m_state->doneText();
    const UserFormState::Sent sent = co_await m_state->submit(username, password);
    if (!alive)
        co_return;
    // The form is unlocked before the outcome is reported, because success pops the page; after a
    // refusal the user can correct the fields and try again.
    setSubmitting(false);
    userform::reportSubmission(this, sent.failure, doneText, [this](QMap<QString, QStringList> errors) {
        _setFieldErrors(std::move(errors));
        // Runs after the messages are stored, so the fields are checked with the server's answers
        // in place. The result is not needed here, as the submission has already ended.
        validateFields();
    });
}
