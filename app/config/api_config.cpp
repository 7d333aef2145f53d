/*
 * Builds the addresses services call from the central host, the shop server address and the
 * address held by LocalModeConfig. The derived addresses fall back to the central service when the
 * shop address is none, blank or a loopback name. setShopServerIp trims and refuses loopback while
 * restoreShopServerIp stores what it is given, so the readers trim and check again. The state sits
 * in plain globals without a lock, so calls belong on one thread.
 */
#include "config/api_config.h"

#include "config/local_mode_config.h"
#include "core/console_log.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {

const core::Logger kLog { QStringLiteral("ApiConfig") };
// Used when ORDELO_CENTRAL_HOST is not set.
const char kDefaultCentralHost[] = "directory.ordelo.co.th";

// None and empty text are both possible: a refused loopback name resets it, a blank entry stores
// an empty string. trimmedAddress() folds the two together.
std::optional<QString> g_shopServerIp;
QString g_centralRootOverride;
bool g_configurationPrinted = false;

bool isAbsoluteHttp(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

bool mentionsLoopback(const QString &text)
{
    return text.contains(QLatin1String("127.0.0.1")) || text.contains(QLatin1String("localhost"));
}

// A host as written in an address: an IPv6 literal goes into brackets.
QString bracketed(const QString &host)
{
    return host.contains(u':') ? u'[' + host + u']' : host;
}

// QUrl::host() hands back an IPv6 literal without its brackets, so they must be put on again
// before a port follows.
QString hostForAddress(const QUrl &url)
{
    return bracketed(url.host(QUrl::FullyEncoded));
}

// The shop server address as the derived addresses see it: trimmed, empty counted as none.
QString trimmedAddress()
{
    return g_shopServerIp ? g_shopServerIp->trimmed() : QString();
}

} // namespace

QString ApiConfig::centralHost()
{
    const QString fromEnvironment = qEnvironmentVariable("ORDELO_CENTRAL_HOST").trimmed();
    return fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultCentralHost) : fromEnvironment;
}

QString ApiConfig::centralBaseUrl()
{
    return centralRootUrl() + apiPath();
}

QString ApiConfig::centralRootUrl()
{
    // The override stands in for scheme, host and port together; centralBaseUrl() still adds the
    // API path after it.
    if (!g_centralRootOverride.isEmpty())
        return g_centralRootOverride;
    return protocol() + QStringLiteral("://") + centralHost() + u':' + port();
}

bool ApiConfig::isLoopbackName(const QString &address)
{
    return address == QLatin1String("localhost") || address == QLatin1String("127.0.0.1");
}

void ApiConfig::restoreShopServerIp(const std::optional<QString> &address)
{
    g_shopServerIp = address;
}

void ApiConfig::setShopServerIp(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (isLoopbackName(trimmed)) {
        kLog.warning(QStringLiteral("Rejecting localhost/127.0.0.1 - using default server"));
        // Refusing a loopback name also forgets the previous shop, so derived addresses go to the
        // central service and not to the old server.
        g_shopServerIp.reset();
        return;
    }
    g_shopServerIp = trimmed;
    if (trimmed.isEmpty())
        kLog.line(core::mark::wrench, QStringLiteral("Shop server IP cleared"));
    else
        kLog.line(core::mark::wrench, QStringLiteral("Shop server IP set to: ") + trimmed);
}

bool ApiConfig::isServerAddress(const QString &address)
{
    const QString host = address.trimmed();
    // 253 characters is the longest a DNS name can be in text form.
    if (host.isEmpty() || host.size() > 253)
        return false;
    QHostAddress ip;
    // A scope such as "%eth0" names a network interface of one machine, so it means nothing in a
    // shared address. Brackets are refused because bracketed() adds its own.
    if (ip.setAddress(host))
        return ip.scopeId().isEmpty() && !host.contains(u'[');
    // A host name: dot-separated labels of letters, digits and inner hyphens; a last label of
    // digits only would be a malformed IP address.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    // Splitting keeps empty parts, so "shop..local" and a trailing dot yield an empty label, which
    // the pattern rejects.
    const QStringList labels = host.split(u'.');
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return !digits.match(labels.last()).hasMatch();
}

std::optional<QString> ApiConfig::shopServerIp()
{
    return g_shopServerIp;
}

QString ApiConfig::getDynamicBaseUrl()
{
    const QString address = trimmedAddress();
    if (address.isEmpty())
        return centralBaseUrl();
    // Repeated here because restoreShopServerIp can bring in a loopback name unchecked.
    if (isLoopbackName(address)) {
        kLog.warning(QStringLiteral("getDynamicBaseUrl: localhost detected, using default"));
        return centralBaseUrl();
    }
    return protocol() + QStringLiteral("://") + bracketed(address) + u':' + port() + apiPath();
}

QString ApiConfig::getDynamicServerBaseUrl()
{
    const std::optional<QString> localApi = LocalModeConfig::apiBaseUrl();
    if (LocalModeConfig::isLocalMode() && localApi && !localApi->isEmpty()) {
        const QUrl url(*localApi);
        if (!url.isValid() || url.host().isEmpty()) {
            // A valid address without a host has no error text of its own, so the reason is worded
            // here.
            const QString failure = url.isValid() ? QStringLiteral("no host in ") + *localApi : url.errorString();
            kLog.warning(QStringLiteral("Failed to parse Local Mode API URL: ") + failure);
            return centralRootUrl();
        }
        // The normalised local address omits a port equal to its scheme's default, so the number
        // has to be supplied again.
        const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
        return url.scheme() + QStringLiteral("://") + hostForAddress(url) + u':'
            + QString::number(url.port(defaultPort));
    }
    const QString address = trimmedAddress();
    if (address.isEmpty() || isLoopbackName(address))
        return centralRootUrl();
    return protocol() + QStringLiteral("://") + bracketed(address) + u':' + port();
}

QString ApiConfig::getFullImageUrl(const std::optional<QString> &imagePath)
{
    if (!imagePath || imagePath->isEmpty())
        return QString();
    const QString &path = *imagePath;
    // A relative path is joined to the central root with a slash added if it lacks one, so
    // "img/a.png" and "/img/a.png" give the same address.
    if (!isAbsoluteHttp(path))
        return centralRootUrl() + (path.startsWith(u'/') ? QString() : QStringLiteral("/")) + path;
    if (mentionsLoopback(path))
        return centralRootUrl() + QUrl(path).path(QUrl::FullyEncoded);
    return path;
}

void ApiConfig::printConfiguration()
{
    if (g_configurationPrinted)
        return;
    kLog.given(QStringLiteral("=== API Configuration ==="));
    kLog.given(QStringLiteral("Host: ") + centralHost());
    kLog.given(QStringLiteral("Port: ") + port());
    kLog.given(QStringLiteral("Protocol: ") + protocol());
    kLog.given(QStringLiteral("Base URL: ") + centralBaseUrl());
    kLog.given(QStringLiteral("Connect Timeout: 30s"));
    kLog.given(QStringLiteral("Receive Timeout: 30s"));
    kLog.given(QStringLiteral("========================"));
    g_configurationPrinted = true;
}

void ApiConfig::resetForTests()
{
    g_shopServerIp.reset();
    g_configurationPrinted = false;
}

void ApiConfig::setCentralRootUrlForTests(const QString &rootUrl)
{
    QString root = rootUrl.trimmed();
    // Paths are appended with their own leading slash, so a slash left here would be doubled.
    while (root.endsWith(u'/'))
        root.chop(1);
    g_centralRootOverride = root;
}
