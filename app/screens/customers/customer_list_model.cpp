/*
 * Turns customer records into the texts of a card and paints, measures and hit-tests that card
 * without a widget per row. The model answers each role through dataOf(), and the delegate reads a
 * customer only through those roles. Painting, clicks and tooltips share the same button
 * rectangles, computed from the card rectangle, so what is drawn and what reacts stay together.
 * The delegate reports clicks as row numbers, which the receiver has to map back to a record.
 */
#include "screens/customers/customer_list_model.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/list_page_kit.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kBadge = 44;
constexpr int kButton = 36;
// Shared by sizeHint() and paint(): one reserves this height per text line, the other advances by
// it, so text would overlap or be cut off if they used different values.
constexpr int kLineHeight = 20;
constexpr int kCustomerListMargin = AppTheme::kGapMedium;
} // namespace

// An empty name gives "?", so the badge always has a character to show; "anna" gives "A".
QString CustomerListModel::badgeText(const Customer &customer)
{
    return customer.name.isEmpty() ? QStringLiteral("?") : customer.name.left(1).toUpper();
}

// Phone and points are always present and the e-mail only when set and not empty, so the result
// has two or three entries. sizeHint() derives the card height from that count.
QStringList CustomerListModel::lines(const Customer &customer)
{
    QStringList lines { QString(QStringLiteral("📱 ") + customer.phone) };
    if (customer.email && !customer.email->isEmpty())
        lines.append(QString(QStringLiteral("✉️ ") + *customer.email));
    // The translated pattern carries a {points} placeholder, which lets each language put the
    // number where it belongs; the number is formatted with 0 decimals.
    QString points = TranslationExtension::tr(QStringLiteral("points_display"));
    points.replace(QStringLiteral("{points}"), numfmt::formatFixed(customer.totalPoints, 0));
    lines.append(QString(QStringLiteral("🎯 ") + points));
    return lines;
}

// Both the id and the name must be set. A name without an id yields an empty string, which drops
// the line in paint() and its height in sizeHint().
QString CustomerListModel::pricelistLine(const Customer &customer)
{
    return customer.pricelistId && customer.pricelistName ? *customer.pricelistName : QString();
}

QPixmap CustomerListModel::badgePicture(const QString &text, int diameter)
{
    return listpage::letterBadge(text, diameter, AppTheme::kPrimary);
}

QVariant CustomerListModel::dataOf(const Customer &customer, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return customer.name;
    case LinesRole:
        return lines(customer);
    case PricelistRole:
        return pricelistLine(customer);
    case BadgeRole:
        return badgeText(customer);
    default:
        return {};
    }
}

// QRect::right() is the last pixel inside the rectangle, hence the + 1: with inner.right() at 299
// the button starts at 264 and its 36 pixels end exactly at 299.
QRect CustomerCardDelegate::detailButtonRect(const QRect &card)
{
    const QRect inner
        = card.adjusted(kCustomerListMargin, kCustomerListMargin, -kCustomerListMargin, -kCustomerListMargin);
    return QRect(inner.right() - kButton + 1, card.center().y() - kButton / 2, kButton, kButton);
}

// Derived from the detail button, so moving that one moves both and keeps the small gap between
// them.
QRect CustomerCardDelegate::editButtonRect(const QRect &card)
{
    return detailButtonRect(card).translated(-(kButton + AppTheme::kGapSmall), 0);
}

QSize CustomerCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The extra line is the name, which LinesRole does not contain. A customer with phone, e-mail
    // and points needs 4 lines, or 80 pixels; a price list makes it 5 lines, or 100.
    int lines = int(index.data(CustomerListModel::LinesRole).toStringList().size()) + 1;
    if (!index.data(CustomerListModel::PricelistRole).toString().isEmpty())
        ++lines;
    // No width of its own: the list lays each card out as wide as its viewport, so a card never
    // keeps the width from before the vertical scroll bar came and scrolls sideways by that bar.
    Q_UNUSED(option);
    // The trailing kGap is the space between two cards. paint(), editorEvent() and helpEvent()
    // each cut it off option.rect again, so a change here has to be made in all of them.
    return QSize(0, qMax(kBadge, lines * kLineHeight) + 2 * kCustomerListMargin + AppTheme::kGap);
}

void CustomerCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -AppTheme::kGap);
    painter->setPen(QColor(AppTheme::kDivider));
    painter->setBrush(QColor((option.state & QStyle::State_MouseOver) ? AppTheme::kSurfaceMuted : AppTheme::kSurface));
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it crisp
    // under antialiasing and inside the card.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::kCardRadius, AppTheme::kCardRadius);

    const QRect inner
        = card.adjusted(kCustomerListMargin, kCustomerListMargin, -kCustomerListMargin, -kCustomerListMargin);
    const QRect badge(inner.left(), card.center().y() - kBadge / 2, kBadge, kBadge);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(AppTheme::kPrimary));
    painter->drawEllipse(badge);
    QFont bold = option.font;
    bold.setBold(true);
    bold.setPixelSize(AppTheme::kSubtitlePx);
    painter->setFont(bold);
    painter->setPen(QColor(AppTheme::kOnPrimary));
    painter->drawText(badge, Qt::AlignCenter, index.data(CustomerListModel::BadgeRole).toString());

    const QRect edit = editButtonRect(card);
    const int textLeft = badge.right() + AppTheme::kGapMedium;
    // Text ends one gap before the edit button, and longer strings are elided to this width so
    // they cannot run under the buttons.
    const int textWidth = edit.left() - AppTheme::kGap - textLeft;
    int y = inner.top();
    painter->setPen(QColor(AppTheme::kText));
    const QString name = QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, textWidth);
    painter->drawText(QRect(textLeft, y, textWidth, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
    y += kLineHeight;
    QFont body = option.font;
    body.setPixelSize(AppTheme::kSmallPx + 1);
    painter->setFont(body);
    painter->setPen(QColor(AppTheme::kTextSecondary));
    for (const QString &line : index.data(CustomerListModel::LinesRole).toStringList()) {
        painter->drawText(QRect(textLeft, y, textWidth, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(body).elidedText(line, Qt::ElideRight, textWidth));
        y += kLineHeight;
    }
    const QString pricelist = index.data(CustomerListModel::PricelistRole).toString();
    if (!pricelist.isEmpty()) {
        const QColor orange(AppTheme::kWarningText);
        // A 16-pixel icon in a 20-pixel line sits centred with 2 pixels above it; the text starts
        // 20 pixels in, leaving 4 pixels after the icon.
        painter->drawPixmap(textLeft, y + 2, CustomIcons::materialIcon(QStringLiteral("local_offer"), 16, orange));
        QFont small = body;
        small.setPixelSize(AppTheme::kSmallPx);
        small.setWeight(QFont::DemiBold);
        painter->setFont(small);
        painter->setPen(orange);
        painter->drawText(QRect(textLeft + 20, y, textWidth - 20, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(pricelist, Qt::ElideRight, textWidth - 20));
    }
    const int icon = AppTheme::kBarIconSize;
    const auto drawButton = [&](const QRect &area, const QString &name, QRgb color) {
        // QRect::center() rounds down on even sizes, hence the + 1: in a button spanning 264 to
        // 299 the centre is 281, so a 24-pixel icon would cover 270 to 293, with 6 pixels free on
        // both sides.
        painter->drawPixmap(area.center().x() - icon / 2 + 1, area.center().y() - icon / 2 + 1,
            CustomIcons::materialIcon(name, icon, QColor(color)));
    };
    drawButton(edit, QStringLiteral("edit"), AppTheme::kPrimary);
    drawButton(detailButtonRect(card), QStringLiteral("info_outline"), AppTheme::kTextMedium);
    painter->restore();
}

bool CustomerCardDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.isValid()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QRect card = option.rect.adjusted(0, 0, 0, -AppTheme::kGap);
            // The edit button is tested first because it lies inside the card. The detail button
            // needs no test of its own, as it falls into the card branch.
            if (editButtonRect(card).contains(mouse->position().toPoint()))
                Q_EMIT editRequested(index.row());
            else if (card.contains(mouse->position().toPoint()))
                Q_EMIT detailRequested(index.row());
            // Any left release on a valid row counts as handled, including one in the gap below
            // the card, which emits nothing.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool CustomerCardDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QRect card = option.rect.adjusted(0, 0, 0, -AppTheme::kGap);
    QString tip;
    if (editButtonRect(card).contains(event->pos()))
        tip = TranslationExtension::tr(QStringLiteral("edit_customer"));
    else if (detailButtonRect(card).contains(event->pos()))
        tip = TranslationExtension::tr(QStringLiteral("customer_details"));
    // Away from both buttons the base class decides about a tooltip.
    if (tip.isEmpty())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}
