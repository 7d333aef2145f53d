#pragma once
// Turns an image path given by the server (relative, absolute, a loopback address or a file
// address from the server's own disk) into an address this device can load from the server in use.
#include <QString>
#include <optional>

class ImageUrlHelper final
{
public:
    ImageUrlHelper() = delete;

    // Empty for none or a blank path. Roots come from ApiConfig::getDynamicServerBaseUrl(), so
    // local mode and the current shop server are followed at each call.
    static QString getFullImageUrl(const std::optional<QString> &imagePath);
};
