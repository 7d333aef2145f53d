#pragma once
// The picture of a MediaPlayer: a black area with the video fitted, centred, into the largest
// 16:9 box it holds ("contain"), redrawn whenever the player has a new frame. Owned by the
// camera viewer; the player outlives it.
#include <QImage>
#include <QPointer>
#include <QWidget>

class MediaPlayer;

class VideoView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoView)

public:
    explicit VideoView(QWidget *parent = nullptr);

    void setPlayer(MediaPlayer *player);
    // The 16:9 box inside the widget.
    QRect videoBox() const;
    // The last picture drawn (null before the first).
    const QImage &lastFrame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onFrameReady();

    QPointer<MediaPlayer> m_player;
    QImage m_frame;
};
