/*
 * Builds the small widgets that the stock pages share and draws the rows of the product list. The
 * builders return widgets owned by the parent they are given, and report what the user picks
 * through a callback instead of keeping it. For product lists, ProductListModel answers a role for
 * each part of a row, and the delegate paints the row from those roles without creating a widget
 * per product. The chosen product is held in the model, not in the view's selection, so a page
 * highlights a row by calling setChosen().
 */
#include "screens/stock/stock_look.h"

#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/stock/transfer_line_edit.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"
#include "widgets/tag_kit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace stocklook {

namespace {

// Must leave room for two lines of text: paint() takes 4 pixels off the top and bottom, so 56
// leaves 48, which is 24 for the name and 24 for the barcode.
constexpr int kProductRowHeight = 56;

// Name and barcode at the left, the price at the right, a tint under the chosen row.
class ProductRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws in layers: the tint first, then the divider, then the texts, so that a tint never
    // covers them. All content comes from the index's roles.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view goes on using the same painter for other rows, so the pen and font set here are
        // put back by restore() at the end.
        painter->save();
        const QRect box = option.rect.adjusted(AppTheme::kGap, 4, -AppTheme::kGap, -4);
        // The chosen row keeps its tint under the pointer, because hover is tested only when the
        // row is not the chosen one.
        if (index.data(ProductListModel::ChosenRole).toBool())
            painter->fillRect(option.rect, QColor(AppTheme::kPrimaryTint));
        else if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, QColor(AppTheme::kSurfaceMuted));
        painter->setPen(QColor(AppTheme::kDivider));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        const QString price = index.data(ProductListModel::PriceRole).toString();
        QFont bold = option.font;
        bold.setBold(true);
        // The price's width in bold plus a gap is kept free at the right, so the name is cut with
        // an ellipsis before it reaches the price. With no price the width is 0 and the name may
        // use the whole box.
        const int priceWidth = price.isEmpty() ? 0 : QFontMetrics(bold).horizontalAdvance(price) + AppTheme::kGap;
        const QRect texts = box.adjusted(0, 0, -priceWidth, 0);
        painter->setFont(bold);
        painter->setPen(QColor(AppTheme::kText));
        painter->drawText(texts.adjusted(0, 0, 0, -box.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, texts.width()));
        painter->setFont(option.font);
        painter->setPen(QColor(AppTheme::kTextSecondary));
        painter->drawText(texts.adjusted(0, box.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            index.data(ProductListModel::BarcodeRole).toString());
        if (!price.isEmpty()) {
            painter->setFont(bold);
            painter->setPen(QColor(AppTheme::kPrimaryDark));
            painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, price);
        }
        painter->restore();
    }

    // Gives all rows one height, which is what setUniformItemSizes() in useProductRows() relies
    // on.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kProductRowHeight);
    }
};

} // namespace

// An empty text shows nothing, so a caller may pass on a message without testing it first.
void tell(const QWidget *from, const QString &text, bool ok)
{
    if (!text.isEmpty())
        core::showSnack(from, text, ok ? core::SnackKind::Success : core::SnackKind::Error);
}

QLabel *adjustmentBadge(const QString &status, QWidget *parent)
{
    if (status == u"draft")
        return tagkit::tag(QStringLiteral("แบบร่าง"), QStringLiteral("warning"), parent);
    if (status == u"confirmed")
        return tagkit::tag(QStringLiteral("ยืนยันแล้ว"), QStringLiteral("success"), parent);
    return tagkit::tag(status, QStringLiteral("neutral"), parent);
}

// With `cancelledWord` false a cancelled transfer falls through to the last line and shows the raw
// status in the neutral tone.
QLabel *transferBadge(const QString &status, bool cancelledWord, QWidget *parent)
{
    if (status == u"draft")
        return tagkit::tag(QStringLiteral("แบบร่าง"), QStringLiteral("warning"), parent);
    if (status == u"completed")
        return tagkit::tag(QStringLiteral("เสร็จสิ้น"), QStringLiteral("success"), parent);
    if (status == u"cancelled" && cancelledWord)
        return tagkit::tag(QStringLiteral("ยกเลิก"), QStringLiteral("error"), parent);
    return tagkit::tag(status, QStringLiteral("neutral"), parent);
}

// `values` runs parallel to `buttons`: entry i is the value of chip i, and the shorter of the two
// lists ends the loop. An empty `value` equals an empty entry, so the chip that stands for no
// filter is selected when nothing is set.
void Chips::select(const std::optional<QString> &value, const QList<std::optional<QString>> &values) const
{
    for (qsizetype i = 0; i < buttons.size() && i < values.size(); ++i) {
        const bool selected = values.at(i) == value;
        buttons.at(i)->setChecked(selected);
        AppTheme::setVariant(buttons.at(i), selected ? QString() : QStringLiteral("secondary"));
    }
}

