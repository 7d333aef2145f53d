/*
 * Turns sale records into list rows and paints each one as a card. The view asks the model for a
 * row's whole Sale under SaleRole, and the delegate works the card inwards from both edges: icon
 * box at the left, arrow and total at the right, then the title and subtitle lines in the width
 * that remains. The helpers in saleshistory supply the wording, so the model's display text and
 * the painted title agree.
 */
#include "screens/sales/sale_list_model.h"

#include "icons/custom_icons.h"
#include "providers/sales/sales_history.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

// Lets a whole Sale travel inside a QVariant: dataOf wraps it for SaleRole and paint unwraps it
// again.
Q_DECLARE_METATYPE(Sale)

namespace {

// Height of the painted card alone; sizeHint adds the gap below it and paint takes the same gap
// off, so the two must change together.
constexpr int kCardHeight = 96;
constexpr int kIconBox = 48;

// The subtitle lines of a card: the time, the customer and the status (with its colour).
struct CardLines
{
    // The status is the last entry, and paint relies on that place to choose the line drawn in
    // statusColor.
    QStringList lines;
    QColor statusColor;
};

CardLines cardLines(const Sale &sale)
{
    CardLines out;
    // Time and customer are left out when the sale lacks them, so the list holds one to three
    // entries. A customer id without a name gives no line.
    if (sale.createdAt)
        out.lines << saleshistory::cardTimeText(*sale.createdAt);
    if (sale.customerId && sale.customerName)
        out.lines << QStringLiteral("👤 ") + *sale.customerName;
    out.lines << QStringLiteral("สถานะ: ") + saleshistory::statusText(sale.status);
    out.statusColor
        = QColor(saleshistory::isSuccessStatus(sale.status) ? AppTheme::kSuccessText : AppTheme::kWarningText);
    return out;
}

} // namespace

QVariant SaleListModel::dataOf(const Sale &sale, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return saleshistory::billTitle(sale);
    case SaleRole:
        return QVariant::fromValue(sale);
    default:
        return {};
    }
}

SaleListItemDelegate::SaleListItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize SaleListItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // As wide as the list shows, whatever width the item had before a scroll bar came.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The viewport's width already leaves out a visible vertical scroll bar; the option's
    // rectangle serves when the widget is not an item view.
    return { view ? view->viewport()->width() : option.rect.width(), kCardHeight + AppTheme::kGap };
}

void SaleListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Sale sale = index.data(SaleListModel::SaleRole).value<Sale>();
    // Fonts, pens and hints changed below are undone by the restore at the end, so the next row
    // starts with the painter as the view set it up.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -AppTheme::kGap);
    QPainterPath frame;
    // Half a pixel inwards puts a one-pixel outline on pixel centres, so antialiasing does not
    // smear it over two rows of pixels.
    frame.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::kCardRadius, AppTheme::kCardRadius);
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The refund tint wins over the hover tint, so a refund card looks the same under the mouse.
    const QColor fill(sale.isRefund ? AppTheme::kWarningTint : (hovered ? AppTheme::kPrimaryTint : AppTheme::kSurface));
    painter->fillPath(frame, fill);
    painter->setPen(
        QPen(QColor(sale.isRefund ? AppTheme::kAccentOrange : AppTheme::kDivider), sale.isRefund ? 1.5 : 1));
    painter->drawPath(frame);

    // Leading icon box.
    const QRect iconBox(card.left() + AppTheme::kCardPadding, card.center().y() - kIconBox / 2, kIconBox, kIconBox);
    QPainterPath box;
    box.addRoundedRect(iconBox, AppTheme::kControlRadius, AppTheme::kControlRadius);
    const QColor accent(sale.isRefund ? AppTheme::kAccentOrange : AppTheme::kPrimary);
    painter->fillPath(box, sale.isRefund ? QColor(AppTheme::kWarningTintBorder) : QColor(AppTheme::kPrimaryTint));
    const QPixmap icon = CustomIcons::materialIcon(
        sale.isRefund ? QStringLiteral("undo") : QStringLiteral("receipt"), AppTheme::kBarIconSize, accent);
    painter->drawPixmap(iconBox.center() - QPoint(AppTheme::kBarIconSize / 2, AppTheme::kBarIconSize / 2), icon);

    // Trailing total and arrow.
    const int arrowLeft = card.right() - AppTheme::kCardPadding - AppTheme::kIconSize;
    painter->drawPixmap(QPoint(arrowLeft, card.center().y() - AppTheme::kIconSize / 2),
        CustomIcons::materialIcon(
            QStringLiteral("arrow_forward_ios"), AppTheme::kIconSize, QColor(AppTheme::kTextHint)));
    QFont strong = option.font;
    strong.setBold(true);
    strong.setPixelSize(AppTheme::kSubtitlePx);
    painter->setFont(strong);
    painter->setPen(QColor(AppTheme::kText));
    const QString total = numfmt::formatBaht(sale.total);
    // Measured after the bold font is set, because this width decides where the title and subtitle
    // lines must end.
    const int totalWidth = painter->fontMetrics().horizontalAdvance(total);
    const QRect totalRect(arrowLeft - AppTheme::kGap - totalWidth, card.top(), totalWidth, card.height());
    painter->drawText(totalRect, Qt::AlignVCenter | Qt::AlignRight, total);

    // Title, badge and subtitle lines.
    const int textLeft = iconBox.right() + AppTheme::kGapMedium;
    const int textRight = totalRect.left() - AppTheme::kGap;
    int y = card.top() + AppTheme::kGapMedium;
    const QString title = saleshistory::billTitle(sale);
    painter->drawText(QRect(textLeft, y, textRight - textLeft, painter->fontMetrics().height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(title, Qt::ElideRight, textRight - textLeft));
    if (sale.isRefund) {
        const int badgeLeft = textLeft + painter->fontMetrics().horizontalAdvance(title) + AppTheme::kGap;
        QFont small = option.font;
        small.setPixelSize(AppTheme::kSmallPx);
        painter->setFont(small);
        const QString badge = QStringLiteral("คืนเงิน");
        const QRect badgeRect(badgeLeft, y + 2, painter->fontMetrics().horizontalAdvance(badge) + AppTheme::kGap * 2,
            painter->fontMetrics().height() + 2);
        QPainterPath pill;
        pill.addRoundedRect(badgeRect, badgeRect.height() / 2.0, badgeRect.height() / 2.0);
        painter->fillPath(pill, QColor(AppTheme::kAccentOrange));
        painter->setPen(QColor(AppTheme::kOnPrimary));
        painter->drawText(badgeRect, Qt::AlignCenter, badge);
    }
    // The painter may hold the badge's small font by now, so the title's height comes from the
    // bold font itself; the subtitles start equally low with or without a badge.
    y += QFontMetrics(strong).height() + AppTheme::kGapSmall;
    QFont body = option.font;
    body.setPixelSize(AppTheme::kSmallPx);
    painter->setFont(body);
    const CardLines lines = cardLines(sale);
    for (qsizetype i = 0; i < lines.lines.size(); ++i) {
        const bool status = i == lines.lines.size() - 1;
        painter->setPen(status ? lines.statusColor : QColor(AppTheme::kTextSecondary));
        painter->drawText(QRect(textLeft, y, textRight - textLeft, painter->fontMetrics().height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(lines.lines.at(i), Qt::ElideRight, textRight - textLeft));
        y += painter->fontMetrics().height() + 1;
    }
    painter->restore();
}
