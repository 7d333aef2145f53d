/*
 * Resolves the payment service addresses at each call through one shared rule: test value, then
 * environment variable, then built-in default.
 */
#include "config/payment_endpoints.h"

namespace {
QString g_beam;
QString g_socket;
QString g_extract;

QString pick(const QString &test, const char *variable, const char *fallback)
{
    if (!test.isEmpty())
        return test;
    // A variable holding only blanks counts as unset, so it cannot produce an empty address.
    const QString fromEnvironment = qEnvironmentVariable(variable).trimmed();
    return fromEnvironment.isEmpty() ? QString::fromLatin1(fallback) : fromEnvironment;
}
} // namespace

QUrl PaymentEndpoints::beamRelayUrl()
{
    return QUrl(pick(g_beam, "ORDELO_BEAM_RELAY_URL", "wss://127.0.0.1:8443/beam"));
}

QUrl PaymentEndpoints::paymentSocketUrl()
{
    return QUrl(pick(g_socket, "ORDELO_PAYMENT_SOCKET_URL", "ws://127.0.0.1:8091"));
}

QString PaymentEndpoints::qrExtractBaseUrl()
{
    QString base = pick(g_extract, "ORDELO_QR_EXTRACT_URL", "http://127.0.0.1:8080");
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

void PaymentEndpoints::setForTests(const QString &beamRelay, const QString &paymentSocket, const QString &qrExtract)
{
    g_beam = beamRelay;
    g_socket = paymentSocket;
    g_extract = qrExtract;
}
