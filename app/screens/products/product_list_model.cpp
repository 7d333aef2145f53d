/*
 * Products are served to a table view as one row each, and a delegate paints the product column's
 * three lines. The model owns the products but only refers to the selection and the thumbnail
 * cache: ticks are read from the selection at each query, and a tick by the user goes out as a
 * signal for the owner to store. Pictures that arrive later and selection changes made elsewhere
 * come back as dataChanged, so just the affected cells are drawn again.
 */
#include "screens/products/product_list_model.h"

#include "icons/custom_icons.h"
#include "providers/products/product_list_state.h"
#include "screens/products/product_screen_kit.h"
#include "theme/app_theme.h"
#include "utils/image_url_helper.h"

#include <QPainter>

namespace {
// The product list screen repeats this height (76) as the view's section size and the thumbnail's
// 50 as its icon size; change them together.
constexpr int kRowHeight = 76;
constexpr int kThumbnail = 50;
} // namespace

ProductListModel::ProductListModel(ProductSelection &selection, productkit::ThumbnailCache &thumbnails, QObject *parent)
    : QAbstractTableModel(parent)
    , m_selection(selection)
    , m_thumbnails(thumbnails)
{
    connect(&m_thumbnails, &productkit::ThumbnailCache::loaded, this, &ProductListModel::pictureArrived);
}

void ProductListModel::setProducts(QList<Product> products)
{
    // The swap has to happen between begin and end: the reset makes views drop the indexes they
    // hold for the old rows.
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
}

void ProductListModel::selectionChanged()
{
    // With no rows the last index would be row -1, which is invalid, so nothing is sent. With 20
    // products the range is rows 0 to 19 of the pick column.
    if (!m_products.isEmpty())
        Q_EMIT dataChanged(index(0, SelectColumn), index(rowCount() - 1, SelectColumn), { Qt::CheckStateRole });
}

void ProductListModel::pictureArrived(const QString &url)
{
    // The cache reports the full address, so each product's own is expanded the same way as in
    // data() before comparing. The loop goes on after a match because several products may share
    // one picture.
    for (int row = 0; row < m_products.size(); ++row) {
        if (ImageUrlHelper::getFullImageUrl(m_products.at(row).imageUrl) == url)
            Q_EMIT dataChanged(index(row, PictureColumn), index(row, PictureColumn), { Qt::DecorationRole });
    }
}

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_products.size());
}

int ProductListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    // An empty QVariant tells the view to use its default, here for bad indexes and below for each
    // role a column does not answer.
    if (!index.isValid() || index.row() >= m_products.size())
        return {};
    const Product &product = m_products.at(index.row());
    switch (index.column()) {
    case SelectColumn:
        if (role == Qt::CheckStateRole)
            return m_selection.contains(product.id) ? Qt::Checked : Qt::Unchecked;
        break;
    case PictureColumn:
        if (role == Qt::DecorationRole) {
            const QString url = ImageUrlHelper::getFullImageUrl(product.imageUrl);
            const QPixmap picture = m_thumbnails.picture(url);
            // Until the picture is there an icon stands in, coloured by the active state;
            // pictureArrived later makes the view ask again.
            if (!picture.isNull())
                return picture;
            return CustomIcons::materialIcon(
                QStringLiteral("inventory_2"), 32, QColor(product.isActive ? AppTheme::kPrimary : AppTheme::kTextHint));
        }
        // The screen sizes this column to its contents, so this hint sets its width whether or not
        // a picture has been loaded.
        if (role == Qt::SizeHintRole)
            return QSize(kThumbnail + AppTheme::kGapLarge, kRowHeight);
        break;
    case ProductColumn:
        switch (role) {
        case Qt::DisplayRole:
            return product.name;
        case BarcodeLineRole:
            return ProductListState::barcodeLine(product);
        case MissingBarcodeRole:
            return !product.barcode.has_value();
        case PriceLineRole:
            return ProductListState::priceLine(product);
        case ActiveRole:
            return product.isActive;
        default:
            break;
        }
        break;
    case StatusColumn:
        if (role == Qt::DisplayRole)
            return ProductListState::statusLabel(product.isActive);
        if (role == Qt::ForegroundRole)
            return QColor(product.isActive ? AppTheme::kSuccessText : AppTheme::kErrorText);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    case MenuColumn:
        if (role == Qt::DecorationRole)
            return CustomIcons::materialIcon(
                QStringLiteral("more_vert"), AppTheme::kBarIconSize, QColor(AppTheme::kTextMedium));
        if (role == Qt::ToolTipRole)
            return QStringLiteral("ตัวเลือก");
        break;
    default:
        break;
    }
    return {};
}

bool ProductListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != SelectColumn || role != Qt::CheckStateRole)
        return false;
    const qint64 id = m_products.at(index.row()).id;
    // The selection is not written here. The receiver must store the pick while the signal is
    // being delivered, because the dataChanged that follows makes the view read the tick back from
    // the selection.
    Q_EMIT productPicked(id, value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index, { Qt::CheckStateRole });
    return true;
}

Qt::ItemFlags ProductListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.column() == SelectColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void ProductRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // initStyleOption has filled in the name; with the text cleared, the style draws only the
    // cell's background and the three lines are painted on top.
    base.text.clear();
    base.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

    const bool active = index.data(ProductListModel::ActiveRole).toBool();
    const bool missing = index.data(ProductListModel::MissingBarcodeRole).toBool();
    const QRect area = option.rect.adjusted(AppTheme::kGap, AppTheme::kGap, -AppTheme::kGap, -AppTheme::kGap);
    // Three equal lines, rounded down: an area 62 high gives lines of 20 at offsets 0, 20 and 40,
    // with 2 pixels left at the bottom.
    const int line = area.height() / 3;
    painter->save();
    QFont nameFont = option.font;
    nameFont.setBold(true);
    painter->setFont(nameFont);
    painter->setPen(QColor(active ? AppTheme::kText : AppTheme::kTextHint));
    const QFontMetrics nameMetrics(nameFont);
    painter->drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width()));

    // Each line is shortened with the metrics of the very font it is drawn in, since bold, italic
    // and smaller text differ in width.
    QFont barcodeFont = option.font;
    barcodeFont.setItalic(missing);
    painter->setFont(barcodeFont);
    // The hint colour serves two cases: an inactive product, or an active one without a barcode.
    painter->setPen(QColor(!active || missing ? AppTheme::kTextHint : AppTheme::kTextSecondary));
    const QFontMetrics barcodeMetrics(barcodeFont);
    painter->drawText(QRect(area.left(), area.top() + line, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
        barcodeMetrics.elidedText(
            index.data(ProductListModel::BarcodeLineRole).toString(), Qt::ElideRight, area.width()));

    QFont priceFont = option.font;
    priceFont.setPixelSize(AppTheme::kSmallPx);
    painter->setFont(priceFont);
    painter->setPen(QColor(active ? AppTheme::kSuccessText : AppTheme::kTextHint));
    const QFontMetrics priceMetrics(priceFont);
    painter->drawText(QRect(area.left(), area.top() + 2 * line, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
        priceMetrics.elidedText(index.data(ProductListModel::PriceLineRole).toString(), Qt::ElideRight, area.width()));
    painter->restore();
}

QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The width stays the standard one; the height is fixed because the standard hint knows
    // nothing of the three lines.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
}
