#pragma once
// The socket side of the stand-in: a QAbstractHttpServer that hands every request to a Router and
// writes the response it answers. A body over the size limit is answered 413 without routing;
// QAbstractHttpServer has already read it by then, so the limit keeps large bodies from the
// handlers (parsing, SQL, files), not from memory.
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

    explicit RoutedHttpServer(
        const Router &router, qsizetype maxBodyBytes = kDefaultMaxBodyBytes, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    const Router &m_router;
    qsizetype m_maxBodyBytes;
};

} // namespace standin
