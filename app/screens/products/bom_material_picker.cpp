/*
 * Runs the dialog in which one material and its quantity are chosen. Typed search text goes to the
 * BomProvider as a request, and the provider's change signal brings refresh(), which hands the new
 * list to the model and shows either the rows or the "none found" page. The delegate reads a row
 * solely through the model's roles, so the two must agree on what each role holds. A click leads
 * to select(), which keeps a copy of the product; confirm() then parses the quantity, stores the
 * answer and accepts, in that order.
 */
#include "screens/products/bom_material_picker.h"

#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "providers/products/bom_provider.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"
#include "widgets/record_list_model.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("BomMaterialPicker");
constexpr int kMaterialRowHeight = 72;

// Numbered from above Qt::UserRole so that they cannot collide with Qt's own roles such as
// DisplayRole.
enum MaterialRole { MaterialBarcodeRole = Qt::UserRole + 1, MaterialCostRole, MaterialRawRole, MaterialChosenRole };

// Draws a material row: the name in bold, the barcode, the type tag and the cost; the chosen
// row tinted with a check mark.
class MaterialRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Splits the padded area into three equal text lines: name, barcode, then tag and cost. With a
    // gap of 8, for example, a 72 pixel row leaves 56, and 56 / 3 gives lines of 18 pixels, the
    // remainder staying empty at the bottom.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool chosen = index.data(MaterialChosenRole).toBool();
        const bool raw = index.data(MaterialRawRole).toBool();
        // The view lends the same painter to row after row, so the font, pen and brush set below
        // must be undone by the matching restore().
        painter->save();
        painter->fillRect(option.rect, QColor(chosen ? AppTheme::kPrimaryTint : AppTheme::kSurface));
        painter->setPen(QColor(AppTheme::kDivider));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        const QRect area
            = option.rect.adjusted(AppTheme::kGap * 2, AppTheme::kGap, -AppTheme::kGap * 2, -AppTheme::kGap);
        // A chosen row gives up 28 pixels on the right, so a long name is elided before the check
        // mark instead of running under it.
        const int checkWidth = chosen ? 28 : 0;
        const int line = area.height() / 3;
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(QColor(AppTheme::kText));
        const int textWidth = area.width() - checkWidth;
        painter->drawText(QRect(area.left(), area.top(), textWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
        QFont small = option.font;
        small.setPixelSize(AppTheme::kSmallPx);
        painter->setFont(small);
        painter->setPen(QColor(AppTheme::kTextSecondary));
        painter->drawText(QRect(area.left(), area.top() + line, textWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
            index.data(MaterialBarcodeRole).toString());
        const QString tag = raw ? QStringLiteral("วัตถุดิบ") : QStringLiteral("สินค้าทั่วไป");
        const QFontMetrics metrics(small);
        // The 12 extra pixels leave 6 on either side of the centred tag text. The width must be
        // measured with the small font, which is the one the painter has set at this point.
        const QRect tagRect(area.left(), area.top() + 2 * line + 2, metrics.horizontalAdvance(tag) + 12, line - 4);
        const QColor tone(raw ? AppTheme::kWarning : AppTheme::kPrimary);
        painter->setPen(tone);
        painter->setBrush(QColor(raw ? AppTheme::kWarningTint : AppTheme::kPrimaryTint));
        painter->drawRoundedRect(tagRect, 4, 4);
        painter->drawText(tagRect, Qt::AlignCenter, tag);
        painter->setPen(QColor(AppTheme::kTextSecondary));
        painter->drawText(QRect(tagRect.right() + AppTheme::kGap * 2, tagRect.top(), textWidth, tagRect.height()),
            Qt::AlignLeft | Qt::AlignVCenter, index.data(MaterialCostRole).toString());
        if (chosen) {
            QFont mark = option.font;
            mark.setPixelSize(22);
            mark.setBold(true);
            painter->setFont(mark);
            painter->setPen(QColor(AppTheme::kPrimary));
            painter->drawText(QRect(area.right() - checkWidth, area.top(), checkWidth, area.height()), Qt::AlignCenter,
                QStringLiteral("✓"));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The fixed height is what makes setUniformItemSizes(true) on the list valid: the view may
        // measure one row and use the result for the rest.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kMaterialRowHeight);
    }
};

} // namespace

// The materials on offer, one row each, knowing which one is chosen.
class BomMaterialPicker::MaterialModel final : public RecordListModel<Product>
{
public:
    using RecordListModel<Product>::RecordListModel;

    // Keeps the id, not the row, so the mark stays on the right material when a search brings a
    // different list. The whole range is reported as changed, which repaints the old and the new
    // chosen row without looking either of them up; an empty model has no valid range and reports
    // nothing.
    void setChosen(std::optional<qint64> id)
    {
        m_chosen = id;
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1), { MaterialChosenRole });
    }

protected:
    QVariant dataOf(const Product &product, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            return product.name;
        case MaterialBarcodeRole:
            if (!product.barcode || product.barcode->isEmpty())
                return QString();
            // Depending on build settings, + on strings may yield a QStringBuilder expression; the
            // explicit QString gives QVariant a type it can hold.
            return QString(QStringLiteral("บาร์โค้ด: ") + *product.barcode);
        case MaterialCostRole:
            return QString(QStringLiteral("ต้นทุน: ฿") + numfmt::formatFixed(product.cost, 2));
        case MaterialRawRole:
            return product.productType == Product::kRawMaterial;
        case MaterialChosenRole:
            // An empty optional equals no id, so no row is marked before the first choice.
            return m_chosen == product.id;
        default:
            return {};
        }
    }

