/*
 * Builds a two-tab dialog in which one tap picks a product or a product group. The constructor
 * gives each tab a model over the offered records, a list view and a page of text for no matches,
 * then runs one search with empty text to fill the models. Each later edit of the search field
 * goes through search(), which swaps the row numbers in both models and turns each tab to its list
 * or its text. A tap runs back the same way, from view row to row number to record, and choose()
 * stores the record's id with the tab's type before it accepts the dialog.
 */
#include "screens/pins/pin_item_picker.h"

#include "core/ui/dialog_frame.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Pixels given to each text line of a row. paint() steps down by it and sizeHint() multiplies it,
// so a row's height fits what is drawn in it.
constexpr int kPickerLineHeight = 20;
enum PickerRole { PickerLinesRole = Qt::UserRole + 1 };

// The offered records and the rows of them the search lets through; a search replaces only the
// row numbers.
template <class Record> class OfferedRows : public QAbstractListModel
{
public:
    OfferedRows(QList<Record> records, QObject *parent)
        : QAbstractListModel(parent)
        , m_records(std::move(records))
    {
    }

    // The numbers must be valid positions in m_records, because recordAt() looks them up without a
    // check of its own. With rows {4, 9} the view has two rows, and its row 1 shows record 9.
    void showRows(QList<qsizetype> rows)
    {
        // A reset tells the view that its old indexes are void, so it reads the row count and the
        // data again instead of keeping positions from the last search.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // Takes a row of the view, not a record number, and needs it to be below rowCount(). data()
    // checks this first, and the click handlers pass on the row of a valid index.
    const Record &recordAt(int row) const { return m_records.at(m_rows.at(row)); }

    // The list is flat: the invalid root index holds the rows, and a valid parent is itself a row
    // and has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
            return {};
        const Record &record = recordAt(index.row());
        if (role == Qt::DisplayRole)
            return record.name;
        if (role == PickerLinesRole)
            return linesOf(record);
        return {};
    }

protected:
    // The grey lines under the name.
    virtual QStringList linesOf(const Record &record) const = 0;

private:
    QList<Record> m_records;
    QList<qsizetype> m_rows;
};

// A row: the name in bold, then its grey lines, over a rule.
class PickerRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The view uses one painter for many rows, so the pen and font set here are put back at the
    // end.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        painter->fillRect(option.rect, QColor(hovered ? AppTheme::kPrimaryTint : AppTheme::kSurface));
        painter->setPen(QColor(AppTheme::kDivider));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        const QRect area = option.rect.adjusted(AppTheme::kGapLarge, AppTheme::kGap, -AppTheme::kGapLarge, 0);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(QColor(AppTheme::kText));
        QRect line(area.left(), area.top(), area.width(), kPickerLineHeight);
        // The text is measured with the same bold font that draws it, so a name wider than the row
        // ends in an ellipsis instead of being clipped.
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, line.width()));
        QFont small = option.font;
        small.setPixelSize(AppTheme::kSmallPx);
        painter->setFont(small);
        painter->setPen(QColor(AppTheme::kTextSecondary));
        // The line moves down before each draw, which leaves the name's own line untouched: the
        // first grey line starts 20 pixels below the name, the second 40.
        for (const QString &text : index.data(PickerLinesRole).toStringList()) {
            line.translate(0, kPickerLineHeight);
            painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(small).elidedText(text, Qt::ElideRight, line.width()));
        }
        painter->restore();
    }

    // The height counts the name plus the grey lines. A product with its single grey line takes 2
    // * 20 pixels plus a gap above and below; a group with a variant count takes 3 * 20 plus the
    // same gaps.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int lines = 1 + int(index.data(PickerLinesRole).toStringList().size());
        return QSize(
            QStyledItemDelegate::sizeHint(option, index).width(), lines * kPickerLineHeight + 2 * AppTheme::kGap);
    }
};

QListView *pickerList(QAbstractItemModel *model, const QString &name, QWidget *parent)
{
    auto *list = new QListView(parent);
    list->setObjectName(name);
    list->setModel(model);
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    list->setItemDelegate(new PickerRowDelegate(list));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Without mouse tracking the view would hear of moves only while a button is held, and the
    // hover tint in the delegate depends on them.
    list->setMouseTracking(true);
    list->setFrameShape(QFrame::NoFrame);
    return list;
}

// A tab's pages: the list, or the text shown when nothing matches.
QStackedWidget *pickerPages(QListView *list, const QString &none, const QString &noneName, QWidget *parent)
{
    // The order of the pages is fixed: 0 is the list and 1 the text. search() switches by these
    // numbers.
    auto *pages = new QStackedWidget(parent);
    list->setParent(pages);
    pages->addWidget(list);
    QLabel *text = detailkit::plain(none, QStringLiteral("empty"), pages);
    text->setObjectName(noneName);
    text->setAlignment(Qt::AlignCenter);
    pages->addWidget(text);
    return pages;
}

} // namespace

