#pragma once
// The page that sets a new password for one user. Everybody proves the current password except
// an administrator changing another user's. It checks the fields on submission, sends the change
// through its ChangePasswordState and shows the server's field messages under their fields. Pops with true
// after a change, with nothing when cancelled; the session stays as it was. Owned by the navigator.
#include "models/users/user.h"
#include "screens/users/user_form_parts.h"
#include "widgets/server_field_errors.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class AuthProvider;
class ChangePasswordState;
class FormField;
class PageScaffold;
class QLabel;
class QProgressBar;

namespace core {
class AppScope;
}

class ChangePasswordScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangePasswordScreen)

public:
    ChangePasswordScreen(core::AppScope &scope, User user, QWidget *parent = nullptr);
    ~ChangePasswordScreen() override;

    const User &user() const;

    // ---- State
    bool isSubmitting() const { return m_submitting; }
    const ServerFieldErrors &fieldErrors() const { return m_fieldErrors; }

private:
    QCoro::Task<void> _submitForm();
    void _setFieldErrors(QMap<QString, QStringList> errors);
    void _clearFieldErrors();
    std::optional<QString> _getFieldError(const QString &field) const { return m_fieldErrors.first(field); }

    void buildLayout();
    QWidget *buildUserPanel(QWidget *parent);
    // Shows or hides the parts that depend on who is signed in.
    void applySignedInUser();
    bool validateFields();
    void setSubmitting(bool submitting);

    AuthProvider &m_auth;
    ChangePasswordState *m_state = nullptr;
    bool m_submitting = false;
    ServerFieldErrors m_fieldErrors;

    PageScaffold *m_scaffold = nullptr;
    QProgressBar *m_titleProgress = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_userPanel = nullptr;
    FormField *m_current = nullptr;
    FormField *m_new = nullptr;
    FormField *m_confirm = nullptr;
    QWidget *m_adminNote = nullptr;
    userform::FormButtons m_buttons;
};
