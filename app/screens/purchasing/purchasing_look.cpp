/*
 * Draws the round badges as pixmaps on fixed-size labels and maps an order's status tone to its
 * theme look. Both badge kinds start from the same filled circle, then paint a letter or an icon
 * over it. A letter badge can be repainted in place, which the order list uses for its filter
 * count. The three status functions read one shared table, so colour, tint and chip tone stay
 * matched.
 */
#include "screens/purchasing/purchasing_look.h"

#include "icons/custom_icons.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace purchasinglook {

namespace {

using Tone = PurchaseOrderListState::Tone;

// A transparent square with a smooth round `fill`, at the screen's pixel ratio.
QPixmap roundFill(QRgb fill, int size)
{
    // The pixmap holds device pixels while painting stays in logical ones: size 16 at ratio 2
    // gives 32 by 32 pixels, still drawn as 0 to 16. Without an application object the ratio is 1.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(fill));
    painter.drawEllipse(QRectF(0, 0, size, size));
    return picture;
}

QLabel *badgeLabel(int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

void paintLetter(QLabel *badge, const QString &text, QRgb fill, int size)
{
    QPixmap picture = roundFill(fill, size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The font is two fifths of the badge but at least 9: size 40 gives 16, while size 16 would
    // give 6 and is raised to 9.
    painter.setFont(AppFonts::badgeLetterFont(qMax(9, size * 2 / 5)));
    painter.setPen(QColor::fromRgba(AppTheme::kOnPrimary));
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
    // Painting must end before the pixmap is handed to the label, as a pixmap should not be copied
    // while a painter is active on it.
    painter.end();
    badge->setPixmap(picture);
    // The text exists only as pixels, so screen readers get it from here.
    badge->setAccessibleName(text);
}

QLabel *letterBadge(const QString &text, QRgb fill, int size, QWidget *parent)
{
    QLabel *badge = badgeLabel(size, parent);
    paintLetter(badge, text, fill, size);
    return badge;
}

QLabel *iconBadge(const QString &icon, QRgb color, QRgb fill, int size, QWidget *parent)
{
    QLabel *badge = badgeLabel(size, parent);
    QPixmap picture = roundFill(fill, size);
    QPainter painter(&picture);
    // The icon fills half the badge, centred: size 40 gives a 20 pixel icon at (10, 10).
    const int edge = size / 2;
    painter.drawPixmap(
        QPoint((size - edge) / 2, (size - edge) / 2), CustomIcons::materialIcon(icon, edge, QColor::fromRgba(color)));
    painter.end();
    badge->setPixmap(picture);
    return badge;
}

namespace {

// An order status tone's colour, tint and chip tone.
struct OrderStatusLook
{
    QRgb color;
    QRgb tint;
    QString tone;
};

OrderStatusLook orderStatusLook(Tone tone)
{
    switch (tone) {
    case Tone::draft:
        return { AppTheme::kWarning, AppTheme::kWarningTint, QStringLiteral("warning") };
    case Tone::confirmed:
        return { AppTheme::kPrimary, AppTheme::kPrimaryTint, QStringLiteral("primary") };
    case Tone::received:
        return { AppTheme::kSuccess, AppTheme::kSuccessTint, QStringLiteral("success") };
    case Tone::cancelled:
        return { AppTheme::kDanger, AppTheme::kErrorTint, QStringLiteral("error") };
    case Tone::other:
        break;
    }
    // Reached by Tone::other and by a value without a case of its own; the chip tone is then
    // empty.
    return { AppTheme::kTextSecondary, AppTheme::kSurfaceSunken, QString() };
}

} // namespace

QRgb statusColor(Tone tone)
{
    return orderStatusLook(tone).color;
}

QRgb statusTint(Tone tone)
{
    return orderStatusLook(tone).tint;
}

QString statusTone(Tone tone)
{
    return orderStatusLook(tone).tone;
}

} // namespace purchasinglook
