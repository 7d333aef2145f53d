#pragma once
// The socket side of the stand-in: a QAbstractHttpServer that hands every request to a Router and
// writes the response it answers.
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
    explicit RoutedHttpServer(const Router &router, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    const Router &m_router;
};

} // namespace standin
