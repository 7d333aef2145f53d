#include "screens/users/user_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/terminals/pos_terminal_provider.h"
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
const QStringList kRoles { QStringLiteral("admin"), QStringLiteral("manager"), QStringLiteral("cashier") };

std::optional<QString> checkUsername(const QString &value)
{
    const QString name = value.trimmed();
    if (name.isEmpty())
        return QStringLiteral("กรุณากรอกชื่อผู้ใช้");
    if (name.size() < 3)
        return QStringLiteral("ชื่อผู้ใช้ต้องมีอย่างน้อย 3 ตัวอักษร");
    return std::nullopt;
}

std::optional<QString> checkPassword(const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("กรุณากรอกรหัสผ่าน");
    if (value.size() < 6)
        return QStringLiteral("รหัสผ่านต้องมีอย่างน้อย 6 ตัวอักษร");
    return std::nullopt;
}

} // namespace

UserFormScreen::UserFormScreen(core::AppScope &scope, std::optional<User> user, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_userProvider(scope.get<UserProvider>())
    , m_user(std::move(user))
    , m_selectedRole(m_user ? m_user->role() : QStringLiteral("cashier"))
{
    setObjectName(QStringLiteral("UserFormScreen"));
    buildLayout();
    core::runDetached(_loadTerminals(), kOwner);
}

UserFormScreen::~UserFormScreen() = default;

void UserFormScreen::buildLayout()
{
    m_scaffold = PageScaffold::fill(this, isEditMode() ? QStringLiteral("แก้ไขผู้ใช้") : QStringLiteral("เพิ่มผู้ใช้ใหม่"));
    m_scaffold->setObjectName(QStringLiteral("userFormScaffold"));
    m_titleProgress = userform::addTitleProgress(m_scaffold);

    QWidget *content = userform::scrollingColumn(m_scaffold);
    auto *column = static_cast<QVBoxLayout *>(content->layout());

    if (isEditMode()) {
        column->addWidget(userform::heading(QStringLiteral("edit"), QStringLiteral("แก้ไขข้อมูลผู้ใช้"),
            QStringLiteral("แก้ไขข้อมูลสำหรับ: ") + m_user->username(), content));
    } else {
        column->addWidget(
            userform::heading(QStringLiteral("person_add"), QStringLiteral("เพิ่มผู้ใช้ใหม่"), QString(), content));
    }

    m_username = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อผู้ใช้ *"), content);
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_username->setIcon(QStringLiteral("person"));
    m_username->setNote(QStringLiteral("อย่างน้อย 3 ตัวอักษร"));
    m_username->setRule(checkUsername);
    m_username->bindServerErrors(&m_fieldErrors, QStringLiteral("username"));
    if (isEditMode())
        m_username->setText(m_user->username());
    column->addWidget(m_username);

    if (!isEditMode()) {
        m_password = new FormField(FormField::Kind::Password, QStringLiteral("รหัสผ่าน *"), content);
        m_password->setObjectName(QStringLiteral("passwordField"));
        m_password->setIcon(QStringLiteral("lock"));
        m_password->setNote(QStringLiteral("อย่างน้อย 6 ตัวอักษร"));
        m_password->setRule(checkPassword);
        m_password->bindServerErrors(&m_fieldErrors, QStringLiteral("password"));
        column->addWidget(m_password);

        m_confirm = new FormField(FormField::Kind::Password, QStringLiteral("ยืนยันรหัสผ่าน *"), content);
        m_confirm->setObjectName(QStringLiteral("confirmField"));
        m_confirm->setIcon(QStringLiteral("lock_outline"));
        const QPointer<FormField> password = m_password;
        m_confirm->setRule([password](const QString &value) -> std::optional<QString> {
            if (value.isEmpty())
                return QStringLiteral("กรุณายืนยันรหัสผ่าน");
            if (password && value != password->value())
                return QStringLiteral("รหัสผ่านไม่ตรงกัน");
            return std::nullopt;
        });
        column->addWidget(m_confirm);
    }

    m_role = new FormField(FormField::Kind::Choice, QStringLiteral("บทบาท *"), content);
    m_role->setObjectName(QStringLiteral("roleField"));
    m_role->setIcon(QStringLiteral("admin_panel_settings"));
    QComboBox *roles = m_role->comboBox();
    for (const QString &role : kRoles)
        roles->addItem(userdisplay::roleLabel(role), role);
    const qsizetype known = kRoles.indexOf(m_selectedRole);
    if (known >= 0) {
        roles->setCurrentIndex(int(known));
    } else {
        // A role the program does not offer stays as the server holds it until one is chosen.
        roles->setPlaceholderText(userdisplay::roleLabel(m_selectedRole));
        roles->setCurrentIndex(-1);
    }
    m_role->setRule([this](const QString &) -> std::optional<QString> {
        if (m_selectedRole.isEmpty())
            return QStringLiteral("กรุณาเลือกบทบาท");
        return std::nullopt;
    });
    m_role->bindServerErrors(&m_fieldErrors, QStringLiteral("role"));
    connect(roles, &QComboBox::activated, this,
        [this, roles](int index) { m_selectedRole = roles->itemData(index).toString(); });
    column->addWidget(m_role);

    m_terminal = new FormField(FormField::Kind::Choice, QStringLiteral("เครื่อง POS"), content);
    m_terminal->setObjectName(QStringLiteral("terminalField"));
    m_terminal->setIcon(QStringLiteral("point_of_sale"));
    m_terminal->setNote(QStringLiteral("เลือกเครื่อง POS เริ่มต้น (ไม่บังคับ)"));
    connect(m_terminal->comboBox(), &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_terminal->comboBox()->itemData(index);
        m_selectedTerminal = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    fillTerminalChoices();
    column->addWidget(m_terminal);

    m_buttons = userform::addFormButtons(column, content, QStringLiteral("userForm"), submitText());
    connect(m_buttons.submit, &QPushButton::clicked, this, [this] { core::runDetached(_submitForm(), kOwner); });
    column->addStretch(1);
}

void UserFormScreen::fillTerminalChoices()
{
    QComboBox *box = m_terminal->comboBox();
    box->clear();
    box->addItem(QStringLiteral("-- ไม่กำหนด --"), QVariant());
    for (const POSTerminal &terminal : std::as_const(m_terminals)) {
        if (terminal.id())
            box->addItem(terminal.name(), QVariant(*terminal.id()));
    }
    const int index = m_selectedTerminal ? box->findData(QVariant(*m_selectedTerminal)) : 0;
    box->setCurrentIndex(std::max(0, index));
}

QCoro::Task<void> UserFormScreen::_loadTerminals()
{
    const QPointer<UserFormScreen> alive(this);
    m_loadingTerminals = true;
    m_terminal->setBusy(true);
    try {
        QList<POSTerminal> terminals = co_await POSTerminalProvider::activeTerminals();
        if (!alive)
            co_return;
        m_terminals = std::move(terminals);
        m_loadingTerminals = false;
        if (isEditMode() && m_user->defaultPosTerminalId())
            m_selectedTerminal = POSTerminalProvider::listedTerminal(m_terminals, m_user->defaultPosTerminalId());
    } catch (...) {
        if (!alive)
            co_return;
        m_loadingTerminals = false;
        core::showSnack(this,
            QStringLiteral("ไม่สามารถโหลดรายการ Terminal: ") + userdisplay::failureText(std::current_exception()),
            Kind::Warning);
    }
    m_terminal->setBusy(false);
    fillTerminalChoices();
}

bool UserFormScreen::validateFields()
{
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

QString UserFormScreen::submitText() const
{
    return isEditMode() ? QStringLiteral("บันทึก") : QStringLiteral("สร้าง");
}

void UserFormScreen::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    userform::showSubmitting(m_buttons, m_titleProgress, submitting, submitText());
}

QCoro::Task<void> UserFormScreen::_submitForm()
{
    if (m_submitting || !validateFields())
        co_return;
    _clearFieldErrors();
    setSubmitting(true);

    const QPointer<UserFormScreen> alive(this);
    const QString username = m_username->value().trimmed();
    const bool editing = isEditMode();
    std::exception_ptr failure;
    try {
        if (editing)
            co_await m_userProvider.updateUser(m_user->id(), username, m_selectedRole, m_selectedTerminal);
        else
            co_await m_userProvider.createUser(username, m_password->value(), m_selectedRole, m_selectedTerminal);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    setSubmitting(false);
    userform::reportSubmission(this, failure,
        editing ? QStringLiteral("แก้ไขผู้ใช้เรียบร้อยแล้ว") : QStringLiteral("สร้างผู้ใช้เรียบร้อยแล้ว"),
        [this](QMap<QString, QStringList> errors) {
            _setFieldErrors(std::move(errors));
            validateFields();
        });
}
