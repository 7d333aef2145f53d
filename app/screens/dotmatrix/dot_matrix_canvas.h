#pragma once
// The page of the visual layout editor: the A4 sheet of 595 × 842 points with its inch grid, the
// shop's form picture under the boxes at the chosen opacity, and one movable box per printable
// item of the sale form. It pans and zooms (0.3 to 3 times, up to 100 pixels past each edge);
// dragging a box and letting go anywhere hands the box's new top-left page point to the state,
// which writes that box's two keys. Part of the settings page's third tab.
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>

class DotMatrixSettingsState;
class QPainter;

// Paints the one-inch grid and the page border for a page of `size` points.
struct GridPainter final
{
    static void paint(QPainter &painter, const QSizeF &size);
};

class DotMatrixCanvas final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DotMatrixCanvas)

public:
    explicit DotMatrixCanvas(DotMatrixSettingsState &state, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }
    // Zooms about a point of the widget (the view's centre by default), within 0.3 to 3.
    void setZoom(double zoom, std::optional<QPointF> about = std::nullopt);
    void panBy(QPointF delta);
    // Where a page point lies in the widget, and back.
    QPointF toWidget(QPointF page) const;
    QPointF toPage(QPointF widget) const;
    // The box's rectangle in the widget, for tests and pointers.
    QRectF sectionRect(int section) const;
    // The picture drawn under the boxes (null without one).
    const QImage &background() const { return m_picture; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintSection(QPainter &painter, int section, QPointF at, bool withHandle) const;
    void syncPicture();
    void clampPan();
    int sectionAt(QPointF widget) const;

    DotMatrixSettingsState &m_state;
    double m_zoom = 1;
    QPointF m_pan;
    QImage m_picture;
    std::optional<QString> m_picturePath;
    // The drag in progress: the box, where the pointer took it (from its top-left), and the pointer.
    int m_dragged = -1;
    QPointF m_grab;
    QPointF m_pointer;
    bool m_panning = false;
    QPointF m_panFrom;
};
