#pragma once
// How a sign-in in normal mode finds its shop server: the stored directory entry when it names
// the same shop, else the central directory, whose answer is stored for the next sign-in. Either
// way the shop-server address (ApiConfig) points at that server afterwards. Used by the login
// screen; holds no state of its own.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class ShopServerChooser final
{
public:
    ShopServerChooser() = delete;

    static inline const QString kLookingUpText = QStringLiteral("กำลังตรวจสอบข้อมูลร้านค้า...");

    // Chooses the server of `shopName`. `beforeLookUp` runs just before the directory is asked
    // (not when the stored entry is used). None when the server is chosen; otherwise the text that
    // tells the user why not (the directory's refusal or the failure), and nothing was stored.
    static QCoro::Task<std::optional<QString>> choose(QString shopName, std::function<void()> beforeLookUp = {});
};
