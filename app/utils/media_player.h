#pragma once
// A player of recorded media by address, as the camera viewer drives it: each opening has a ticket
// of its own, so the answer to an opening that a later one replaced can be told apart. The
// libmpv player (MpvPlayer) is the real one; tests put a fake of their own in its place. Lives on
// the UI thread; its signals come there.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class MediaPlayer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaPlayer)

public:
    using QObject::QObject;
    ~MediaPlayer() override = default;

    // Opens the address and starts it when it is loaded; answers with opened(ticket) or
    // failed(ticket, reason) later. Gives the opening's ticket.
    virtual quint64 open(const QString &address) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void playOrPause() = 0;
    // Seconds from the start; the player keeps to its own bounds.
    virtual void seek(double seconds) = 0;
    // 0 to 100.
    virtual void setVolume(double volume) = 0;
    virtual double position() const = 0;
    // The current picture drawn into `size` (fitted, black bars around it); null when there is
    // none to draw.
    virtual QImage renderFrame(const QSize &size) = 0;

Q_SIGNALS:
    void opened(quint64 ticket);
    void failed(quint64 ticket, const QString &reason);
    void playingChanged(bool playing);
    void volumeChanged(double volume);
    // A new picture can be drawn.
    void frameReady();
};
