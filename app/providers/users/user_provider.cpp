/*
 * Frames each user request, run as a coroutine, with two change notices: one sent in the call
 * itself before the service is asked, and one sent by a guard object when the coroutine's body is
 * left. Only loadUsers() stores anything, the list or an error text; the other operations give
 * their result or exception to the caller. Each coroutine holds its own reference to the service,
 * so a request can finish after the holder is destroyed.
 */
#include "providers/users/user_provider.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"
#include "services/users/user_service.h"

#include <QPointer>
#include <exception>

namespace {

// Notifies once more when the operation ends (normally or by a throw), if the holder still lives.
class EndNotice final
{
public:
    explicit EndNotice(core::ChangeNotifier *holder)
        : m_holder(holder)
    {
    }
    ~EndNotice()
    {
        // The QPointer turns null if the holder is destroyed while the request waits; without this
        // test a late end would call into a dead object.
        if (m_holder)
            m_holder->notifyListeners();
    }
    // A copy would send a second end notice for the same operation.
    EndNotice(const EndNotice &) = delete;
    EndNotice &operator=(const EndNotice &) = delete;

private:
    QPointer<core::ChangeNotifier> m_holder;
};

} // namespace

UserProvider::UserProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_service(std::make_shared<UserService>())
{
}

UserProvider::~UserProvider() = default;

QCoro::Task<void> UserProvider::loadUsers()
{
    const std::shared_ptr<UserService> service = m_service;
    const QPointer<UserProvider> alive(this);
    notifyListeners();
    // Declared outside the try block, so it is destroyed after m_users or m_error is set and the
    // second notice finds the new state.
    EndNotice notice(this);
    try {
        QList<User> users = co_await service->getAllUsers();
        if (alive) {
            m_users = std::move(users);
            // Cleared only here: during a repeated load listeners still read the previous failure.
            m_error.clear();
        }
    } catch (...) {
        // The service has already written the failure's console line; the old list stays.
        if (alive)
            m_error = QStringLiteral("Failed to load users: ") + describeCurrentFailure();
    }
}

QCoro::Task<PaginationResponse<User>> UserProvider::getUsers(
    int page, int perPage, std::optional<QString> role, std::optional<bool> isActive)
{
    const std::shared_ptr<UserService> service = m_service;
    notifyListeners();
    EndNotice notice(this);
    // The notice is destroyed before the awaiting caller resumes, so listeners hear of the end
    // before the caller holds the page.
    co_return co_await service->getUsers(page, perPage, std::move(role), isActive);
}

QCoro::Task<User> UserProvider::createUser(
    QString username, QString password, QString role, std::optional<qint64> defaultPosTerminalId)
{
    const std::shared_ptr<UserService> service = m_service;
    notifyListeners();
    EndNotice notice(this);
    co_return co_await service->createUser(
        std::move(username), std::move(password), std::move(role), defaultPosTerminalId);
}

QCoro::Task<User> UserProvider::updateUser(
    qint64 id, QString username, QString role, std::optional<qint64> defaultPosTerminalId)
{
    const std::shared_ptr<UserService> service = m_service;
    notifyListeners();
    EndNotice notice(this);
    co_return co_await service->updateUser(id, std::move(username), std::move(role), defaultPosTerminalId);
}

QCoro::Task<User> UserProvider::toggleUserStatus(qint64 id, bool isActive)
{
    const std::shared_ptr<UserService> service = m_service;
    notifyListeners();
    EndNotice notice(this);
    co_return co_await service->toggleUserStatus(id, isActive);
}

QCoro::Task<void> UserProvider::changePassword(qint64 id, std::optional<QString> currentPassword, QString newPassword)
{
    const std::shared_ptr<UserService> service = m_service;
    notifyListeners();
    EndNotice notice(this);
    co_await service->changePassword(id, std::move(currentPassword), std::move(newPassword));
}

QCoro::Task<void> UserProvider::deleteUser(qint64 id)
{
    const std::shared_ptr<UserService> service = m_service;
    notifyListeners();
    EndNotice notice(this);
    // Exceptions of other types pass this handler by. Either way, unwinding destroys the notice,
    // which sends the end notice.
    try {
        co_await service->deleteUser(id);
    } catch (const SmartDeleteException &refusal) {
        // The screens show one text; the refusal's text already lists the related records.
        throw AppError(refusal.message());
    }
}
