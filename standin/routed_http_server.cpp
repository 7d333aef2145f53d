/*
 * Connects Qt's HTTP server to the Router. listenGated opens a port and binds it, after which
 * handleRequest checks the body size, dispatches the request and sends the reply, either as an
 * ordinary response or through StreamedBody. Both ways are given the same Date value. The URL
 * helpers build the address for a host and port.
 */
#include "routed_http_server.h"

#include "json_reply.h"
#include "router.h"
#include "streamed_body.h"

#include <QDateTime>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QLocale>

#include <exception>

namespace standin {

QUrl listenerUrl(const QHostAddress &host, quint16 port)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // QUrl puts an IPv6 host in brackets, which keeps its colons apart from the port.
    url.setHost(host.toString());
    url.setPort(port);
    return url;
}

QUrl listenerApiUrl(const QHostAddress &host, quint16 port)
{
    QUrl url = listenerUrl(host, port);
    url.setPath(QStringLiteral("/api"));
    return url;
}

RoutedHttpServer::RoutedHttpServer(const Router &router, qsizetype maxBodyBytes, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
    , m_maxBodyBytes(maxBodyBytes)
{
}

// Returns 0 when listening fails, so callers must check for it. A requested port of 0 lets the
// system choose a free one, and serverPort() then reports the choice.
quint16 RoutedHttpServer::listenGated(const QHostAddress &host, quint16 port, BodyLimit limit)
{
    auto *listener = new GatedTcpServer(std::move(limit), this, this);
    if (!listener->listen(host, port)) {
        delete listener;
        return 0;
    }
    bind(listener);
    return listener->serverPort();
}

bool RoutedHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // A handler fault must not take the whole stand-in down with the request.
    BodyParts streamed;
    QHttpServerResponse response = [&]() -> QHttpServerResponse {
        // A body of exactly m_maxBodyBytes passes; a larger one gets 413 and never reaches the
        // router.
        if (request.body().size() > m_maxBodyBytes) {
            return JsonReply::failure(HttpStatus::PayloadTooLarge,
                QStringLiteral("ข้อมูลที่ส่งมามีขนาดเกิน ") + QString::number(m_maxBodyBytes) + QStringLiteral(" ไบต์"));
        }
        try {
            return m_router.dispatch(request, &streamed);
        } catch (const std::exception &error) {
            return JsonReply::failure(HttpStatus::InternalServerError, QString::fromUtf8(error.what()));
        } catch (...) {
            return JsonReply::failure(HttpStatus::InternalServerError, QStringLiteral("เกิดข้อผิดพลาดภายในเซิร์ฟเวอร์"));
        }
    }();
    // As a real server does: its clock, which clients compare with theirs.
    const QByteArray date
        = QLocale::c()
              .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
              .toLatin1();
    // When the router has filled streamed, StreamedBody writes to the socket and the response
    // object is dropped; writing both would put two replies on one request. It receives the date
    // as an argument because the header set below applies only to an ordinary response.
    if (streamed) {
        StreamedBody::start(socket, std::move(streamed), date);
        return true;
    }
    response.setHeader(QByteArrayLiteral("Date"), date);
    response.write(makeResponder(request, socket));
    // True tells Qt that the request was taken; false would make it call missingHandler.
    return true;
}

void RoutedHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    JsonReply::notFound(QStringLiteral("ไม่พบรายการที่เรียก")).write(makeResponder(request, socket));
}

} // namespace standin
