#include "widgets/busy_indicator.h"

#include <QPainter>
#include <QPen>

namespace {
constexpr int kStepDegrees = 30;
constexpr int kStepMs = 80;
} // namespace

BusyIndicator::BusyIndicator(QColor color, int diameter, QWidget *parent)
    : QWidget(parent)
    , m_color(std::move(color))
    , m_diameter(diameter)
{
    setFixedSize(m_diameter, m_diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

QSize BusyIndicator::sizeHint() const
{
    return { m_diameter, m_diameter };
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int penWidth = qMax(2, m_diameter / 8);
    painter.setPen(QPen(m_color, penWidth, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(penWidth, penWidth, -penWidth, -penWidth);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
