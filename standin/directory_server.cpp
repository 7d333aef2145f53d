/*
 * Shop lookup and sign-up share one router, which is filled on construction and served over HTTP
 * between start() and stop(). The existence of m_http is what counts as running, so each failure
 * path leaves it empty.
 */
#include "directory_server.h"

#include "routed_http_server.h"

namespace standin {

// m_signup is built from m_shops and m_options, so both must stay declared before it in the class.
DirectoryServer::DirectoryServer(DirectoryOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_signup(m_shops, m_options.shopServerIp, m_options.staffCode, m_options.clock)
{
    m_shops.addShop(DirectoryShop { m_options.shopName, m_options.shopServerIp, m_options.createdDate });
    m_shops.install(m_router);
    m_signup.install(m_router);
}

DirectoryServer::~DirectoryServer()
{
    stop();
}

bool DirectoryServer::start()
{
    // A repeated start keeps the present listener and port and counts as success.
    if (isRunning())
        return true;
    m_error.clear();
    if (!m_options.host.isLoopback()) {
        m_error = QStringLiteral("the stand-in listens on loopback addresses only, not ") + m_options.host.toString();
        return false;
    }
    m_http = std::make_unique<RoutedHttpServer>(m_router);
    // Nothing here takes a token: every request is bounded as an anonymous one.
    m_port = m_http->listenGated(
        m_options.host, m_options.port, [](const RequestHead &) { return RoutedHttpServer::kAnonymousBodyBytes; });
    // Port 0 is the failure result; the listener is dropped so that isRunning() stays false and a
    // later start() can try again.
    if (m_port == 0) {
        m_error = QStringLiteral("cannot listen on ") + m_options.host.toString() + QLatin1Char(':')
            + QString::number(m_options.port);
        m_http.reset();
        return false;
    }
    return true;
}

void DirectoryServer::stop()
{
    m_http.reset();
    m_port = 0;
}

bool DirectoryServer::isRunning() const
{
    return m_http != nullptr;
}

quint16 DirectoryServer::port() const
{
    return m_port;
}

QUrl DirectoryServer::baseUrl() const
{
    return listenerUrl(m_options.host, m_port);
}

QUrl DirectoryServer::apiUrl() const
{
    return listenerApiUrl(m_options.host, m_port);
}

QString DirectoryServer::errorString() const
{
    return m_error;
}

} // namespace standin
