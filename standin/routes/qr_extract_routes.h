#pragma once
// The stand-in QR-image reading service: POST "/extract?qr_type=maemanee|kshop|mungmee" with a
// multipart "file" picture; the QR code is decoded with libzxing and its merchant fields answered
// as {"success":true, …}, or {"success":false,"error":…} when the picture holds no such code.
#include <QJsonObject>
#include <QString>

namespace standin {

class Router;

class QrExtractRoutes final
{
public:
    QrExtractRoutes() = delete;

    static void install(Router &router);

    // The answer for a decoded QR text (public for tests).
    static QJsonObject answerFor(const QString &qrType, const QString &payload);
};

} // namespace standin
