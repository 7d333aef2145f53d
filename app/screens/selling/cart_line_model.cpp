/*
 * Shows cart lines as painted cards. The model keeps its own copy of the lines; follow compares a
 * new list with it and reports the rows that differ, and data turns a line into ready-made texts
 * by role. The delegate works from those texts alone. sizeHint and paint work out the same rows,
 * gaps and wrap decision separately, so a change to a card's layout must be made in both. They
 * share the fonts and name widths cached in the delegate, which start afresh when the list's font
 * changes.
 */
#include "screens/selling/cart_line_model.h"

#include "icons/custom_icons.h"
#include "providers/selling/cart_line_edit.h"
#include "theme/app_theme.h"
#include "utils/changed_span.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int kPadX = AppTheme::kGapMedium;
constexpr int kPadY = AppTheme::kGap;
constexpr int kRowGap = AppTheme::kGapSmall;
constexpr int kSerialIcon = 16;
// The chip's frame around its text: 10 px of padding each side, 2 px above and below, a 1 px border.
constexpr int kChipPadX = 11;
constexpr int kChipPadY = 3;

// The card's rows: the name's rows, the serial row, the bottom row (chip beside the two amounts).
struct CardHeights
{
    int name = 0;
    int serials = 0;
    int bottom = 0;
    // The serial row brings its gap along only when there is one, while the gap above the bottom
    // row is always counted. paint moves down by the same amounts.
    int total() const { return kPadY + name + (serials > 0 ? kRowGap + serials : 0) + kRowGap + bottom + kPadY; }
};

} // namespace

// ---- CartLineModel ----

bool CartLineModel::showsAlike(const CartItem &a, const CartItem &b)
{
    // Lists what the card's texts are made from. A field newly shown on the card must be added
    // here, or follow would see no difference and the row would keep its old picture. Prices and
    // quantities are compared exactly.
    return a.productId == b.productId && a.productName == b.productName && a.price == b.price
        && a.quantity == b.quantity && a.isWeight == b.isWeight && a.productType == b.productType
        && a.packagingId == b.packagingId && a.packagingName == b.packagingName && a.originalPrice == b.originalPrice
        && a.serialNumbers == b.serialNumbers;
}

// The difference comes as one run of rows: where it starts and how many old and new lines it
// covers. Rows present on both sides are overwritten, and the surplus is then removed or inserted.
// With a start of 2, one old and three new lines, row 2 is overwritten and rows 3 and 4 are
// inserted; with a start of 1, three old and one new, row 1 is overwritten and rows 2 and 3 go.
void CartLineModel::follow(const QList<CartItem> &items)
{
    const changedspan::Span span = changedspan::between(m_lines, items, &CartLineModel::showsAlike);
    const qsizetype kept = std::min(span.oldCount, span.newCount);
    for (qsizetype i = 0; i < kept; ++i)
        m_lines[span.start + i] = items.at(span.start + i);
    if (kept > 0)
        Q_EMIT dataChanged(index(int(span.start)), index(int(span.start + kept - 1)));
    if (span.oldCount > kept) {
        // Views count on the rows changing between the begin and end calls. The last row passed is
        // inclusive, hence the -1.
        beginRemoveRows({}, int(span.start + kept), int(span.start + span.oldCount - 1));
        m_lines.remove(span.start + kept, span.oldCount - kept);
        endRemoveRows();
    }
    if (span.newCount > kept) {
        beginInsertRows({}, int(span.start + kept), int(span.start + span.newCount - 1));
        for (qsizetype i = kept; i < span.newCount; ++i)
            m_lines.insert(span.start + i, items.at(span.start + i));
        endInsertRows();
    }
    // Lines alike on the card may still differ in what the editor starts from (notes and the like).
    for (qsizetype i = 0; i < items.size() && i < m_lines.size(); ++i)
        m_lines[i] = items.at(i);
}

QVariant CartLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const CartItem &item = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return item.productName;
    case SerialsRole:
        return item.serialNumbers.isEmpty() ? QString()
                                            : QString::number(item.serialNumbers.size()) + QStringLiteral(" Serial");
    case QuantityRole:
        return quantityChipText(item);
    case UnitPriceRole:
        return unitPriceText(item);
    case OriginalPriceRole:
        // Needs both the special-price mark and a stored normal price; an empty text tells the
        // delegate to draw a single price.
        return item.isSpecialPrice() && item.originalPrice ? numfmt::formatCounterBaht(*item.originalPrice) : QString();
    case TotalRole:
        return totalText(item);
    default:
        return {};
    }
}

QString CartLineModel::quantityChipText(const CartItem &item)
{
    QString text
        = TranslationExtension::tr(QStringLiteral("qty")) + QStringLiteral(": ") + CartLineEdit::quantityLabel(item);
    if (item.packagingId >= 1 && item.packagingName)
        text += u' ' + *item.packagingName;
    return text;
}