// No chip starts out selected; the caller shows the current choice with Chips::select(). The
// buttons are not an exclusive group, so select() is also what clears the previous chip.
Chips makeChips(QWidget *parent, const QString &namePrefix,
    const QList<std::pair<QString, std::optional<QString>>> &choices,
    std::function<void(std::optional<QString>)> onChoose)
{
    Chips chips;
    chips.bar = new QWidget(parent);
    auto *row = new QHBoxLayout(chips.bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(detailkit::strong(QStringLiteral("สถานะ: "), std::nullopt, chips.bar));
    for (qsizetype i = 0; i < choices.size(); ++i) {
        auto *chip = new QPushButton(choices.at(i).first, chips.bar);
        chip->setObjectName(namePrefix + QString::number(i));
        chip->setCheckable(true);
        const std::optional<QString> value = choices.at(i).second;
        // A click on a checkable button toggles it, so tapping the selected chip would turn it
        // off. Setting it checked again undoes that before `onChoose` runs.
        QObject::connect(chip, &QPushButton::clicked, chips.bar, [onChoose, value, chip] {
            chip->setChecked(true);
            onChoose(value);
        });
        chips.buttons.append(chip);
        row->addWidget(chip);
    }
    row->addStretch(1);
    return chips;
}

QWidget *figure(const QString &value, const QString &label, QRgb color, const QString &valueName, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *shown = detailkit::strong(value, color, box);
    shown->setObjectName(valueName);
    shown->setAlignment(Qt::AlignCenter);
    column->addWidget(shown);
    QLabel *caption = detailkit::line(label, QStringLiteral("muted"), box);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return box;
}

QWidget *iconLine(const QString &icon, const QString &text, const QString &textName, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::kGapSmall);
    row->addWidget(detailkit::iconLabel(icon, 16, AppTheme::kTextHint, box));
    QLabel *shown = detailkit::line(text, QStringLiteral("muted"), box);
    shown->setObjectName(textName);
    row->addWidget(shown, 1);
    return box;
}

// The highlight may leave one row and reach another, so ChosenRole is announced as changed for all
// rows; the records themselves are not touched. An empty model has no first or last index to name,
// hence the test.
void ProductListModel::setChosen(std::optional<qint64> id)
{
    m_chosen = id;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), { ChosenRole });
}

QComboBox *unitChoice(const QList<ProductPackaging> &units, std::optional<qint64> selected, const QString &objectName,
    std::function<void(std::optional<qint64>)> onChoose, QWidget *parent)
{
    auto *choice = new QComboBox(parent);
    choice->setObjectName(objectName);
    // The base unit has no item data, and that is how the handler below tells it from a real unit.
    // Being the first entry, it stays shown when `selected` is empty or matches no unit.
    choice->addItem(QStringLiteral("ไม่มี (หน่วยพื้นฐาน)"));
    for (const ProductPackaging &unit : units) {
        choice->addItem(TransferLineEdit::unitText(unit), unit.id);
        if (selected == unit.id)
            choice->setCurrentIndex(choice->count() - 1);
    }
    // `activated` answers only to the user, so selecting an entry in the loop above never calls
    // `onChoose`. An entry without data is passed on as an empty value.
    QObject::connect(choice, &QComboBox::activated, choice, [choice, onChoose = std::move(onChoose)](int index) {
        const QVariant id = choice->itemData(index);
        onChoose(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    return choice;
}

// Supplies what ProductRowDelegate reads. PriceRole gives an empty QVariant unless prices are
// switched on, which makes the delegate reserve no room for one.
QVariant ProductListModel::dataOf(const Product &product, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return product.name;
    case BarcodeRole:
        return product.barcode && !product.barcode->isEmpty() ? *product.barcode : QStringLiteral("ไม่มีบาร์โค้ด");
    case PriceRole:
        return m_showsPrice ? QVariant(QString(QStringLiteral("฿") + numfmt::formatGrouped(product.price, 2)))
                            : QVariant();
    case ChosenRole:
        // False for every row while nothing is chosen, as an empty optional equals no id.
        return m_chosen == product.id;
    default:
        return {};
    }
}

void useProductRows(QListView *view)
{
    // A view does not take ownership of its delegate; making the view its parent frees the two
    // together.
    view->setItemDelegate(new ProductRowDelegate(view));
    // Spares the view from measuring each row, which matters with a very long catalogue.
    view->setUniformItemSizes(true);
    view->setMouseTracking(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
}

QListView *productList(ProductListModel *model, const QString &objectName, QWidget *parent)
{
    auto *view = new QListView(parent);
    view->setObjectName(objectName);
    view->setModel(model);
    useProductRows(view);
    return view;
}

QLineEdit *searchEntry(const QString &text, const QString &placeholder, const QString &objectName, QWidget *parent)
{
    // The text is set in the constructor, before a caller can connect to the entry, so it never
    // arrives as a change.
    auto *entry = new QLineEdit(text, parent);
    entry->setObjectName(objectName);
    entry->setPlaceholderText(placeholder);
    entry->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    return entry;
}

} // namespace stocklook
