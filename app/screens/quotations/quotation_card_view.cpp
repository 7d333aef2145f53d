/*
 * Turns each quotation into one card of a list. The model answers the text and id roles, while the
 * delegate reads the whole quotation by row from the model it holds by reference, so that model
 * has to outlive the delegate's use. sizeHint works out the card's height from which optional
 * fields are set, and paint walks down the same space with a running y, so a row added to one must
 * be added to the other. The static lines function gives the same content as plain text, which the
 * model returns for the accessible text role.
 */
#include "screens/quotations/quotation_card_view.h"

#include "icons/custom_icons.h"
#include "screens/quotations/quotation_look.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Height of one text row in pixels; sizeHint counts in it and paint steps by it.
constexpr int kLine = 24;
constexpr int kPad = AppTheme::kGapLarge;
constexpr int kGapBetween = AppTheme::kGap;

QString totalText(const Quotation &q)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(q.total, 2);
}

QString linesText(const Quotation &q)
{
    return QString::number(q.items.size()) + QStringLiteral(" รายการ");
}

} // namespace

// A quotation without an id, and a role not handled here, both give an invalid QVariant, so a
// caller has to check the id before using it.
QVariant QuotationListModel::dataOf(const Quotation &q, int role) const
{
    if (role == Qt::DisplayRole)
        return quotationlook::numberText(q);
    if (role == Qt::AccessibleTextRole)
        return QuotationCardDelegate::lines(q).join(u'\n');
    if (role == QuotationIdRole && q.id)
        return *q.id;
    return {};
}

QuotationCardDelegate::QuotationCardDelegate(const QuotationListModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

// Keeps the optional rows under the same conditions as paint: the customer and the validity date
// are left out when unset, so a card has four to six strings.
QStringList QuotationCardDelegate::lines(const Quotation &q)
{
    QStringList lines { quotationlook::numberText(q) + QStringLiteral(" · ") + quotationstatus::label(q.status) };
    if (q.customer)
        lines << q.customer->name;
    lines << QStringLiteral("สร้าง: ") + quotationlook::createdText(q);
    if (q.validUntil)
        lines << QStringLiteral("ยืนราคาถึง: ") + datetime::formatDate(*q.validUntil);
    lines << QStringLiteral("จำนวนรายการ ") + linesText(q) << QStringLiteral("ยอดรวม ") + totalText(q);
    return lines;
}

QSize QuotationCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Quotation &q = m_model.at(index.row());
    // The number row and the creation row are always there; customer and validity add one each.
    // With both set that is 4 rows, 4 * 24 = 96 pixels.
    const int rows = 2 + (q.customer ? 1 : 0) + (q.validUntil ? 1 : 0);
    // In paint's order: padding above and below, the rows, a one-pixel divider with a gap on
    // either side, then the caption and value rows of the footer. The last kGapBetween is the
    // space between cards, which paint takes off again half at the top and half at the bottom.
    const int height = kPad * 2 + rows * kLine + 1 + kGapBetween * 2 + kLine * 2 + kGapBetween;
    Q_UNUSED(option)
    // No width of its own: the list lays each card across its viewport, never wider (a width
    // taken from the option can be the whole view's, scroll bar included, and scroll sideways).
    return QSize(0, height);
}

void QuotationCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Quotation &q = m_model.at(index.row());
    // The view uses one painter for its items, so the font, pen, brush and render hint changed
    // below must be put back by restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, kGapBetween / 2, 0, -kGapBetween / 2);
    QPainterPath frame;
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp with
    // antialiasing on.
    frame.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::kCardRadius, AppTheme::kCardRadius);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->fillPath(frame, QColor(hovered ? AppTheme::kPrimaryTint : AppTheme::kSurface));
    painter->setPen(QColor(AppTheme::kDivider));
    painter->drawPath(frame);

    const QRect inner = card.adjusted(kPad, kPad, -kPad, -kPad);
    QFont bold = option.font;
    bold.setBold(true);
    QFont semi = option.font;
    semi.setWeight(QFont::DemiBold);
    int y = inner.top();

    // Number and status badge.
    const QString status = quotationstatus::label(q.status);
    QFont badgeFont = option.font;
    badgeFont.setPointSizeF(option.font.pointSizeF() * 0.85);
    badgeFont.setWeight(QFont::DemiBold);
    // The text is centred, so the extra 20 pixels leave 10 on each side of it.
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(status) + 20;
    const QRect badge(inner.right() - badgeWidth, y + 1, badgeWidth, kLine - 2);
    const QColor tone = quotationlook::statusColour(q.status);
    QColor pale = tone;
    // Alpha 30 of 255 makes the fill a faint wash of the status colour, about 12 percent.
    pale.setAlpha(30);
    painter->setPen(tone);
    painter->setBrush(pale);
    painter->drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->setFont(badgeFont);
    painter->drawText(badge, Qt::AlignCenter, status);
    painter->setFont(bold);
    painter->setPen(QColor(AppTheme::kPrimaryDark));
    // The number's width leaves out the badge and a gap, so the two never share space.
    painter->drawText(QRect(inner.left(), y, inner.width() - badgeWidth - kGapBetween, kLine),
        Qt::AlignVCenter | Qt::AlignLeft, quotationlook::numberText(q));
    y += kLine;

    // Draws one icon row and moves y on by a row; y is captured by reference, so a skipped
    // optional row leaves no hole. The font is set before the text is elided because the painter's
    // metrics follow its current font.
    const auto iconLine = [&](const QString &icon, const QString &text, const QColor &colour, const QFont &font) {
        constexpr int kIcon = 16;
        // Centres the icon in the row: (24 - 16) / 2 = 4 pixels from the top.
        painter->drawPixmap(inner.left(), y + (kLine - kIcon) / 2, CustomIcons::materialIcon(icon, kIcon, colour));
        const QRect area(
            inner.left() + kIcon + AppTheme::kGapSmall, y, inner.width() - kIcon - AppTheme::kGapSmall, kLine);
        painter->setFont(font);
        painter->setPen(colour);
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
            painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
        y += kLine;
    };
    if (q.customer)
        iconLine(QStringLiteral("person"), q.customer->name, QColor(AppTheme::kText), option.font);
    iconLine(QStringLiteral("calendar_today"), QStringLiteral("สร้าง: ") + quotationlook::createdText(q),
        QColor(AppTheme::kTextSecondary), option.font);
    if (q.validUntil)
        iconLine(QStringLiteral("event_available"), QStringLiteral("ยืนราคาถึง: ") + datetime::formatDate(*q.validUntil),
            quotationlook::validityColour(q), q.isExpired() ? semi : option.font);

    y += kGapBetween;
    painter->setPen(QColor(AppTheme::kDivider));
    painter->drawLine(inner.left(), y, inner.right(), y);
    y += 1 + kGapBetween;
    painter->setFont(option.font);
    painter->setPen(QColor(AppTheme::kTextSecondary));
    painter->drawText(
        QRect(inner.left(), y, inner.width(), kLine), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("จำนวนรายการ"));
    // Uses the same rectangle as the caption before it, aligned to the other side; y moves on only
    // after both are drawn.
    painter->drawText(
        QRect(inner.left(), y, inner.width(), kLine), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("ยอดรวม"));
    y += kLine;
    painter->setFont(bold);
    painter->setPen(QColor(AppTheme::kText));
    painter->drawText(QRect(inner.left(), y, inner.width(), kLine), Qt::AlignLeft | Qt::AlignVCenter, linesText(q));
    painter->setPen(QColor(AppTheme::kPrimaryDark));
    painter->drawText(QRect(inner.left(), y, inner.width(), kLine), Qt::AlignRight | Qt::AlignVCenter, totalText(q));
    painter->restore();
}