// Uses the word for a piece when the packaging id is 0 or below, otherwise the packaging's name,
// or nothing if none is set.
QString CartLineModel::unitPriceText(const CartItem &item)
{
    const QString unit = item.packagingId <= 0 ? QStringLiteral("ชิ้น") : item.packagingName.value_or(QString());
    return numfmt::formatCounterBaht(item.price) + QStringLiteral(" ต่อ") + unit;
}

// The product goes to the formatter unrounded: price 35 and quantity 1.5 give 52.5.
QString CartLineModel::totalText(const CartItem &item)
{
    return numfmt::formatCounterBaht(item.price * item.quantity);
}

// ---- CartLineDelegate ----

CartLineDelegate::CartLineDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// The height check catches the first call, when the default m_measuredIn could equal the list's
// font with nothing measured yet. Name widths measured in the old font are useless in the new one
// and are cleared with it. The reference returned is to the cached member, so a call with another
// font changes what it shows.
const CartLineDelegate::Fonts &CartLineDelegate::fontsOf(const QFont &base) const
{
    if (base == m_measuredIn && m_fonts.nameHeight > 0)
        return m_fonts;
    m_measuredIn = base;
    m_nameAdvance.clear();
    Fonts fonts { base, base, base, base, base, base };
    fonts.name.setBold(true);
    fonts.chip.setPixelSize(AppTheme::kSmallPx);
    fonts.chip.setWeight(QFont::DemiBold);
    fonts.struck.setPixelSize(AppTheme::kSmallPx);
    fonts.struck.setStrikeOut(true);
    fonts.special.setWeight(QFont::DemiBold);
    fonts.total.setBold(true);
    fonts.total.setPixelSize(AppTheme::kSubtitlePx);
    const QFontMetrics name(fonts.name);
    fonts.nameHeight = name.height();
    fonts.nameSpacing = name.lineSpacing();
    fonts.bodyHeight = QFontMetrics(fonts.body).height();
    fonts.chipHeight = QFontMetrics(fonts.chip).height() + 2 * kChipPadY;
    fonts.totalHeight = QFontMetrics(fonts.total).height();
    m_fonts = fonts;
    return m_fonts;
}

// Takes off both side paddings and the edit mark with its gap. The second name row uses this width
// too, so it does not run under the mark.
int CartLineDelegate::nameWidth(int cardWidth)
{
    return cardWidth - 2 * kPadX - AppTheme::kIconSize - AppTheme::kGapSmall;
}

// A name exactly as wide as the space stays on one row. The cache is keyed by the text alone,
// which holds only because fontsOf empties it when the font changes, so the fonts passed must come
// from there.
bool CartLineDelegate::nameWraps(const QString &name, const Fonts &fonts, int width) const
{
    auto known = m_nameAdvance.constFind(name);
    if (known == m_nameAdvance.cend())
        known = m_nameAdvance.insert(name, QFontMetrics(fonts.name).horizontalAdvance(name));
    return *known > width;
}

QSize CartLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // As wide as the list shows, less the list's spacing at both sides.
    const auto *view = qobject_cast<const QListView *>(option.widget);
    // Must match the card width paint receives, or a name could wrap in one and not in the other.
    // Without a list view the width of the option's rectangle serves.
    const int width = view ? view->viewport()->width() - 2 * view->spacing() : option.rect.width();
    const Fonts &fonts = fontsOf(option.font);
    CardHeights heights;
    const bool wraps = nameWraps(index.data(CartLineModel::NameRole).toString(), fonts, nameWidth(width));
    // The row is at least as high as the edit mark beside it. A wrapped name needs one line
    // spacing down to its second row plus that row's height.
    heights.name = std::max(AppTheme::kIconSize, wraps ? fonts.nameSpacing + fonts.nameHeight : fonts.nameHeight);
    if (!index.data(CartLineModel::SerialsRole).toString().isEmpty())
        heights.serials = std::max(kSerialIcon, fonts.bodyHeight);
    heights.bottom = std::max(fonts.chipHeight, fonts.bodyHeight + fonts.totalHeight);
    return { std::max(0, width), heights.total() };
}

