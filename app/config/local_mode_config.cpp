/*
 * Keeps the local-mode flag, address and database name as one process-wide state, set together and
 * cleared together. An entered address is normalised once, on the way in, to scheme, host,
 * optional port and a path containing "/api"; text that cannot be parsed or has no host is stored
 * with little change. ApiConfig reads the result to derive the server's root address.
 */
#include "config/local_mode_config.h"

#include "core/console_log.h"

#include <QUrl>

namespace {

const core::Logger kLog { QStringLiteral("LocalModeConfig") };
// The demo script starts the program against a local stand-in server through this variable.

bool g_localMode = false;
std::optional<QString> g_apiBaseUrl;
std::optional<QString> g_databaseName;

bool isLoopbackHost(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
}

// The port part of a normalised address. Only the scheme's own default port is left out, so
// http://host:443 keeps its port; a loopback host gets the local server's usual 8080 instead.
QString portPart(const QUrl &url)
{
    const int schemeDefault = url.scheme() == QLatin1String("https") ? 443 : 80;
    const int port = url.port(schemeDefault);
    if (port == schemeDefault)
        return isLoopbackHost(url.host()) ? QStringLiteral(":8080") : QString();
    // Port 0 cannot be connected to, so it counts as not given.
    if (port == 0)
        return QStringLiteral(":8080");
    return u':' + QString::number(port);
}

QString pathPart(const QString &path)
{
    if (path.isEmpty() || path == QLatin1String("/"))
        return QStringLiteral("/api");
    // A path that already has "/api" in it, such as "/api/v2", stays whole; "/pos" and "/pos/"
    // both become "/pos/api".
    if (path.contains(QLatin1String("/api")))
        return path;
    if (path.endsWith(u'/'))
        return path + QStringLiteral("api");
    return path + QStringLiteral("/api");
}

} // namespace

void LocalModeConfig::setLocalMode(const QString &apiBaseUrl, const QString &databaseName)
{
    g_localMode = true;
    g_apiBaseUrl = _normalizeApiBaseUrl(apiBaseUrl);
    g_databaseName = databaseName;
}

void LocalModeConfig::disable()
{
    g_localMode = false;
    g_apiBaseUrl.reset();
    g_databaseName.reset();
}

bool LocalModeConfig::isLocalMode()
{
    return g_localMode;
}

std::optional<QString> LocalModeConfig::apiBaseUrl()
{
    return g_apiBaseUrl;
}

std::optional<QString> LocalModeConfig::databaseName()
{
    return g_databaseName;
}

QString LocalModeConfig::_normalizeApiBaseUrl(const QString &address)
{
    QString text = address.trimmed();
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://")))
        text.prepend(QStringLiteral("http://"));

    const QUrl url(text);
    if (!url.isValid()) {
        kLog.given(core::mark::warning,
            QStringLiteral("Warning: Cannot parse API base URL: ") + address + QStringLiteral(", using as-is"));
        return text;
    }
    // With no host there is nothing to rebuild; ApiConfig meets the same empty host later and uses
    // the central root.
    if (url.host().isEmpty())
        return text;

    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(u':'))
        host = u'[' + host + u']';
    return url.scheme() + QStringLiteral("://") + host + portPart(url) + pathPart(url.path(QUrl::FullyEncoded));
}

void LocalModeConfig::printConfiguration()
{
    if (!g_localMode)
        return;
    kLog.given(QStringLiteral("=== Local Mode Configuration ==="));
    kLog.given(QStringLiteral("Database Name: ") + g_databaseName.value_or(QString()));
    kLog.given(QStringLiteral("API Base URL: ") + g_apiBaseUrl.value_or(QString()));
    kLog.given(QStringLiteral("================================"));
}

void LocalModeConfig::resetForTests()
{
    disable();
}
