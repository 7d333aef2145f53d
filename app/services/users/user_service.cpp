/*
 * Turns each user-account operation into one HTTP request and reads the answer back into User
 * records, a page of them, or nothing. Each method follows the same path: log the start, build the
 * query or body, await the call, check the answer with AnswerShape, read the record, log the
 * success. A failure anywhere on that path, malformed JSON included, lands in the method's catch
 * block, which runs rethrowIfOwnerGone and then handleError. The methods keep nothing between
 * calls, so they need no particular order.
 */
#include "services/users/user_service.h"

#include "core/json_reader.h"
#include "services/api/answer_shape.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QString userIdText(qint64 id)
{
    return QString::number(id);
}

// Serves the log line of toggleUserStatus only; the request body there carries a real JSON
// boolean, not this text.
QString userFlagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// The answer's "data" object as a user record.
User userOf(const ApiResponse &answer)
{
    // A missing "data" key yields an undefined value, which fails the object test below just as a
    // null or a list does. createUser, updateUser and toggleUserStatus call this inside their try
    // blocks, so the throw still reaches handleError.
    const QJsonValue data = AnswerShape::accepted(answer, QStringLiteral("/users")).value(QStringLiteral("data"));
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("User: \"data\" is not an object"));
    return User::fromJson(data.toObject());
}

// Reads all or nothing: one element that is not an object throws, and the records already read are
// dropped. The server's order is kept, and an empty array gives an empty list.
QList<User> usersOf(const QJsonArray &items)
{
    QList<User> users;
    users.reserve(items.size());
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            throw core::JsonError(QStringLiteral("Users: an element is not an object"));
        users.append(User::fromJson(item.toObject()));
    }
    return users;
}

} // namespace

UserService::UserService()
    : BaseApiService(QStringLiteral("UserService"))
{
}