// Walks y down the card row by row; each step must equal what sizeHint added for that row. The
// painter is shared with the other rows, so its state is saved here and restored at the end.
void CartLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect card = option.rect;
    const Fonts &fonts = fontsOf(option.font);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // A 1 px pen is centred on its path, so half a pixel inward keeps the whole border inside the
    // card.
    frame.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::kCardRadius, AppTheme::kCardRadius);
    painter->fillPath(
        frame, QColor(option.state & QStyle::State_MouseOver ? AppTheme::kPrimaryTint : AppTheme::kSurface));
    painter->setPen(QPen(QColor(AppTheme::kDivider), 1));
    painter->drawPath(frame);

    const int left = card.left() + kPadX;
    const int right = card.right() - kPadX;
    int y = card.top() + kPadY;
    // QRect::right() is the last pixel inside, so the +1 puts the mark's last column exactly on
    // right: were right 287 and the mark 20 px wide, it would start at 268.
    painter->drawPixmap(QPoint(right - AppTheme::kIconSize + 1, y),
        CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kTextHint)));

    // The name: its first row as far as it breaks, the rest on a second row cut with an ellipsis.
    const QString name = index.data(CartLineModel::NameRole).toString();
    const int width = nameWidth(card.width());
    painter->setFont(fonts.name);
    painter->setPen(QColor(AppTheme::kText));
    const QFontMetrics nameMetrics(fonts.name);
    int nameHeight = fonts.nameHeight;
    if (!nameWraps(name, fonts, width)) {
        painter->drawText(QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    } else {
        QTextLayout layout(name, fonts.name);
        QTextOption wrap;
        // A long name without a break point is cut inside a word rather than running past the
        // width.
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(width);
        layout.endLayout();
        const int taken = std::max(1, first.textLength());
        painter->drawText(
            QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name.left(taken).trimmed());
        painter->drawText(QRect(left, y + nameMetrics.lineSpacing(), width, nameMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, nameMetrics.elidedText(name.mid(taken).trimmed(), Qt::ElideRight, width));
        nameHeight += nameMetrics.lineSpacing();
    }
    y += std::max(AppTheme::kIconSize, nameHeight);

    const QString serials = index.data(CartLineModel::SerialsRole).toString();
    if (!serials.isEmpty()) {
        y += kRowGap;
        const int rowHeight = std::max(kSerialIcon, fonts.bodyHeight);
        const QColor blue(AppTheme::kPrimaryDark);
        painter->drawPixmap(QPoint(left, y + (rowHeight - kSerialIcon) / 2),
            CustomIcons::materialIcon(QStringLiteral("qr_code"), kSerialIcon, blue));
        painter->setFont(fonts.body);
        painter->setPen(blue);
        painter->drawText(QRect(left + kSerialIcon + AppTheme::kGapSmall, y, width, rowHeight),
            Qt::AlignLeft | Qt::AlignVCenter, serials);
        y += rowHeight;
    }
    y += kRowGap;

    // The bottom row: the quantity chip at the left, the unit price over the line total at the right.
    const QFontMetrics chipMetrics(fonts.chip);
    // The same expression as in sizeHint. The chip sits on the bottom edge of this height, while
    // the two amounts start from its top.
    const int bottom = std::max(fonts.chipHeight, fonts.bodyHeight + fonts.totalHeight);
    const QString chip = index.data(CartLineModel::QuantityRole).toString();
    const QRect chipRect(
        left, y + bottom - fonts.chipHeight, chipMetrics.horizontalAdvance(chip) + 2 * kChipPadX, fonts.chipHeight);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(chipRect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(pill, QColor(AppTheme::kPrimaryTint));
    painter->setPen(QPen(QColor(AppTheme::kPrimaryTintBorder), 1));
    painter->drawPath(pill);
    painter->setFont(fonts.chip);
    painter->setPen(QColor(AppTheme::kPrimaryDark));
    painter->drawText(chipRect, Qt::AlignCenter, chip);

    const QString unit = index.data(CartLineModel::UnitPriceRole).toString();
    const QString original = index.data(CartLineModel::OriginalPriceRole).toString();
    const QRect unitRow(
        chipRect.right() + AppTheme::kGap, y, right - chipRect.right() - AppTheme::kGap, fonts.bodyHeight);
    if (original.isEmpty()) {
        painter->setFont(fonts.body);
        painter->setPen(QColor(AppTheme::kTextSecondary));
        painter->drawText(unitRow, Qt::AlignRight | Qt::AlignVCenter, unit);
    } else {
        // The normal price struck through and smaller, then the special price in blue.
        painter->setFont(fonts.special);
        painter->setPen(QColor(AppTheme::kPrimaryDark));
        // The leading space is part of the measured width and so becomes the gap between the two
        // prices.
        const QString special = u' ' + unit;
        const int specialWidth = QFontMetrics(fonts.special).horizontalAdvance(special);
        painter->drawText(unitRow, Qt::AlignRight | Qt::AlignVCenter, special);
        painter->setFont(fonts.struck);
        painter->setPen(QColor(AppTheme::kTextHint));
        // Ends the struck price where the special one begins: with a special text 90 px wide, the
        // right edge moves 90 px left.
        painter->drawText(unitRow.adjusted(0, 0, -specialWidth, 0), Qt::AlignRight | Qt::AlignVCenter, original);
    }
    painter->setFont(fonts.total);
    painter->setPen(QColor(AppTheme::kPrimaryDark));
    painter->drawText(QRect(unitRow.left(), y + fonts.bodyHeight, unitRow.width(), fonts.totalHeight),
        Qt::AlignRight | Qt::AlignVCenter, index.data(CartLineModel::TotalRole).toString());
    painter->restore();
}
