/*
 * Paints the catalogue as tiles in a QListView and passes taps to callbacks. The model supplies
 * texts, flags and badge tones through its roles, and the delegate turns them into a picture
 * square, a name and price lines. Each model reset runs refresh, which picks one of three stacked
 * pages: tiles, empty text or progress. Tile size flows the other way: setColumns and resizeEvent
 * lead to layoutTiles, which writes it into the delegate before the view lays itself out again.
 */
#include "screens/selling/product_grid.h"

#include "icons/custom_icons.h"
#include "screens/selling/product_grid_model.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// One product tile: picture square with the stock badge, the name (three lines at most) and the
// price lines.
class ProductTileDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Written by layoutTiles and handed to the view by sizeHint; until the first layout it is an
    // invalid QSize.
    QSize tileSize;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return tileSize; }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view uses one painter for many tiles, so the pen, font and render hint set here must
        // be undone by the restore at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(
            AppTheme::kGapSmall, AppTheme::kGapSmall, -AppTheme::kGapSmall, -AppTheme::kGapSmall);
        const bool group = index.data(ProductGridModel::IsGroupRole).toBool();
        QPainterPath frame;
        frame.addRoundedRect(card, AppTheme::kCardRadius, AppTheme::kCardRadius);
        p->fillPath(frame, QColor(group ? AppTheme::kSurfaceSunken : AppTheme::kSurface));
        p->setPen(QColor(option.state & QStyle::State_MouseOver ? AppTheme::kPrimary : AppTheme::kDivider));
        p->drawPath(frame);

        const int pad = AppTheme::kGap;
        // The square is limited by the card's inner width and by 9/20 of its height, whichever is
        // smaller. A card of 180 by 280 with a pad of 8 gives min(164, 126) = 126. A card too
        // small for its padding gives 0, not a negative size.
        const int side = std::max(0, std::min(card.width() - 2 * pad, card.height() * 9 / 20));
        const QRect picture(card.left() + (card.width() - side) / 2, card.top() + pad, side, side);
        QPainterPath box;
        box.addRoundedRect(picture, AppTheme::kControlRadius, AppTheme::kControlRadius);
        p->fillPath(box, QColor(AppTheme::kPrimaryTint));
        const QString glyph = group                               ? QStringLiteral("category")
            : index.data(ProductGridModel::HasImageRole).toBool() ? QStringLiteral("image")
                                                                  : QStringLiteral("shopping_bag");
        const int iconSide = std::max(1, side / 2);
        p->drawPixmap(picture.left() + (side - iconSide) / 2, picture.top() + (side - iconSide) / 2,
            CustomIcons::materialIcon(glyph, iconSide, QColor(AppTheme::kPrimary)));

        // A group carries a fixed text because the model returns no badge for it; a product whose
        // stock is not to be shown yields an invalid QVariant and gets no pill.
        const QVariant badge
            = group ? QVariant(QStringLiteral("Variants")) : index.data(ProductGridModel::BadgeTextRole);
        if (badge.isValid()) {
            const QString tone = index.data(ProductGridModel::BadgeToneRole).toString();
            // The group test comes first since a group has no tone. Among products, whatever is
            // neither "positive" nor "zero" falls through to red.
            const QColor fill(group       ? AppTheme::kAccentPurple
                    : tone == u"positive" ? AppTheme::kAccentGreen
                                          : (tone == u"zero" ? AppTheme::kAccentOrange : AppTheme::kAccentRed));
            QFont f = option.font;
            f.setBold(true);
            f.setPixelSize(AppTheme::kSmallPx);
            p->setFont(f);
            const QString text = badge.toString();
            const int w = QFontMetrics(f).horizontalAdvance(text) + 2 * AppTheme::kGap;
            // The pill hangs from the picture's right edge, so a longer text makes it grow to the
            // left.
            const QRect r(picture.right() - w - AppTheme::kGapSmall, picture.top() + AppTheme::kGapSmall, w, 20);
            QPainterPath pill;
            pill.addRoundedRect(r, 10, 10);
            p->fillPath(pill, fill);
            p->setPen(QColor(AppTheme::kOnPrimary));
            p->drawText(r, Qt::AlignCenter, text);
        }

        QFont nameFont = option.font;
        nameFont.setPixelSize(AppTheme::kBodyPx);
        p->setFont(nameFont);
        p->setPen(QColor(AppTheme::kText));
        const QFontMetrics fm(nameFont);
        // Room for two price lines is kept even when there is no special price, so the normal
        // price sits at the same height on every tile of one size. A font height of 18 gives 2 *
        // 20 = 40.
        const int priceHeight = 2 * (fm.height() + 2);
        // The name gets what is left between the picture and the price block; on a very low tile
        // that is clamped to 0.
        const QRect nameRect(card.left() + pad, picture.bottom() + pad, card.width() - 2 * pad,
            std::max(0, card.bottom() - pad - priceHeight - picture.bottom() - pad));
        const QString name = index.data(Qt::DisplayRole).toString();
        // Three lines at most, and no more than the room above the price holds; the last cut with
        // an ellipsis, so a long name never runs into the price.
        const int lines = std::clamp(nameRect.height() / std::max(1, fm.height()), 1, 3);
        // The text is measured as one long line across all the permitted ones. With a width of
        // 160, two lines and an average character of 8, it is cut at 160 * 2 - 8 = 312 pixels.
        const QString shown = fm.elidedText(name, Qt::ElideRight, nameRect.width() * lines - fm.averageCharWidth());
        p->drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);

        QFont priceFont = option.font;
        priceFont.setPixelSize(AppTheme::kSubtitlePx);
        priceFont.setBold(true);
        const QVariant special = index.data(ProductGridModel::SpecialPriceTextRole);
        // A valid special price strikes out the normal one, and the special price is then drawn
        // without the stroke in the second reserved line.
        priceFont.setStrikeOut(special.isValid());
        p->setFont(priceFont);
        p->setPen(QColor(AppTheme::kPrimaryDark));
        const QRect priceRect(
            card.left() + pad, card.bottom() - pad - priceHeight, card.width() - 2 * pad, priceHeight / 2);
        p->drawText(
            priceRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(ProductGridModel::PriceTextRole).toString());
        if (special.isValid()) {
            priceFont.setStrikeOut(false);
            p->setFont(priceFont);
            p->setPen(QColor(AppTheme::kWarning));
            p->drawText(priceRect.translated(0, priceHeight / 2), Qt::AlignLeft | Qt::AlignVCenter, special.toString());
        }
        p->restore();
    }
};

} // namespace

