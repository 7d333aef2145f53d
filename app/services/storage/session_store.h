#pragma once
// The session as the encrypted store keeps it ("auth_token", "user_data"), with the reads and
// deletions the request and failure hooks of BaseApiService make. Store failures (StoreError)
// reach the caller unless said otherwise; the console lines name BaseApiService, whose hooks they
// belong to.
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

class SessionStore final
{
public:
    SessionStore() = delete;

    static void storeToken(const QString &token);
    static std::optional<QString> getStoredToken();
    static void storeUserData(const QJsonObject &user);
    // A stored user that is not a JSON object is a core::JsonError.
    static std::optional<QJsonObject> getStoredUserData();
    static void clearStoredData();
    static bool isLoggedIn(); // a stored token that is not empty

    // The request hook's read: up to three reads 50 ms apart, each retry and the final failure
    // written to the console. Completes with the token (none when the store holds none), or
    // with no value at all when every read failed.
    struct TokenRead
    {
        bool readable = false;
        std::optional<QString> token;
    };
    static QCoro::Task<TokenRead> readTokenForRequest();
    // One read; a failing store counts as holding no token.
    static std::optional<QString> tokenOrNone();
    // Deletes the token and the user after the server refused the token; failures of the
    // deletes are written to the console and go no further.
    static void forgetExpiredSession();
};
