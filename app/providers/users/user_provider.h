#pragma once
// The application-wide holder of the shop's user accounts: the list of all users that user
// filters of other screens read, and the administration calls the user screens make. Created
// once by the application root; owns its UserService. Keeps no loading flag or error text: the
// screens keep their own busy flags and report failures themselves.
#include "core/change_notifier.h"
#include "models/shared/pagination.h"
#include "models/users/user.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class UserService;

class UserProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserProvider)

public:
    explicit UserProvider(QObject *parent = nullptr);
    ~UserProvider() override;

    // Every user, as the last successful loadUsers() read them; empty until then.
    const QList<User> &users() const { return m_users; }

    // The last loadUsers() failure ("Failed to load users: " and its text); empty after a success.
    const QString &errorText() const { return m_error; }

    // Each operation notifies when it starts and again when it ends, however it ends.
    // Replaces users() with the server's list; a failure keeps the list and is not passed on
    // (errorText() tells of it).
    QCoro::Task<void> loadUsers();
    // The page of users; the holder keeps nothing of it. Failures reach the caller as thrown.
    QCoro::Task<PaginationResponse<User>> getUsers(
        int page, int perPage, std::optional<QString> role = std::nullopt, std::optional<bool> isActive = std::nullopt);
    QCoro::Task<User> createUser(
        QString username, QString password, QString role, std::optional<qint64> defaultPosTerminalId = std::nullopt);
    QCoro::Task<User> updateUser(
        qint64 id, QString username, QString role, std::optional<qint64> defaultPosTerminalId = std::nullopt);
    QCoro::Task<User> toggleUserStatus(qint64 id, bool isActive);
    QCoro::Task<void> changePassword(qint64 id, std::optional<QString> currentPassword, QString newPassword);
    // A refusal for related records is thrown on as an AppError with the refusal's text (which
    // names the related records); any other failure as it came.
    QCoro::Task<void> deleteUser(qint64 id);

private:
    // Shared so a request under way keeps its client when the holder goes first.
    std::shared_ptr<UserService> m_service;
    QList<User> m_users;
    QString m_error;
};
