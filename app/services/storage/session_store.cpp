/*
 * Keeps the login token and the user as two entries of SecureStore, the user as compact JSON text.
 * The methods differ in what a failing store means to the caller: the plain reads, writes and
 * clears let the exception through, readTokenForRequest() retries and then answers unreadable,
 * tokenOrNone() answers none, and forgetExpiredSession() prints the failure. The class holds no
 * state of its own, so each call goes to the store.
 */
#include "services/storage/session_store.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/failure_text.h"
#include "services/storage/secure_store.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QTimer>
#include <chrono>
#include <exception>

using namespace std::chrono_literals;

namespace {

const core::Logger kLog { QStringLiteral("BaseApiService") };
const QString kTokenKey = QStringLiteral("auth_token");
const QString kUserKey = QStringLiteral("user_data");
constexpr int kTokenReads = 3;
constexpr auto kTokenRetryPause = 50ms;

} // namespace

void SessionStore::storeToken(const QString &token)
{
    SecureStore::write(kTokenKey, token);
}

std::optional<QString> SessionStore::getStoredToken()
{
    return SecureStore::read(kTokenKey);
}

void SessionStore::storeUserData(const QJsonObject &user)
{
    SecureStore::write(kUserKey, QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
}

std::optional<QJsonObject> SessionStore::getStoredUserData()
{
    const std::optional<QString> text = SecureStore::read(kUserKey);
    if (!text)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Only an absent entry gives none; empty text, broken JSON and a JSON array all end up here.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw core::JsonError(QStringLiteral("The stored user is not a JSON object"));
    return document.object();
}

void SessionStore::clearStoredData()
{
    SecureStore::remove(kTokenKey);
    SecureStore::remove(kUserKey);
}

bool SessionStore::isLoggedIn()
{
    const std::optional<QString> token = SecureStore::read(kTokenKey);
    return token && !token->isEmpty();
}

QCoro::Task<SessionStore::TokenRead> SessionStore::readTokenForRequest()
{
    for (int attempt = 1; attempt <= kTokenReads; ++attempt) {
        // Carries the error text out of the handlers, because co_await is not allowed inside a
        // catch block and the pause has to come after it.
        QString failure;
        try {
            // An absent token is a successful read and ends the loop at once; only an exception
            // leads to another attempt.
            co_return TokenRead { true, SecureStore::read(kTokenKey) };
        } catch (const std::exception &e) {
            failure = describeFailure(e);
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
        // With three reads, attempts 1 and 2 pause 50 ms and attempt 3 reports, so the pauses add
        // up to about 100 ms.
        if (attempt < kTokenReads) {
            kLog.warning(QStringLiteral("Retrying token read (") + QString::number(attempt) + QLatin1Char('/')
                + QString::number(kTokenReads) + QStringLiteral("): ") + failure);
            QTimer pause; // precise: a coarse timer may end the pause early
            pause.setSingleShot(true);
            pause.setTimerType(Qt::PreciseTimer);
            pause.start(kTokenRetryPause);
            co_await pause;
        } else {
            kLog.warning(QStringLiteral("Failed to read token after ") + QString::number(kTokenReads)
                + QStringLiteral(" attempts: ") + failure);
            kLog.failure(QStringLiteral("Critical error reading token: ") + failure);
        }
    }
    co_return TokenRead {};
}

std::optional<QString> SessionStore::tokenOrNone()
{
    try {
        return SecureStore::read(kTokenKey);
    } catch (...) {
        return std::nullopt; // an unreadable store counts as logged out
    }
}

void SessionStore::forgetExpiredSession()
{
    try {
        // The token goes first: if the second removal throws, the login is gone already and the
        // leftover is the user entry.
        SecureStore::remove(kTokenKey);
        SecureStore::remove(kUserKey);
        kLog.success(QStringLiteral("Token deleted successfully"));
    } catch (const std::exception &e) {
        kLog.warning(QStringLiteral("Error deleting token (non-critical): ") + describeFailure(e));
    } catch (...) {
        kLog.warning(QStringLiteral("Error deleting token (non-critical): unknown failure"));
    }
}
