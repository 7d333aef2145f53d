#pragma once
// Process-wide address of the shop server and the addresses derived from it. Services read the
// REST base address at each request, so a login or a switch of shop reaches every service.
#include <QString>
#include <optional>

class ApiConfig final
{
public:
    // Built-in settings; the central host is a setting whose default can be overridden with
    // ORDELO_CENTRAL_HOST (tests and the demo point it at the local stand-in).
    static QString centralHost();
    static QString port() { return QStringLiteral("8080"); }
    static QString protocol() { return QStringLiteral("http"); }
    static QString apiPath() { return QStringLiteral("/api"); }
    static QString centralBaseUrl(); // "http://" + host + ":8080/api"
    static QString centralRootUrl(); // "http://" + host + ":8080"

    // The address kept from the last run, taken as it is and without a console line (the store's
    // owner reads it at start-up, ConfigStore); none forgets it.
    static void restoreShopServerIp(const std::optional<QString> &address);
    static void setShopServerIp(const QString &address);
    static std::optional<QString> shopServerIp();
    // True for an address the directory may name as a shop's server: a host name or an IP address,
    // nothing else (no scheme, port, path, user name or password). Blanks around it are ignored.
    static bool isServerAddress(const QString &address);
    // True for "localhost" and "127.0.0.1", never taken as the shop's server.
    static bool isLoopbackName(const QString &address);
    static QString getDynamicBaseUrl();
    static QString getDynamicServerBaseUrl();
    static QString getFullImageUrl(const std::optional<QString> &imagePath);
    static void printConfiguration();

    static void resetForTests(); // forgets the address and the printed flag
    // Tests: points the central service at another root ("http://127.0.0.1:<port>"), so a
    // directory stand-in on a free port can be reached; an empty text returns to the built-in
    // host and port. resetForTests leaves it as it is.
    static void setCentralRootUrlForTests(const QString &rootUrl);
};
