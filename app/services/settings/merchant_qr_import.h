#pragma once
// Reading a merchant app's own QR code into the shop setting that app's payment QR codes need:
// the picture goes to the outside QR-image reading service ("/extract", no token, its own
// client), the answer's fields become the configuration text; a Mae Manee code can also be typed
// in and read on the device. The settings screen shows the outcome; nothing here touches it.
#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class MerchantQrImport final
{
public:
    MerchantQrImport() = delete;

    enum class App { MaeManee, KShop, Mungmee };
    using Fields = QList<QPair<QString, std::optional<QString>>>; // in the answer's order

    // How a reading ended. On success `fields` and `configText` are set; `missingRequired` means
    // the service answered without a field the app needs (nothing shown, nothing kept).
    struct Reading
    {
        bool ok = false;
        bool missingRequired = false;
        Fields fields;
        QString configText;
        QString message; // the message to show (success or failure)
        enum class Tone { Success, Warning, Error } tone = Tone::Error;
        int durationMs = 4000;
        bool openTypedPayload = false; // Mae Manee: ask for the QR code's text next
    };

    static QString settingName(App app); // "maemanee_config", "kshop_config", "mungmee_config"
    static QString qrType(App app); // "maemanee", "kshop", "mungmee"
    static QString uploadMessage(App app);

    // POSTs the picture as multipart "file" ("qr_image.jpg", image/jpeg) to the service.
    static QCoro::Task<Reading> read(App app, QByteArray image);
    // Mae Manee: reads a typed payload with the device's own parser.
    static Reading readTypedPayload(const QString &payload);
    // The fields of a stored configuration text (absent when it is not a JSON object).
    static std::optional<Fields> storedFields(App app, const QString &configText);
};
