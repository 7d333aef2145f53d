/*
 * Draws a two-state switch from the checked and enabled states that QAbstractButton keeps. The
 * fixed size policy holds it at sizeHint(), and painting works outwards from the widget's centre.
 */
#include "widgets/toggle_switch.h"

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
    // A touch target of the theme's height around the drawn switch.
    return { 52, AppTheme::kTouchTarget };
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    QColor track(on ? AppTheme::kSwitchTrackOn : AppTheme::kSwitchTrackOff);
    QColor thumb(on ? AppTheme::kSwitchThumbOn : AppTheme::kSwitchThumbOff);
    // A disabled switch keeps its on or off colours but is drawn partly transparent.
    if (!isEnabled()) {
        track.setAlpha(110);
        thumb.setAlpha(140);
    }
    const qreal diameter = 24;
    const QPointF centre = QRectF(rect()).center();
    const QRectF area(centre.x() - 20, centre.y() - 8, 40, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    // The thumb overhangs the track by 2 at its end. At width 52 the track spans 6 to 46, so the
    // thumb spans 24 to 48 when on and 4 to 28 when off.
    const qreal x = on ? area.right() - diameter + 2 : area.left() - 2;
    painter.setBrush(thumb);
    painter.drawEllipse(QRectF(x, centre.y() - diameter / 2, diameter, diameter));
}
