#pragma once
// The page that creates a user (name, password, role, default POS terminal) or edits one (name,
// role, terminal). It checks its fields on submission, saves through its UserFormState and shows the
// server's field messages under their fields. Pops with true after a save, with nothing when
// cancelled. Owned by the navigator.
#include "models/terminals/pos_terminal.h"
#include "models/users/user.h"
#include "providers/users/user_form_state.h"
#include "screens/users/user_form_parts.h"
#include "widgets/server_field_errors.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class AuthProvider;
class FormField;
class PageScaffold;
class QLabel;
class QProgressBar;

namespace core {
class AppScope;
}

class UserFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserFormScreen)

public:
    // Without a user the page creates one.
    UserFormScreen(core::AppScope &scope, std::optional<User> user, QWidget *parent = nullptr);
    ~UserFormScreen() override;

    bool isEditMode() const { return m_state->isEditMode(); }
    const std::optional<User> &user() const { return m_state->user(); }

    // ---- State
    const QString &selectedRole() const { return m_state->selectedRole(); }
    std::optional<qint64> selectedTerminal() const { return m_state->selectedTerminal(); }
    const QList<POSTerminal> &terminals() const { return m_state->terminals(); }
    bool isSubmitting() const { return m_submitting; }
    bool isLoadingTerminals() const { return m_state->isLoadingTerminals(); }
    const ServerFieldErrors &fieldErrors() const { return m_fieldErrors; }

private:
    // ---- Operations the widgets run
    QCoro::Task<void> _loadTerminals();
    QCoro::Task<void> _submitForm();
    void _setFieldErrors(QMap<QString, QStringList> errors);
    void _clearFieldErrors();

    void buildLayout();
    // Runs every field's check (each shows its message); true when all pass.
    bool validateFields();
    void setSubmitting(bool submitting);
    void fillTerminalChoices();

    core::AppScope &m_scope;
    UserFormState *m_state = nullptr;

    bool m_submitting = false;
    ServerFieldErrors m_fieldErrors;

    PageScaffold *m_scaffold = nullptr;
    QProgressBar *m_titleProgress = nullptr;
    FormField *m_username = nullptr;
    FormField *m_password = nullptr;
    FormField *m_confirm = nullptr;
    FormField *m_role = nullptr;
    FormField *m_terminal = nullptr;
    userform::FormButtons m_buttons;
};
