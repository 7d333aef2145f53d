/*
 * Shows a player's frames: each frameReady signal fetches a picture at the size of the 16:9 box,
 * stores it and requests a repaint.
 */
#include "widgets/video_view.h"

#include "utils/media_player.h"

#include <QPainter>

VideoView::VideoView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 90);
}

void VideoView::setPlayer(MediaPlayer *player)
{
    // Drops the former player's signals, so that only the current one triggers fetches.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player)
        connect(m_player, &MediaPlayer::frameReady, this, &VideoView::onFrameReady);
}

QRect VideoView::videoBox() const
{
    // A 400 x 300 widget gives a 400 x 225 box at (0, 37).
    const QSize box = QSize(16, 9).scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box);
}

void VideoView::onFrameReady()
{
    if (!m_player)
        return;
    const QImage frame = m_player->renderFrame(videoBox().size());
    // A null frame leaves the last picture standing.
    if (!frame.isNull()) {
        m_frame = frame;
        update();
    }
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent means Qt does not clear the background, so the whole area must be filled
    // here.
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isNull())
        painter.drawImage(videoBox(), m_frame);
}
