#pragma once
// Test-side HTTP client of the stand-ins: plain requests over real sockets, and requests signed in
// to a shop server with the bearer token of a demo login.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

namespace standin {
class StandinServer;
}

class StandinClient final
{
public:
    struct Result
    {
        int status = 0; // 0 when no answer came
        QJsonObject body;
        QList<QPair<QByteArray, QByteArray>> headers; // as the answer carried them
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // A multipart/form-data body with one file part, and its content type.
    struct Multipart
    {
        QByteArray contentType;
        QByteArray body;
    };
    static Multipart filePart(const QByteArray &field, const QByteArray &fileName, const QByteArray &bytes);

    // A request to baseUrl + pathAndQuery with a JSON content type; waits up to 20 s.
    Result call(const QUrl &baseUrl, const QByteArray &verb, const QString &pathAndQuery, const QByteArray &body = {},
        const Headers &headers = {});
    // Logs in to the shop server; the token, or empty when the login was refused.
    QString login(const standin::StandinServer &server, const QString &username = QStringLiteral("admin"),
        const QString &password = QStringLiteral("admin1234"));
    // call() with an admin's bearer token, logging in on the first call to each server. A header
    // "Authorization" given by the caller replaces the token.
    Result signedCall(const standin::StandinServer &server, const QByteArray &verb, const QString &pathAndQuery,
        const QByteArray &body = {}, const Headers &headers = {});

    static QByteArray bearer(const QString &token) { return "Bearer " + token.toLatin1(); }

private:
    QNetworkAccessManager m_network;
    QHash<QString, QString> m_tokens; // by the server's connection name, unique per server object
};
