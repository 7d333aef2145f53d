#pragma once
// The REST client of the shop's user accounts ("/users"): one operation per endpoint, each
// logging its start and success and mapping its failures. Holds no state; UserProvider owns one.
#include "models/shared/pagination.h"
#include "models/users/user.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class UserService final : public BaseApiService
{
public:
    UserService();

    // GET "/users" with "page", "per_page", then "role" and "is_active" only when given. A page
    // without its "data" list is empty; one without "pagination" is a failure.
    QCoro::Task<PaginationResponse<User>> getUsers(
        int page, int perPage, std::optional<QString> role = std::nullopt, std::optional<bool> isActive = std::nullopt);
    // GET "/users/all": every user, in the server's order.
    QCoro::Task<QList<User>> getAllUsers();
    // POST "/users"; "default_pos_terminal_id" only when a terminal is given.
    QCoro::Task<User> createUser(
        QString username, QString password, QString role, std::optional<qint64> defaultPosTerminalId = std::nullopt);
    // PUT "/users/<id>" with the name, role and (when given) the terminal; never a password.
    QCoro::Task<User> updateUser(
        qint64 id, QString username, QString role, std::optional<qint64> defaultPosTerminalId = std::nullopt);
    // PUT "/users/<id>/status" with {"is_active": isActive}.
    QCoro::Task<User> toggleUserStatus(qint64 id, bool isActive);
    // PUT "/users/<id>/password" with "new_password" and, when given, "current_password".
    QCoro::Task<void> changePassword(qint64 id, std::optional<QString> currentPassword, QString newPassword);
    // DELETE "/users/<id>"; a refusal for related records arrives as SmartDeleteException.
    QCoro::Task<void> deleteUser(qint64 id);
};
