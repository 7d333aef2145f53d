/*
 * Shows one of three bodies in a modal dialog, a busy indicator, a notice or a list, and turns a
 * tapped row into the dialog's answer. The list draws its entries through a delegate that paints
 * two text lines over the style's own item background. A click runs through choose(), which stores
 * the row and accepts; pickProduct() then reads that row back and asks the same model for its
 * product. A row number therefore means something only together with the model the dialog was
 * built on.
 */
#include "screens/promotions/promotion_picker_dialog.h"

#include "core/ui/dialog_frame.h"
#include "models/promotions/promotion_picker_model.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The entry's name over its second line, a check mark after an entry already chosen.
class PickerEntryDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // With the text cleared the style draws only the item's background and states; left in, it
        // would appear a second time beneath the two lines painted below.
        item.text.clear();
        const QWidget *view = item.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
        QString name = index.data(Qt::DisplayRole).toString();
        if (index.data(PromotionPickerModel::MarkedRole).toBool())
            name += QStringLiteral("  ✓");
        const QString detail = index.data(PromotionPickerModel::DetailRole).toString();
        const QRect area
            = item.rect.adjusted(AppTheme::kGap, AppTheme::kGapSmall, -AppTheme::kGap, -AppTheme::kGapSmall);
        // The two lines stack from the top of the padded area, and sizeHint() reserves exactly
        // this: two font heights plus kGapSmall above and below. With a font height of 16 and a
        // gap of 4 that makes 2 * 16 + 2 * 4 = 40. Change both methods together or the second line
        // gets cut.
        const int line = item.fontMetrics.height();
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(QPalette::Text));
        painter->drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
            item.fontMetrics.elidedText(name, Qt::ElideRight, area.width()));
        painter->setPen(item.palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(area.left(), area.top() + line, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
            item.fontMetrics.elidedText(detail, Qt::ElideRight, area.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        return QSize(item.rect.width(), 2 * item.fontMetrics.height() + 2 * AppTheme::kGapSmall);
    }
};

} // namespace

PromotionPickerDialog::PromotionPickerDialog(PromotionPickerModel *model, Options options, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("promotionPickerDialog"));
    // From here on the model is deleted with the dialog, so a caller must not use it after the
    // dialog is gone.
    m_model->setParent(this);
    core::DialogFrame frame(this, options.title);
    // Loading is tested before the row count, since a model that is still being filled has no rows
    // either and would show the empty notice. In both of these branches m_list stays null.
    if (options.loading) {
        frame.column()->addWidget(new BusyIndicator(QColor::fromRgba(AppTheme::kPrimary), 40, this), 1);
    } else if (m_model->rowCount() == 0) {
        auto *notice = new QLabel(options.emptyText, this);
        notice->setObjectName(QStringLiteral("promotionPickerEmpty"));
        notice->setTextFormat(Qt::PlainText);
        notice->setAlignment(Qt::AlignCenter);
        AppTheme::setVariant(notice, QStringLiteral("muted"));
        frame.column()->addWidget(notice, 1);
    } else {
        m_list = new QListView(this);
        m_list->setObjectName(QStringLiteral("promotionPickerList"));
        m_list->setModel(m_model);
        m_list->setItemDelegate(new PickerEntryDelegate(m_list));
        // Holds because sizeHint() gives the same height for each row; it lets the view measure
        // one entry instead of the whole catalogue.
        m_list->setUniformItemSizes(true);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });
        frame.column()->addWidget(m_list, 1);
    }
    if (options.withCancel)
        frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("promotionPickerCancel"));
    // The wide form leaves one large gap on each side of the parent's window but never gets
    // narrower than 400: with a gap of 16, a window of 1000 gives 968, and one of 420 gives 400
    // rather than 388.
    if (options.wide && parent && parent->window())
        resize(std::max(400, parent->window()->width() - 2 * AppTheme::kGapLarge), 500);
    else
        resize(400, 500);
}

void PromotionPickerDialog::choose(int row)
{
    // The method is public, so the row may come from elsewhere than a click; one outside the model
    // leaves the dialog open and unanswered.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Stored before accept(), because whoever waits for the dialog to finish reads answer() from
    // then on.
    m_chosen = row;
    accept();
}

QCoro::Task<std::optional<Product>> PromotionPickerDialog::pickProduct(
    QWidget *parent, PromotionPickerModel *model, Options options)
{
    auto *dialog = new PromotionPickerDialog(model, std::move(options), parent);
    // Maps the stored row to a product through the dialog's own model, so it may run only while
    // the dialog exists. No chosen row gives no product.
    const std::function<std::optional<Product>()> read = [dialog]() -> std::optional<Product> {
        if (!dialog->answer())
            return std::nullopt;
        return dialog->model()->productAt(*dialog->answer());
    };
    const std::optional<Product> chosen = co_await core::askDialog<Product>(dialog, read);
    co_return chosen;
}
