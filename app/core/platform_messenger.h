#pragma once
// The application's end of the host's messenger: the entry point installs what the host handed
// over, and method channels send their encoded calls through it. Used on the main thread only.
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>

struct OrdeloMessenger;

namespace core {

// The host did not answer a message within its time limit; a late answer is dropped.
class ChannelTimeout final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PlatformMessenger final
{
public:
    PlatformMessenger() = delete;

    // The host's messenger for the main window's engine; null removes it (a window without one,
    // such as the customer display's, sends nothing).
    static void install(const OrdeloMessenger *messenger);
    static bool isInstalled();

    // Sends `message` on `channel` and gives the reply's bytes, or nothing when no messenger is
    // installed or nothing on the host answers that channel. Throws ChannelTimeout when no reply
    // came within `limit`.
    static QCoro::Task<std::optional<QByteArray>> send(
        QString channel, QByteArray message, std::chrono::milliseconds limit);
};

} // namespace core