ProductGrid::ProductGrid(ProductGridModel *model, std::function<void(const Product &)> onTap, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("productGrid"));
    m_stack = new QStackedLayout(this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("productGridView"));
    m_view->setViewMode(QListView::IconMode);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMovement(QListView::Static);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // A bar that is always there takes a constant width, which layoutTiles subtracts; the tile
    // size then does not depend on how many rows there are.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setMouseTracking(true);
    m_view->setModel(model);
    // layoutTiles casts the view's delegate to this type without a check, so any replacement must
    // be a ProductTileDelegate too.
    m_view->setItemDelegate(new ProductTileDelegate(m_view));
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("productGridEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextFormat(Qt::PlainText);
    auto *busyPage = new QWidget(this);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addStretch();
    busyLayout->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 32, busyPage), 0, Qt::AlignCenter);
    busyLayout->addStretch();
    // The order of these three calls fixes the page numbers refresh uses: 0 for tiles, 1 for the
    // empty text, 2 for progress.
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(busyPage);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) { tapRow(index.row()); });
    // Rows inserted after a reset need no refresh, because the model only appends to a first page
    // that is already on show.
    connect(model, &QAbstractItemModel::modelReset, this, &ProductGrid::refresh);
    // The model filled itself in its own constructor, before the connection above existed, so the
    // first page has to be chosen here.
    refresh();
}

void ProductGrid::setGroupTap(std::function<void(const ProductGroup &)> onGroupTap)
{
    m_onGroupTap = std::move(onGroupTap);
}

void ProductGrid::tapRow(int row)
{
    // The model's lists are indexed directly by row, so a row outside them stops here.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A group row ends here even without a group callback; productAt would only give an empty
    // product for it.
    if (m_model->isGroupAt(row)) {
        if (m_onGroupTap)
            m_onGroupTap(m_model->groupAt(row));
        return;
    }
    if (m_onTap)
        m_onTap(m_model->productAt(row));
}

void ProductGrid::refresh()
{
    // Loading is tested first, so a catalogue that has no rows yet shows progress and not the
    // empty text.
    if (m_model->isLoading()) {
        m_stack->setCurrentIndex(2);
    } else if (m_model->rowCount() == 0) {
        m_empty->setText(m_model->emptyText());
        m_stack->setCurrentIndex(1);
    } else {
        m_stack->setCurrentIndex(0);
    }
}

void ProductGrid::setColumns(int columns, double heightRatio)
{
    // The count is a divisor in layoutTiles, so it is kept at 1 or more.
    m_columns = std::max(1, columns);
    m_heightRatio = heightRatio;
    layoutTiles();
}

void ProductGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

void ProductGrid::layoutTiles()
{
    // The view may be hidden behind the progress page: work from the grid's own width.
    const int usable = width() - m_view->verticalScrollBar()->sizeHint().width() - 2 * m_view->frameWidth() - 2;
    // A usable width of 612 in three columns gives tiles 204 wide and, at a ratio of 1.5, 306
    // high. Below 90 per tile the minimum wins over the column count: 240 in three columns would
    // be 80, so tiles stay at 90 and only two fit in a row.
    const int side = std::max(90, usable / m_columns);
    auto *delegate = static_cast<ProductTileDelegate *>(m_view->itemDelegate());
    delegate->tileSize = QSize(side, int(side * m_heightRatio));
    // The grid cell and the delegate's size hint must agree, so both take the same value before
    // the items are laid out again.
    m_view->setGridSize(delegate->tileSize);
    m_view->doItemsLayout();
}
