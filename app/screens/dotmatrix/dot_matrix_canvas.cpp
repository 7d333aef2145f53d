/*
 * Shows a page whose contents are kept in page points and turned into widget pixels by one offset,
 * m_pan, and one factor, m_zoom. Painting sets both on the painter, while hit tests and drops go
 * through toWidget and toPage, so the two must agree. A left press starts either carrying a box or
 * panning, moves change only the view or the carried image, and the release hands the new point to
 * the state. The state owns the box positions, and its change signal brings a repaint.
 */
#include "screens/dotmatrix/dot_matrix_canvas.h"

#include "icons/custom_icons.h"
#include "providers/dotmatrix/dot_matrix_settings_state.h"
#include "theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinZoom = 0.3;
constexpr double kMaxZoom = 3.0;
// Counted in widget pixels, since clampPan adds it after scaling; the margin therefore looks the
// same at every zoom.
constexpr double kPanSlack = 100;
constexpr double kInch = 72;
constexpr double kInner = 4;

QSizeF pageSize()
{
    return QSizeF(DotMatrixSettingsState::kPageWidth, DotMatrixSettingsState::kPageHeight);
}

QFont canvasFont(const QFont &base, int px, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(px);
    font.setBold(bold);
    return font;
}

} // namespace

// Starts lines at 0 and steps by 72 points. On a width of 595 the last vertical line is at 576,
// leaving a strip of 19 points. The border comes last so that it covers the grid lines along the
// top and left edges.
void GridPainter::paint(QPainter &painter, const QSizeF &size)
{
    painter.save();
    painter.setPen(QPen(QColor(AppTheme::kDivider), 0.5));
    for (double x = 0; x <= size.width(); x += kInch)
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    for (double y = 0; y <= size.height(); y += kInch)
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    painter.setPen(QPen(QColor(AppTheme::kBorder), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(0, 0), size));
    painter.restore();
}

DotMatrixCanvas::DotMatrixCanvas(DotMatrixSettingsState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("dotMatrixCanvas"));
    // Without tracking, move events arrive only while a button is held.
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&m_state, &core::ChangeNotifier::changed, this, [this] {
        syncPicture();
        update();
    });
    syncPicture();
}

QSize DotMatrixCanvas::sizeHint() const
{
    return QSize(640, 480);
}

void DotMatrixCanvas::syncPicture()
{
    // The state signals for other changes too, such as a moved box, so the image is read from disk
    // only when its path differs. An unreadable file leaves a null image, which paintEvent skips.
    if (m_picturePath == m_state.backgroundPath())
        return;
    m_picturePath = m_state.backgroundPath();
    m_picture = m_picturePath ? QImage(*m_picturePath) : QImage();
}

QPointF DotMatrixCanvas::toWidget(QPointF page) const
{
    return m_pan + page * m_zoom;
}

QPointF DotMatrixCanvas::toPage(QPointF widget) const
{
    return (widget - m_pan) / m_zoom;
}

// Keeps the page point under the anchor in place, so it must be worked out before m_zoom changes.
// From zoom 1 and pan 0, zooming to 2 about (200, 100) gives pan (-200, -100), and 200 * 2 - 200
// is again 200. Near the limits clampPan may still shift it. A zoom that is not finite becomes 1.
void DotMatrixCanvas::setZoom(double zoom, std::optional<QPointF> about)
{
    const double next = std::clamp(std::isfinite(zoom) ? zoom : 1.0, kMinZoom, kMaxZoom);
    const QPointF anchor = about.value_or(QPointF(width() / 2.0, height() / 2.0));
    const QPointF page = toPage(anchor);
    m_zoom = next;
    m_pan = anchor - page * m_zoom;
    clampPan();
    update();
}

void DotMatrixCanvas::panBy(QPointF delta)
{
    m_pan += delta;
    clampPan();
    update();
}

// The page may move until 100 pixels of the view lie beyond its edge.
void DotMatrixCanvas::clampPan()
{
    const QSizeF shown = pageSize() * m_zoom;
    const auto clampAxis = [](double value, double view, double page) {
        // With a view of 800 and a page of 595 the offset runs from -100 to 305; with a view of
        // 400 it runs from -295 to 100. Low stays below zero and high above it, as std::clamp
        // needs low not to exceed high.
        const double low = std::min(0.0, view - page) - kPanSlack;
        const double high = std::max(0.0, view - page) + kPanSlack;
        return std::clamp(value, low, high);
    };
    m_pan.setX(clampAxis(m_pan.x(), width(), shown.width()));
    m_pan.setY(clampAxis(m_pan.y(), height(), shown.height()));
}

QRectF DotMatrixCanvas::sectionRect(int section) const
{
    const QList<DotMatrixSettingsState::Section> &sections = DotMatrixSettingsState::sections();
    if (section < 0 || section >= sections.size())
        return QRectF();
    // This is the stored place, which stays put while the box is carried.
    const QPointF at = DotMatrixSettingsState::sectionPosition(m_state.config(), section);
    return QRectF(toWidget(at), sections.at(section).size * m_zoom);
}

int DotMatrixCanvas::sectionAt(QPointF widget) const
{
    // The box drawn last lies on top.
    for (int section = int(DotMatrixSettingsState::sections().size()) - 1; section >= 0; --section) {
        if (sectionRect(section).contains(widget))
            return section;
    }
    return -1;
}

