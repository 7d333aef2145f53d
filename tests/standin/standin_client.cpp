#include "standin_client.h"

#include "standin_server.h"
#include "wait_for.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

StandinClient::Result StandinClient::call(const QUrl &baseUrl, const QByteArray &verb, const QString &pathAndQuery,
    const QByteArray &body, const Headers &headers)
{
    QNetworkRequest request(QUrl(baseUrl.toString() + pathAndQuery));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = m_network.sendCustomRequest(request, verb, body);
    const bool finished = testsupport::waitFor([reply] { return reply->isFinished(); }, 20000);
    Result result;
    if (finished) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = QJsonDocument::fromJson(reply->readAll()).object();
        result.headers = reply->rawHeaderPairs();
    }
    reply->deleteLater();
    return result;
}

StandinClient::Multipart StandinClient::filePart(
    const QByteArray &field, const QByteArray &fileName, const QByteArray &bytes)
{
    const QByteArray boundary = "----ordelo-test-boundary";
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + field + "\"; filename=\"" + fileName + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    return { "multipart/form-data; boundary=" + boundary, body };
}

QString StandinClient::login(const standin::StandinServer &server, const QString &username, const QString &password)
{
    const QJsonObject credentials { { QStringLiteral("shop_name"), server.shopName() },
        { QStringLiteral("username"), username }, { QStringLiteral("password"), password } };
    const Result result = call(server.baseUrl(), "POST", QStringLiteral("/api/auth/login"),
        QJsonDocument(credentials).toJson(QJsonDocument::Compact));
    if (result.status != 200)
        return {};
    return result.body.value(u"data").toObject().value(u"token").toString();
}

StandinClient::Result StandinClient::signedCall(const standin::StandinServer &server, const QByteArray &verb,
    const QString &pathAndQuery, const QByteArray &body, const Headers &headers)
{
    QString &token = m_tokens[server.connectionName()];
    if (token.isEmpty())
        token = login(server);
    Headers all { { QByteArrayLiteral("Authorization"), bearer(token) } };
    all.append(headers); // a later raw header of the same name replaces the earlier one
    return call(server.baseUrl(), verb, pathAndQuery, body, all);
}
