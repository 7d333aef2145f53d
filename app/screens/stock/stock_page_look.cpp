/*
 * Builds the small labels and full-page faces that the stock pages show. The two face builders
 * append a centred page to a stacked widget and return its text label, so the caller can change
 * the text later. Since pages are only appended, the order of the calls fixes each face's index,
 * and a page that switches by number must add them in that order.
 */
#include "screens/stock/stock_page_look.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"

#include "widgets/detail_kit.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace stockpage {

QLabel *circledIcon(const QString &iconName, QRgb color, int diameter, QWidget *parent)
{
    // The pixmap is made in device pixels, while the drawing below stays in logical ones. At a
    // ratio of 2, a diameter of 48 gives a 96 by 96 pixmap that still measures 48 across.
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
        // The icon takes 11/20 of the circle in whole numbers: 48 gives 26, and an offset of 11
        // centres it.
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
    // Plain text keeps QLabel from reading markup in the text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(label, QStringLiteral("chip"), tone);
    return label;
}

// Compares the whole value, alpha included, so even a slightly different shade falls to the empty
// tone.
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

QLabel *addFailureFace(
    QStackedWidget *stack, const QString &title, const QString &name, const QString &retryText, QPushButton **retry)
{
    auto *page = new QWidget(stack);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(
        detailkit::iconLabel(QStringLiteral("error_outline"), 64, AppTheme::kDanger, page), 0, Qt::AlignHCenter);
    if (!title.isEmpty())
        column->addWidget(detailkit::strong(title, AppTheme::kDanger, page), 0, Qt::AlignHCenter);
    // Starts empty; the caller sets the message before it shows the face.
    QLabel *text = detailkit::plain(QString(), QStringLiteral("muted"), page);
    text->setObjectName(name);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    // The button exists only when the caller asks for its pointer, and it is the caller who
    // connects it. Without `retry`, `retryText` goes unused.
    if (retry) {
        *retry = new QPushButton(retryText, page);
        (*retry)->setObjectName(name + QStringLiteral("Retry"));
        column->addWidget(*retry, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    stack->addWidget(page);
    return text;
}

QLabel *addNoticeFace(
    QStackedWidget *stack, const QString &iconName, QRgb iconColor, const QString &text, const QString &name)
{
    auto *page = new QWidget(stack);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    if (!iconName.isEmpty())
        column->addWidget(detailkit::iconLabel(iconName, 64, iconColor, page), 0, Qt::AlignHCenter);
    QLabel *label = detailkit::plain(text, QStringLiteral("subtitle"), page);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addStretch(1);
    stack->addWidget(page);
    return label;
}

} // namespace stockpage
