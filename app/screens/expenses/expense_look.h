#pragma once
// The look the expense screens share: each category's colour and icon, a label tinted in a
// category's colour (10 or 20 % behind the text), and the square icon tile of the report's
// category summary.
#include <QFrame>
#include <QLabel>
#include <QRgb>
#include <QString>

class QWidget;

namespace expenselook {

// Orange, purple, blue, green, amber, pink for the six named categories; grey for any other key.
QRgb categoryColor(const QString &key);
// The Material icon of a category (three dots for any other key).
QString categoryIcon(const QString &key);

// A plain-text label in `color` on a rounded box of that colour at `alpha` (0..255).
class TintedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TintedLabel)

public:
    TintedLabel(const QString &text, QRgb color, int alpha, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRgb m_color;
    int m_alpha;
};

// A band filled with `color`, from `startAlpha` at the left to full at the right (the detail's
// header, the report's total cards).
class ColourBand final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColourBand)

public:
    ColourBand(QRgb color, double startAlpha, int radius, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRgb m_color;
    double m_startAlpha;
    int m_radius;
};

// A picture that reports a tap (the detail's receipt).
class PictureTile final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureTile)

public:
    explicit PictureTile(QWidget *parent);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A plain-text label in white, `px` pixels high, for text on a band.
QLabel *whiteText(const QString &text, int px, bool bold, QWidget *parent);

// A label tinted at 10 % in the category's colour, bold and small (the list's cards).
TintedLabel *categoryTag(const QString &key, const QString &text, QWidget *parent, int alpha = 26);
// A 40 x 40 tile of the category's colour at 20 % holding its icon.
QLabel *categoryTile(const QString &key, QWidget *parent);

} // namespace expenselook
