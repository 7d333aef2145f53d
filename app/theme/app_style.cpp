#include "theme/app_style.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QStyledItemDelegate>

#include "theme/app_theme.h"

AppStyle::AppStyle(QStyle *base)
    : QProxyStyle(base)
{
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Qt guesses rich text from the text itself; data must never be read as markup. A label
    // whose code chose a format keeps it.
    if (auto *label = qobject_cast<QLabel *>(widget); label && label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
    // The default delegate of a drop-down list ignores the style sheet's row rules.
    if (auto *combo = qobject_cast<QComboBox *>(widget);
        combo && !qobject_cast<QStyledItemDelegate *>(combo->itemDelegate()))
        combo->setItemDelegate(new QStyledItemDelegate(combo));
}

void AppStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element != PE_IndicatorArrowDown || !qobject_cast<const QComboBox *>(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRectF box = option->rect;
    const qreal half = std::min(box.width(), box.height()) * 0.22;
    const QPointF centre = box.center();
    QPainterPath chevron;
    chevron.moveTo(centre.x() - half, centre.y() - half / 2);
    chevron.lineTo(centre.x(), centre.y() + half / 2);
    chevron.lineTo(centre.x() + half, centre.y() - half / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool enabled = option->state & State_Enabled;
    painter->setPen(QPen(
        QColor(enabled ? AppTheme::kTextSecondary : AppTheme::kBorder), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(chevron);
    painter->restore();
}