// The parameters are taken by value because a coroutine keeps its own copies across co_await;
// references could dangle once the caller has moved on.
QCoro::Task<PaginationResponse<User>> UserService::getUsers(
    int page, int perPage, std::optional<QString> role, std::optional<bool> isActive)
{
    // Declared outside the try block so that the catch block can still name the operation.
    const QString operation = QStringLiteral("ดึงรายการผู้ใช้");
    try {
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), perPage } };
        // Only the presence of a role is tested, so a role given as an empty string is still sent.
        if (role)
            query.append({ QStringLiteral("role"), *role });
        if (isActive)
            query.append({ QStringLiteral("is_active"), QVariant(*isActive) });
        logOperation(QStringLiteral("กำลังดึงรายการผู้ใช้"),
            QVariant(QStringLiteral("page: ") + QString::number(page) + QStringLiteral(", per_page: ")
                + QString::number(perPage)));
        const ApiResponse answer = co_await get(QStringLiteral("/users"), query);

        const QJsonValue data = AnswerShape::accepted(answer, QStringLiteral("/users")).value(QStringLiteral("data"));
        if (!data.isObject())
            throw core::JsonError(QStringLiteral("Users page: \"data\" is not an object"));
        const QJsonObject pageObject = data.toObject();
        // Taken without a check at this point: toObject() on a missing or wrong value gives an
        // empty object, so the log line below shows "total: null" instead of failing. With a total
        // of 57 it shows "total: 57".
        const QJsonValue pagination = pageObject.value(QStringLiteral("pagination"));
        const QJsonValue total = pagination.toObject().value(QStringLiteral("total"));
        logSuccess(QStringLiteral("ดึงรายการผู้ใช้สำเร็จ"),
            QVariant(QStringLiteral("total: ")
                + (total.isDouble() ? QString::number(total.toInteger()) : QStringLiteral("null"))));

        const QJsonValue list = pageObject.value(QStringLiteral("data"));
        QList<User> users;
        // An absent or null list counts as an empty page, while any other value that is not an
        // array is a failure. So {"pagination": {...}} alone gives no users, but {"data": 5,
        // "pagination": {...}} throws.
        if (!list.isUndefined() && !list.isNull()) {
            if (!list.isArray())
                throw core::JsonError(QStringLiteral("Users page: \"data\" is not a list"));
            users = usersOf(list.toArray());
        }
        // Unlike the list, the pagination has no fallback. It is tested after the list, so when
        // both are wrong the list is the one reported.
        if (!pagination.isObject())
            throw core::JsonError(QStringLiteral("Users page: \"pagination\" is missing"));
        co_return PaginationResponse<User>(users, Pagination::fromJson(pagination.toObject()));
    } catch (...) {
        // Must come before handleError: whatever it rethrows leaves the method unmapped. The bare
        // throw further down passes on the original exception should handleError return.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

QCoro::Task<QList<User>> UserService::getAllUsers()
{
    const QString operation = QStringLiteral("ดึงรายการ Users ทั้งหมด");
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ Users ทั้งหมด"));
        const ApiResponse answer = co_await get(QStringLiteral("/users/all"));
        const QJsonValue data
            = AnswerShape::accepted(answer, QStringLiteral("/users/all")).value(QStringLiteral("data"));
        // Stricter than getUsers: here "data" is itself the list, so a missing or null one is a
        // failure and not an empty result.
        if (!data.isArray())
            throw core::JsonError(QStringLiteral("Users: \"data\" is not a list"));
        const QList<User> users = usersOf(data.toArray());
        logSuccess(QStringLiteral("ดึงรายการ Users ทั้งหมดสำเร็จ"),
            QVariant(QStringLiteral("จำนวน: ") + QString::number(users.size())));
        co_return users;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

QCoro::Task<User> UserService::createUser(
    QString username, QString password, QString role, std::optional<qint64> defaultPosTerminalId)
{
    const QString operation = QStringLiteral("สร้างผู้ใช้");
    try {
        // Names the username and role only; keep the password out of this text.
        logOperation(QStringLiteral("กำลังสร้างผู้ใช้ใหม่"), QVariant(username + QStringLiteral(", role: ") + role));
        QJsonObject body {
            { QStringLiteral("username"), username },
            { QStringLiteral("password"), password },
            { QStringLiteral("role"), role },
        };
        // Without a terminal the key is left out altogether, not sent as null.
        if (defaultPosTerminalId)
            body.insert(QStringLiteral("default_pos_terminal_id"), *defaultPosTerminalId);
        const ApiResponse answer = co_await post(QStringLiteral("/users"), body);
        const User created = userOf(answer);
        // Logs the name from the server's record, not the argument, so the line shows what was
        // stored.
        logSuccess(QStringLiteral("สร้างผู้ใช้สำเร็จ"), QVariant(created.username()));
        co_return created;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

QCoro::Task<User> UserService::updateUser(
    qint64 id, QString username, QString role, std::optional<qint64> defaultPosTerminalId)
{
    const QString operation = QStringLiteral("แก้ไขผู้ใช้ ID ") + userIdText(id);
    try {
        logOperation(QStringLiteral("กำลังแก้ไขผู้ใช้"), QVariant(QStringLiteral("ID: ") + userIdText(id)));
        QJsonObject body {
            { QStringLiteral("username"), username },
            { QStringLiteral("role"), role },
        };
        // As the key is left out when no terminal is given, this method has no way to send an
        // explicit null for it.
        if (defaultPosTerminalId)
            body.insert(QStringLiteral("default_pos_terminal_id"), *defaultPosTerminalId);
        const ApiResponse answer = co_await put(QStringLiteral("/users/") + segment(userIdText(id)), body);
        const User changed = userOf(answer);
        logSuccess(QStringLiteral("แก้ไขผู้ใช้สำเร็จ"), QVariant(changed.username()));
        co_return changed;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

QCoro::Task<User> UserService::toggleUserStatus(qint64 id, bool isActive)
{
    const QString operation = QStringLiteral("เปลี่ยนสถานะผู้ใช้ ID ") + userIdText(id);
    try {
        // For user 7 being switched off this logs "ID: 7 -> false".
        logOperation(QStringLiteral("กำลังเปลี่ยนสถานะผู้ใช้"),
            QVariant(QStringLiteral("ID: ") + userIdText(id) + QStringLiteral(" -> ") + userFlagText(isActive)));
        const QString path = QStringLiteral("/users/") + segment(userIdText(id)) + QStringLiteral("/status");
        const QJsonObject body { { QStringLiteral("is_active"), isActive } };
        const ApiResponse answer = co_await put(path, body);
        const User changed = userOf(answer);
        logSuccess(QStringLiteral("เปลี่ยนสถานะผู้ใช้สำเร็จ"));
        co_return changed;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

QCoro::Task<void> UserService::changePassword(qint64 id, std::optional<QString> currentPassword, QString newPassword)
{
    const QString operation = QStringLiteral("เปลี่ยนรหัสผ่าน ID ") + userIdText(id);
    try {
        // The passwords travel only in the body: no console line names them.
        logOperation(QStringLiteral("กำลังเปลี่ยนรหัสผ่านผู้ใช้"), QVariant(QStringLiteral("ID: ") + userIdText(id)));
        QJsonObject body { { QStringLiteral("new_password"), newPassword } };
        // Tests presence, not content: an empty current password that was given is still sent.
        if (currentPassword)
            body.insert(QStringLiteral("current_password"), *currentPassword);
        const QString path = QStringLiteral("/users/") + segment(userIdText(id)) + QStringLiteral("/password");
        const ApiResponse answer = co_await put(path, body);
        // The returned body is dropped because there is no record to read; the call is kept for
        // its check of the answer.
        AnswerShape::accepted(answer, QStringLiteral("password change"));
        logSuccess(QStringLiteral("เปลี่ยนรหัสผ่านสำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), operation);
        throw;
    }
}

QCoro::Task<void> UserService::deleteUser(qint64 id)
{
    const QString operation = QStringLiteral("ลบผู้ใช้ ID ") + userIdText(id);
    try {
        logOperation(QStringLiteral("กำลังลบผู้ใช้"), QVariant(QStringLiteral("ID: ") + userIdText(id)));
        const QString path = QStringLiteral("/users/") + segment(userIdText(id));
        // The delete task is handed over without being awaited here, so handleSmartDelete can
        // observe its failure; awaiting del first would throw before the wrapper came into play.
        const ApiResponse answer = co_await handleSmartDelete(del(path));
        AnswerShape::accepted(answer, QStringLiteral("user delete"));
        logSuccess(QStringLiteral("ลบผู้ใช้สำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        // A SmartDeleteException passes through handleError unchanged.
        handleError(std::current_exception(), operation);
        throw;
    }
}
