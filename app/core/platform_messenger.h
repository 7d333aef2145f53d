#pragma once
// The application's end of the host's messenger: the entry point installs what the host handed
// over, and method channels send their encoded calls through it. Used on the main thread only.
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

struct OrdeloMessenger;

namespace core {

class PlatformMessenger final
{
public:
    PlatformMessenger() = delete;

    // The host's messenger for the main window's engine; null removes it (a window without one,
    // such as the customer display's, sends nothing).
    static void install(const OrdeloMessenger *messenger);
    static bool isInstalled();

    // Sends `message` on `channel` and gives the reply's bytes, or nothing when no messenger is
    // installed or nothing on the host answers that channel.
    static QCoro::Task<std::optional<QByteArray>> send(QString channel, QByteArray message);
};

} // namespace core
