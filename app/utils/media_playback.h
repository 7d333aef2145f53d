#pragma once
// Media playback (libmpv) made ready once per engine before any window shows a camera stream.
// A failure is fatal to start-up: without the library neither window can run.
#include <QString>
#include <functional>
#include <stdexcept>

class MediaPlaybackError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class MediaPlayback final
{
public:
    MediaPlayback() = delete;

    // Throws MediaPlaybackError when the library cannot be used. Calling it again does nothing.
    static void ensureInitialized();
    static bool isInitialized();

    // Tests: replaces the library check; the function answers an empty text on success, else
    // the reason. Passing an empty function restores the real check.
    using Check = std::function<QString()>;
    static void setCheckForTests(Check check);
    static void resetForTests();
};
