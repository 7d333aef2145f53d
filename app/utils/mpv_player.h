#pragma once
// The media player over libmpv: its client API for opening, playing and the properties it is
// watched by (pause, volume), its events brought to the UI thread through the wakeup callback,
// and its software renderer drawing the pictures into memory for the video view. Its own log
// lines go to the console with every address's user name and password hidden. Owned by the
// camera viewer's state; released with it.
#include "utils/media_player.h"

#include <QHash>

struct mpv_handle;
struct mpv_render_context;

class MpvPlayer final : public MediaPlayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MpvPlayer)

public:
    // Throws MediaPlaybackError when libmpv cannot make or start a player.
    explicit MpvPlayer(QObject *parent = nullptr);
    ~MpvPlayer() override;

    quint64 open(const QString &address) override;
    void play() override;
    void stop() override;
    void playOrPause() override;
    void seek(double seconds) override;
    void setVolume(double volume) override;
    double position() const override;
    QImage renderFrame(const QSize &size) override;

private:
    void drainEvents();
    void setPaused(bool paused);

    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    quint64 m_lastTicket = 0;
    quint64 m_startingTicket = 0; // the opening whose file mpv started last
    QHash<qint64, quint64> m_ticketOfEntry; // mpv's playlist entry -> our opening
    bool m_loaded = false;
    bool m_paused = false;
};
