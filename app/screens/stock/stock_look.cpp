#include "screens/stock/stock_look.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace stocklook {

QLabel *circledIcon(const QString &iconName, QRgb color, int diameter, QWidget *parent)
{
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    QPixmap pixmap(QSize(diameter, diameter) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = QColor::fromRgba(color);
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QRectF(0, 0, diameter, diameter));
        const int icon = diameter * 11 / 20;
        const int offset = (diameter - icon) / 2;
        painter.drawPixmap(offset, offset, CustomIcons::materialIcon(iconName, icon, QColor::fromRgba(color)));
    }
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(diameter, diameter);
    return label;
}

QLabel *tag(const QString &text, const QString &tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(label, QStringLiteral("chip"), tone);
    return label;
}

QString toneOf(QRgb color)
{
    switch (color) {
    case AppTheme::kSuccess:
        return QStringLiteral("success");
    case AppTheme::kDanger:
        return QStringLiteral("error");
    case AppTheme::kWarning:
        return QStringLiteral("warning");
    case AppTheme::kPrimary:
        return QStringLiteral("primary");
    default:
        return QString();
    }
}

} // namespace stocklook
