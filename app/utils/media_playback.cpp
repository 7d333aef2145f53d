/*
 * Checks libmpv and remembers success in one state shared by the whole process. The check is
 * either the real one or a replacement stored in that state.
 */
#include "utils/media_playback.h"

#include <clocale>
#include <mpv/client.h>

namespace {
struct PlaybackState
{
    bool initialized = false;
    MediaPlayback::Check check;
};
PlaybackState &playbackState()
{
    static PlaybackState s;
    return s;
}

QString realCheck()
{
    // libmpv refuses to create a player unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    const unsigned long version = mpv_client_api_version();
    // The major version is in the upper 16 bits, so 0x00020001 gives 2.
    if ((version >> 16) < 1)
        return QStringLiteral("libmpv client API %1 is too old").arg(version >> 16);
    return {};
}
} // namespace

void MediaPlayback::ensureInitialized()
{
    PlaybackState &s = playbackState();
    if (s.initialized)
        return;
    const QString failure = s.check ? s.check() : realCheck();
    if (!failure.isEmpty())
        throw MediaPlaybackError(failure.toStdString());
    // Reached only on success, so a call after a failure runs the check again.
    s.initialized = true;
}

bool MediaPlayback::isInitialized()
{
    return playbackState().initialized;
}

void MediaPlayback::setCheckForTests(Check check)
{
    playbackState().check = std::move(check);
    // Clearing the flag makes the next ensureInitialized run the new check.
    playbackState().initialized = false;
}

void MediaPlayback::resetForTests()
{
    playbackState() = PlaybackState {};
}
