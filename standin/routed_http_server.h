#pragma once
// The socket side of the stand-in: a QAbstractHttpServer that hands every request to a Router and
// writes the response it answers.
#include <QAbstractHttpServer>

namespace standin {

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
