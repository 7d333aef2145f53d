#pragma once
// The socket side of the stand-in: a QAbstractHttpServer that hands every request to a Router and
// writes the response it answers. QAbstractHttpServer reads a whole body before it hands the
// request over, so bodies are bounded in front of it, at the socket (GatedTcpServer, through
// listenGated): a request is answered 413 as soon as its head shows it cannot fit. A body over
// the overall limit that got through anyway is still answered 413 without routing.
#include "gated_tcp_server.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QUrl>

namespace standin {

// "http://host:port" of a listener, and the same with the "/api" path its REST routes live under.
QUrl listenerUrl(const QHostAddress &host, quint16 port);
QUrl listenerApiUrl(const QHostAddress &host, quint16 port);

class Router;

class RoutedHttpServer final : public QAbstractHttpServer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoutedHttpServer)

public:
    static constexpr qsizetype kDefaultMaxBodyBytes = 512 * 1024 * 1024;
    // Without a valid token a request sends little; a signed-in one at most this much, but for
    // the uploads that carry a whole shop (a restore, a product import).
    static constexpr qint64 kAnonymousBodyBytes = 64 * 1024;
    static constexpr qint64 kSignedInBodyBytes = 16 * 1024 * 1024;

    explicit RoutedHttpServer(
        const Router &router, qsizetype maxBodyBytes = kDefaultMaxBodyBytes, QObject *parent = nullptr);

    // Listens on the address through a GatedTcpServer that bounds each request's body by
    // `limit`; the bound port, 0 when it cannot listen.
    quint16 listenGated(const QHostAddress &host, quint16 port, BodyLimit limit);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    const Router &m_router;
    qsizetype m_maxBodyBytes;
};

} // namespace standin