class PinItemPicker::ProductRows final : public OfferedRows<Product>
{
public:
    using OfferedRows<Product>::OfferedRows;

protected:
    QStringList linesOf(const Product &product) const override
    {
        QString line = QStringLiteral("฿") + numfmt::formatGrouped(product.price, 2);
        // A barcode that is missing or empty leaves the price alone on the line, without a
        // dangling bullet.
        if (product.barcode && !product.barcode->isEmpty())
            line += QStringLiteral(" • ") + *product.barcode;
        return { line };
    }
};

class PinItemPicker::GroupRows final : public OfferedRows<ProductGroup>
{
public:
    using OfferedRows<ProductGroup>::OfferedRows;

protected:
    QStringList linesOf(const ProductGroup &group) const override
    {
        QStringList lines { QStringLiteral("฿") + numfmt::formatGrouped(group.basePrice, 2) };
        // The test asks whether a count is set, not how large it is, so a set count of 0 still
        // gets its line.
        if (group.variantCount)
            lines << QString::number(*group.variantCount) + QStringLiteral(" รายการ");
        return lines;
    }
};

PinItemPicker::PinItemPicker(qint64 position, PinManagementState::Offer offer, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_offer(std::move(offer))
{
    setObjectName(QStringLiteral("pinItemPicker"));
    const QString title = QStringLiteral("เลือกสินค้าสำหรับตำแหน่ง ") + QString::number(position);
    setWindowTitle(title);
    // Takes nine tenths of the width and seven tenths of the height of the parent's window: 400 by
    // 800 gives 360 by 560. Without a parent no size is set here.
    if (parent && parent->window())
        resize(parent->window()->width() * 9 / 10, parent->window()->height() * 7 / 10);
    core::DialogFrame frame(this, title);
    QVBoxLayout *column = frame.column();

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("pinPickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("ค้นหา..."));
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    connect(m_search, &QLineEdit::textChanged, this, &PinItemPicker::search);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pinPickerTabs"));
    // The model gets the same list that search() matches against. Both must keep the same order,
    // since only row numbers pass between them.
    m_productRows = new ProductRows(m_offer.products, this);
    m_productList = pickerList(m_productRows, QStringLiteral("pinPickerProducts"), m_tabs);
    m_productPages
        = pickerPages(m_productList, QStringLiteral("ไม่พบสินค้า"), QStringLiteral("pinPickerNoProduct"), m_tabs);
    // The number in the tab's title counts all offered products and is set once; a search does not
    // change it.
    m_tabs->addTab(
        m_productPages, QStringLiteral("สินค้า (") + QString::number(m_offer.products.size()) + QStringLiteral(")"));
    m_groupRows = new GroupRows(m_offer.groups, this);
    m_groupList = pickerList(m_groupRows, QStringLiteral("pinPickerGroups"), m_tabs);
    m_groupPages = pickerPages(m_groupList, QStringLiteral("ไม่พบกลุ่มสินค้า"), QStringLiteral("pinPickerNoGroup"), m_tabs);
    m_tabs->addTab(
        m_groupPages, QStringLiteral("กลุ่มสินค้า (") + QString::number(m_offer.groups.size()) + QStringLiteral(")"));
    column->addWidget(m_tabs, 1);
    connect(m_productList, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            choose(m_productRows->recordAt(index.row()).id, ProductPin::kProductType);
    });
    connect(m_groupList, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            choose(m_groupRows->recordAt(index.row()).id, ProductPin::kGroupType);
    });

    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("pinPickerCancel"));
    // The models start without rows and textChanged has not fired yet, so this call gives them
    // their first rows and picks each tab's page.
    search(QString());
}

PinItemPicker::~PinItemPicker() = default;

void PinItemPicker::search(const QString &text)
{
    m_productRows->showRows(PinManagementState::matchingProducts(m_offer.products, text));
    m_productPages->setCurrentIndex(m_productRows->rowCount() > 0 ? 0 : 1);
    m_groupRows->showRows(PinManagementState::matchingGroups(m_offer.groups, text));
    m_groupPages->setCurrentIndex(m_groupRows->rowCount() > 0 ? 0 : 1);
}

void PinItemPicker::choose(qint64 id, qint64 type)
{
    // The answer is stored first because accept() ends the dialog and the caller may then read
    // answer(). A dialog closed without a choice leaves it unset.
    m_answer = Answer { id, type };
    accept();
}