private:
    std::optional<qint64> m_chosen;
};

// Builds the widgets first and calls refresh() last, because refresh() needs the model and both
// pages. It sends no request itself: until the search text changes, the dialog lists what the
// holder already offers. The holder is kept by reference and must outlive the dialog.
BomMaterialPicker::BomMaterialPicker(BomProvider &holder, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_holder(holder)
{
    setObjectName(QStringLiteral("bomMaterialPicker"));
    setWindowTitle(QStringLiteral("เลือกวัตถุดิบ"));
    resize(600, 700);
    core::DialogFrame frame(this, QStringLiteral("เลือกวัตถุดิบ"));
    QVBoxLayout *column = frame.column();

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("bomMaterialSearch"));
    m_search->setPlaceholderText(QStringLiteral("ค้นหาวัตถุดิบ..."));
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    // textChanged also fires when the clear button empties the field, so clearing the search asks
    // again with an empty text.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // One request per change; the holder keeps only the latest answer.
        core::runDetached(m_holder.loadAvailableMaterials(text), kOwner);
    });

    m_listPages = new QStackedWidget(this);
    m_model = new MaterialModel(this);
    m_list = new QListView(m_listPages);
    m_list->setObjectName(QStringLiteral("bomMaterialList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new MaterialRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    // The choice is shown through MaterialChosenRole, not through the view's selection, which
    // would be lost when the model is reset.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    connect(m_list, &QListView::clicked, this, &BomMaterialPicker::select);
    m_listPages->addWidget(m_list);
    QLabel *none = detailkit::plain(QStringLiteral("ไม่พบวัตถุดิบ"), QStringLiteral("empty"), m_listPages);
    none->setObjectName(QStringLiteral("bomMaterialNone"));
    none->setAlignment(Qt::AlignCenter);
    m_listPages->addWidget(none);
    column->addWidget(m_listPages, 1);

    m_quantityRow = new QWidget(this);
    auto *quantityLine = new QHBoxLayout(m_quantityRow);
    quantityLine->setContentsMargins(0, 0, 0, 0);
    quantityLine->addWidget(
        detailkit::plain(QStringLiteral("ปริมาณต่อหน่วย:"), QStringLiteral("fieldLabel"), m_quantityRow));
    m_quantity = new QLineEdit(m_quantityRow);
    m_quantity->setObjectName(QStringLiteral("bomMaterialQuantity"));
    m_quantity->setPlaceholderText(QStringLiteral("0.000"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The validator blocks characters that cannot lead to a match, but it lets unfinished input
    // stand, an empty field included. That is why confirm() parses the text again.
    m_quantity->setValidator(
        new QRegularExpressionValidator(QRegularExpression(BomProvider::quantityPattern()), m_quantity));
    quantityLine->addWidget(m_quantity, 1);
    quantityLine->addWidget(detailkit::plain(QStringLiteral("หน่วย"), QString(), m_quantityRow));
    m_quantityRow->setVisible(false);
    column->addWidget(m_quantityRow);

    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("bomMaterialCancel"));
    m_add = frame.addAction(QStringLiteral("เพิ่ม"), QStringLiteral("bomMaterialAdd"));
    // Stays disabled until select() has a product to add.
    m_add->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &BomMaterialPicker::confirm);

    connect(&m_holder, &core::ChangeNotifier::changed, this, &BomMaterialPicker::refresh);
    refresh();
}

BomMaterialPicker::~BomMaterialPicker() = default;

void BomMaterialPicker::refresh()
{
    // A new answer is a new list; the same shared list needs no reset of 100,000 rows.
    const QList<Product> &materials = m_holder.availableMaterials();
    // Lists that share one buffer have the same data pointer, so comparing pointer and size takes
    // the same time for ten rows as for 100,000. constData() matters here, as a detaching access
    // would give a list its own buffer and break the comparison.
    if (m_model->records().constData() != materials.constData() || m_model->records().size() != materials.size())
        m_model->setRecords(materials);
    // The page numbers follow the order of addWidget() in the constructor: 0 is the list, 1 the
    // "none found" label.
    m_listPages->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
}

// Copies the product out of the model, so a later search may replace the records without touching
// the choice. Choosing another material keeps a quantity that was already typed.
void BomMaterialPicker::select(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return;
    m_selected = m_model->at(index.row());
    m_model->setChosen(m_selected->id);
    m_quantityRow->setVisible(true);
    m_add->setEnabled(true);
    m_quantity->setFocus();
}

// Leaves the dialog open when the quantity does not parse, so the input can be corrected. After a
// cancel the answer is still empty, which is how the caller tells the two endings apart.
void BomMaterialPicker::confirm()
{
    if (!m_selected)
        return;
    const std::optional<double> quantity = BomProvider::parseQuantity(m_quantity->text());
    if (!quantity) {
        core::showSnack(
            parentWidget() ? parentWidget() : this, QStringLiteral("กรุณาระบุปริมาณที่ถูกต้อง"), core::SnackKind::Error);
        return;
    }
    // Must be set before accept(), since whoever waits for the dialog reads answer() once it has
    // finished.
    m_answer = Answer { *m_selected, *quantity };
    accept();
}
