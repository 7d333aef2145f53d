#pragma once
// Where the payment sockets and the QR-image reading service live. Each is a setting with a
// built-in default (the local stand-in); environment variables override them for tests and the
// demo: ORDELO_BEAM_RELAY_URL, ORDELO_PAYMENT_SOCKET_URL, ORDELO_QR_EXTRACT_URL.
#include <QString>
#include <QUrl>

class PaymentEndpoints final
{
public:
    PaymentEndpoints() = delete;

    static QUrl beamRelayUrl(); // default "wss://127.0.0.1:8443/beam"
    static QUrl paymentSocketUrl(); // default "ws://127.0.0.1:8091"
    static QString qrExtractBaseUrl(); // default "http://127.0.0.1:8080"

    // Tests: an empty text returns to the environment or the default.
    static void setForTests(const QString &beamRelay, const QString &paymentSocket, const QString &qrExtract);
};
