#pragma once
// What the user form decides and sends: whether it creates a user or edits one, the role and
// default POS terminal chosen, the active terminals offered (read when the form opens), the
// fields' checks, and the create or update itself. Owned by the user form page; lives as long as
// it.
#include "core/change_notifier.h"
#include "models/terminals/pos_terminal.h"
#include "models/users/user.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

class UserProvider;

class UserFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserFormState)

public:
    // The roles the form offers, in their order.
    static const QStringList &offeredRoles();

    // Without a user the form creates one (as a cashier unless another role is chosen).
    UserFormState(UserProvider &users, std::optional<User> user, QObject *parent = nullptr);

    bool isEditMode() const { return m_user.has_value(); }
    const std::optional<User> &user() const { return m_user; }
    const QString &selectedRole() const { return m_selectedRole; }
    void setSelectedRole(const QString &role) { m_selectedRole = role; }
    std::optional<qint64> selectedTerminal() const { return m_selectedTerminal; }
    void setSelectedTerminal(std::optional<qint64> terminalId) { m_selectedTerminal = terminalId; }
    const QList<POSTerminal> &terminals() const { return m_terminals; }
    bool isLoadingTerminals() const { return m_loadingTerminals; }

    // What reading the terminals came to: not taken (the form went meanwhile), or taken with the
    // text a failure reads.
    struct TerminalsRead
    {
        bool taken = false;
        std::optional<QString> failure;
    };
    // Reads the active terminals; an edited user's terminal is chosen when it is among them.
    QCoro::Task<TerminalsRead> loadTerminals();

    // ---- The fields' checks
    static std::optional<QString> usernameError(const QString &value);
    static std::optional<QString> passwordError(const QString &value);
    static std::optional<QString> confirmError(const QString &value, const QString &password);
    std::optional<QString> roleError() const;

    // The submit button's text and what a save done tells.
    QString submitText() const;
    QString doneText() const;

    // What a save sent came to: its failure, null when saved.
    struct Sent
    {
        std::exception_ptr failure;
    };
    // Updates the edited user, or creates one with `password` (the name as given).
    QCoro::Task<Sent> submit(QString username, QString password);

private:
    UserProvider &m_users;
    std::optional<User> m_user;
    QString m_selectedRole;
    std::optional<qint64> m_selectedTerminal;
    QList<POSTerminal> m_terminals;
    bool m_loadingTerminals = false;
};
