/*
 * Paints an on/off switch on top of QAbstractButton, whose checkable behaviour supplies the
 * clicks, the state and the toggled signal.
 */
#include "screens/settings/toggle_switch.h"

#include "theme/app_theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return { 48, 28 };
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    QColor track(on ? AppTheme::kSwitchTrackOn : AppTheme::kSwitchTrackOff);
    QColor thumb(on ? AppTheme::kSwitchThumbOn : AppTheme::kSwitchThumbOff);
    if (!isEnabled()) {
        track.setAlpha(110);
        thumb.setAlpha(140);
    }
    // At the hinted 48 by 28 the track is 44 by 16, and the thumb is 24 wide, starting at x = 2
    // when off and at 48 - 24 - 2 = 22 when on.
    const QRectF area = QRectF(rect()).adjusted(2, 6, -2, -6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    const qreal diameter = height() - 4;
    const qreal x = on ? width() - diameter - 2 : 2;
    painter.setBrush(thumb);
    painter.drawEllipse(QRectF(x, 2, diameter, diameter));
}