void DotMatrixCanvas::paintSection(QPainter &painter, int section, QPointF at, bool withHandle) const
{
    const DotMatrixSettingsState::Section &box = DotMatrixSettingsState::sections().at(section);
    const QRectF rect(at, box.size);
    QColor tint = box.tint;
    tint.setAlphaF(0.3);
    painter.save();
    // Cuts off preview lines that run past the box; the extra point on each side keeps the outline
    // whole.
    painter.setClipRect(rect.adjusted(-1, -1, 1, 1));
    painter.fillRect(rect, tint);
    painter.setPen(QPen(QColor(AppTheme::kText), 1));
    painter.drawRect(rect);
    const QRectF inner = rect.adjusted(kInner, kInner, -kInner, -kInner);
    double x = inner.left();
    if (withHandle) {
        const QPixmap handle = CustomIcons::materialIcon(QStringLiteral("drag_indicator"), 14, QColor(AppTheme::kText));
        painter.drawPixmap(QRectF(x, inner.top(), 14, 14), handle, QRectF(handle.rect()));
        x += 16;
    }
    const QFont label = canvasFont(font(), 10, true);
    painter.setFont(label);
    painter.setPen(QColor(AppTheme::kText));
    const double lineHeight = 14;
    painter.drawText(
        QRectF(x, inner.top(), inner.right() - x, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, box.label);
    if (withHandle) {
        painter.setFont(canvasFont(font(), 9));
        painter.setPen(QColor(AppTheme::kTextHint));
        painter.drawText(QRectF(x, inner.top(), inner.right() - x, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
            DotMatrixSettingsState::positionText(at));
    }
    double y = inner.top() + lineHeight;
    // In the table box the first line is a bold heading of 8 with a rule under it and takes 8 + 4
    // + 2 = 14 points; each later line is 7 high and takes 11. Lines in the other boxes take 12.
    const bool table = box.xKey == u"bodyX";
    for (int line = 0; line < box.preview.size(); ++line) {
        const bool heading = table && line == 0;
        const int px = table && !heading ? 7 : 8;
        painter.setFont(canvasFont(font(), px, heading));
        painter.setPen(box.redPreview ? QColor(AppTheme::kAccentRed) : QColor(AppTheme::kText));
        painter.drawText(
            QRectF(inner.left(), y, inner.width(), px + 4), Qt::AlignLeft | Qt::AlignVCenter, box.preview.at(line));
        y += px + 4;
        if (heading) {
            painter.fillRect(QRectF(inner.left(), y + 0.5, inner.width(), 1), QColor(AppTheme::kText));
            y += 2;
        }
    }
    painter.restore();
}

void DotMatrixCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Filled before the translation and scaling, because rect() is in widget pixels.
    painter.fillRect(rect(), QColor(AppTheme::kBackground));
    painter.translate(m_pan);
    painter.scale(m_zoom, m_zoom);
    const QRectF page(QPointF(0, 0), pageSize());
    painter.fillRect(page, QColor(AppTheme::kSurface));
    GridPainter::paint(painter, pageSize());
    if (!m_picture.isNull()) {
        // A square picture becomes 595 by 595 on the A4 page and starts 123.5 points down, so it
        // is centred without distortion.
        const QSizeF fitted = QSizeF(m_picture.size()).scaled(pageSize(), Qt::KeepAspectRatio);
        const QRectF target(
            QPointF((page.width() - fitted.width()) / 2, (page.height() - fitted.height()) / 2), fitted);
        // The saved state keeps the picture's opacity from reaching the boxes.
        painter.save();
        painter.setOpacity(m_state.backgroundOpacity());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
        painter.restore();
    }
    const int count = int(DotMatrixSettingsState::sections().size());
    for (int section = 0; section < count; ++section) {
        const QPointF at = DotMatrixSettingsState::sectionPosition(m_state.config(), section);
        if (section == m_dragged) {
            // The box's place while it is carried: an empty grey outline.
            const QRectF place(at, DotMatrixSettingsState::sections().at(section).size);
            QColor grey(AppTheme::kTextHint);
            grey.setAlphaF(0.3);
            painter.fillRect(place, grey);
            painter.setPen(QPen(QColor(AppTheme::kTextHint), 1));
            painter.drawRect(place);
            continue;
        }
        paintSection(painter, section, at, true);
    }
    if (m_dragged >= 0) {
        painter.setOpacity(0.7);
        paintSection(painter, m_dragged, toPage(m_pointer - m_grab), false);
    }
}

void DotMatrixCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    m_dragged = sectionAt(at);
    if (m_dragged >= 0) {
        // Held in widget pixels like m_pointer, so their difference is the carried box's top-left
        // corner, ready for toPage.
        m_grab = at - sectionRect(m_dragged).topLeft();
        m_pointer = at;
    } else {
        m_panning = true;
        m_panFrom = at;
    }
    update();
}

void DotMatrixCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (m_dragged >= 0) {
        m_pointer = at;
        update();
    } else if (m_panning) {
        panBy(at - m_panFrom);
        // Moves on even when clampPan held the page back, so the page follows at once when the
        // pointer turns round.
        m_panFrom = at;
    }
}

void DotMatrixCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_panning = false;
    // The drag ends before the state is told, so a repaint that follows draws the box at its
    // stored place and not as carried.
    const int section = std::exchange(m_dragged, -1);
    if (section < 0)
        return;
    // Wherever the pointer is let go, the box lands with its top-left where the carried image's is.
    m_pointer = event->position();
    if (isVisible() && width() > 0 && height() > 0)
        m_state.dropSection(section, toPage(m_pointer - m_grab));
    update();
}

void DotMatrixCanvas::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch is 120, so one notch multiplies the zoom by 1.1 and two notches back
    // divide it by 1.21.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    setZoom(m_zoom * std::pow(1.1, steps), event->position());
    event->accept();
}

void DotMatrixCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pan limits depend on the view's size, so an offset that was allowed before may now be
    // out of range.
    clampPan();
}
