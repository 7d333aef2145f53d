/*
 * Shows the variants proposed for a product group in an editable table and sends the ticked ones
 * back to be created. loadPreview asks ProductGroupProvider for the proposal, fills m_state from
 * it and has the model reset the table; ticks and typed amounts then pass through the model into
 * m_state. The model's selectionChanged leads to refreshCounts, which rewrites the counters and
 * the confirm button. onConfirmGenerate reads the ticked rows from m_state, asks the user and
 * calls the provider. Both coroutines can resume after the screen is gone, so they test a QPointer
 * before touching members again.
 */
#include "screens/product_groups/product_group_preview_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/product_groups/product_group_provider.h"
#include "screens/product_groups/variant_preview_model.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/tag_kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

const QString kOwner = QStringLiteral("ProductGroupPreviewScreen");

using Column = VariantPreviewModel::Column;

// The price and cost editors keep digits with at most two decimals and no sign.
class MoneyDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the base class build the editor and only adds a validator to it. The pattern accepts
    // "12", "12.", ".5" and an empty text, and refuses "12.345" and "-1" while they are typed.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a line edit can take the validator; another kind of editor is returned as the base
        // made it. The validator is a child of the line edit, so it goes when the editor closes.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*\\.?\\d{0,2}$")), line));
        return editor;
    }
};

// The profit in bold, green when 0 or more and red below.
class ProfitDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call comes first because it fills the option from the model; the colour and bold
    // font set after it would otherwise be overwritten. The sign is taken from ProfitToneRole, not
    // from the cell's text, which is already formatted.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool negative = index.data(VariantPreviewModel::ProfitToneRole).toString() == u"negative";
        option->palette.setColor(QPalette::Text, QColor::fromRgba(negative ? AppTheme::kDanger : AppTheme::kSuccess));
        option->font.setBold(true);
    }
};

} // namespace

ProductGroupPreviewScreen::ProductGroupPreviewScreen(
    core::AppScope &scope, qint64 groupId, QList<ProductGroupAttribute> attributes, QWidget *parent)
    : QWidget(parent)
    , m_groups(scope.get<ProductGroupProvider>())
    , m_groupId(groupId)
    , m_attributes(std::move(attributes))
{
    setObjectName(QStringLiteral("ProductGroupPreviewScreen"));
    auto *scaffold = PageScaffold::fill(this, QStringLiteral("ตัวอย่างสินค้าที่จะสร้าง"));
    // The order in which pages are added fixes their indexes, which showPage uses as bare numbers:
    // 0 is the table, 1 the spinner, 2 the "nothing found" text.
    m_pages = new QStackedWidget(scaffold->body());
    scaffold->bodyLayout()->addWidget(m_pages);

    auto *content = new QWidget(m_pages);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildHeader());
    m_table = new QTableView(content);
    m_table->setObjectName(QStringLiteral("variantTable"));
    // The model keeps a reference to m_state rather than a copy, so the table, the counters and
    // the confirmation work on the same rows.
    m_model = new VariantPreviewModel(m_state, m_table);
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setColumnWidth(Column::Check, 40);
    m_table->setColumnWidth(Column::Number, 40);
    m_table->setColumnWidth(Column::Name, 200);
    m_table->setColumnWidth(Column::Attributes, 150);
    m_table->setColumnWidth(Column::Price, 100);
    m_table->setColumnWidth(Column::Cost, 100);
    // A view does not take ownership of its delegates, so each one gets the table as parent.
    m_table->setItemDelegateForColumn(Column::Price, new MoneyDelegate(m_table));
    m_table->setItemDelegateForColumn(Column::Cost, new MoneyDelegate(m_table));
    m_table->setItemDelegateForColumn(Column::Profit, new ProfitDelegate(m_table));
    // Opens an editor as soon as a price or cost cell becomes current; the model's flags keep the
    // other columns from being edited.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The heading of the tick column serves as the "select all" box; clicks on other headings do
    // nothing here.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == Column::Check)
            toggleAll();
    });
    connect(m_model, &VariantPreviewModel::selectionChanged, this, [this] { refreshCounts(); });
    column->addWidget(m_table, 1);

    auto *footer = new QWidget(content);
    AppTheme::setVariant(footer, QStringLiteral("panel"));
    auto *footerRow = new QHBoxLayout(footer);
    auto *footerText = new QVBoxLayout();
    m_footerCount = detailkit::line(QString(), QStringLiteral("sectionTitle"), footer);
    m_footerCount->setObjectName(QStringLiteral("variantFooterCount"));
    footerText->addWidget(m_footerCount);
    footerText->addWidget(
        detailkit::line(QStringLiteral("💡 เคล็ดลับ: คลิกที่ช่อง Checkbox เพื่อเลือก/ยกเลิกการสร้างสินค้าแต่ละรายการ"),
            QStringLiteral("muted"), footer));
    footerRow->addLayout(footerText, 1);
    m_confirm = new QPushButton(footer);
    m_confirm->setObjectName(QStringLiteral("variantConfirmButton"));
    connect(m_confirm, &QPushButton::clicked, this, [this] { core::runDetached(onConfirmGenerate(), kOwner); });
    footerRow->addWidget(m_confirm);
    column->addWidget(footer);
    m_pages->addWidget(content);

    auto *spinner = new BusyIndicator(QColor(AppTheme::kPrimary), 40, m_pages);
    m_pages->addWidget(spinner);
    auto *nothing = detailkit::line(QStringLiteral("ไม่พบข้อมูล"), QString(), m_pages);
    nothing->setObjectName(QStringLiteral("variantPreviewNothing"));
    nothing->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(nothing);
    // Sets a page and the counter texts before the load starts. m_loading is still false here, so
    // the choice depends on whether the provider already holds a preview.
    showPage();
    refreshCounts();
    core::afterFrame(this, [this] { core::runDetached(loadPreview(), kOwner); });
}

// Creates the labels empty and keeps pointers to them; refreshCounts writes their texts. It
// parents the header to m_pages, which therefore has to exist before the call.
QWidget *ProductGroupPreviewScreen::buildHeader()
{
    auto *header = new QWidget(m_pages);
    AppTheme::setVariant(header, QStringLiteral("panel"), QStringLiteral("info"));
    auto *column = new QVBoxLayout(header);
    auto *top = new QHBoxLayout();
    auto *names = new QVBoxLayout();
    m_groupName = detailkit::line(QString(), QStringLiteral("pageTitle"), header);
    m_groupName->setObjectName(QStringLiteral("variantGroupName"));
    m_groupDescription = detailkit::line(QString(), QStringLiteral("muted"), header);
    names->addWidget(m_groupName);
    names->addWidget(m_groupDescription);
    top->addLayout(names, 1);
    auto *box = new QWidget(header);
    AppTheme::setVariant(box, QStringLiteral("tile"));
    auto *boxColumn = new QVBoxLayout(box);
    m_counter = detailkit::line(QString(), QStringLiteral("bigFigure"), box);
    m_counter->setObjectName(QStringLiteral("variantCounter"));
    m_counter->setAlignment(Qt::AlignCenter);
    boxColumn->addWidget(m_counter);
    boxColumn->addWidget(
        detailkit::line(QStringLiteral("สินค้าที่เลือก"), QStringLiteral("muted"), box), 0, Qt::AlignHCenter);
    top->addWidget(box);
    column->addLayout(top);
    auto *chips = new QHBoxLayout();
    m_totalChip = tagkit::tag(QString(), QStringLiteral("primary"), header);
    m_categoryChip = tagkit::tag(QString(), QStringLiteral("neutral"), header);
    m_priceChip = tagkit::tag(QString(), QStringLiteral("success"), header);
    for (QLabel *chip : { m_totalChip, m_categoryChip, m_priceChip })
        chips->addWidget(chip);
    chips->addStretch(1);
    column->addLayout(chips);
    return header;
}

// Loading wins over everything else, so a preview the provider holds from earlier is hidden behind
// the spinner while a new one is fetched.
void ProductGroupPreviewScreen::showPage()
{
    if (m_loading)
        m_pages->setCurrentIndex(1);
    else if (!m_groups.previewResponse())
        m_pages->setCurrentIndex(2);
    else
        m_pages->setCurrentIndex(0);
}

// Rewrites every text that depends on the selection, the preview or m_generating. The selected
// count comes from m_state and the total from the provider's response, so 3 ticked rows of 12 give
// "3 / 12"; without a response the total is 0.
void ProductGroupPreviewScreen::refreshCounts()
{
    const qsizetype selected = m_state.selectedCount();
    const qint64 total = m_groups.previewResponse() ? m_groups.previewResponse()->totalVariants : 0;
    m_counter->setText(QStringLiteral("%1 / %2").arg(selected).arg(total));
    m_footerCount->setText(QStringLiteral("เลือกแล้ว %1 รายการ").arg(selected));
    // Nothing ticked, or a generation under way, blocks the button. onConfirmGenerate repeats both
    // tests because it is public and can be called without the button.
    m_confirm->setEnabled(selected > 0 && !m_generating);
    m_confirm->setText(m_generating ? QStringLiteral("กำลังสร้าง...") : QStringLiteral("ยืนยันการสร้าง (%1)").arg(selected));
    m_confirm->setIcon(m_generating ? QIcon()
                                    : QIcon(CustomIcons::materialIcon(QStringLiteral("check_circle"),
                                        AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    // Without a preview the group's labels keep the texts they had.
    if (const auto &preview = m_groups.previewResponse()) {
        const ProductGroup &group = preview->productGroup;
        m_groupName->setText(group.name);
        m_groupDescription->setText(group.description.value_or(QString()));
        // A missing or empty description hides the label, so no blank line is left under the name.
        m_groupDescription->setVisible(group.description && !group.description->isEmpty());
        m_totalChip->setText(QStringLiteral("จำนวนสินค้าทั้งหมด: %1").arg(preview->totalVariants));
        m_categoryChip->setText(QStringLiteral("หมวดหมู่: ") + group.categoryName.value_or(QStringLiteral("-")));
        m_priceChip->setText(
            QStringLiteral("ราคาฐาน: ") + numfmt::formatFixed(group.basePrice, 2) + QStringLiteral(" ฿"));
    }
}

// Goes through the model instead of m_state, so that the cell, the heading tick and the counters
// are told of the change.
void ProductGroupPreviewScreen::setRowSelected(qsizetype row, bool selected)
{
    m_model->setSelected(int(row), selected);
}

void ProductGroupPreviewScreen::toggleAll()
{
    m_model->toggleAll();
}

// Switches to the spinner, awaits the provider, then refills the rows and shows the page that fits
// the outcome. An exception becomes a message that is shown once the page has been switched back.
QCoro::Task<void> ProductGroupPreviewScreen::loadPreview()
{
    // Turns null when the screen is destroyed, which can happen during the await. It lives in the
    // coroutine's frame, so it can be read even then.
    const QPointer<ProductGroupPreviewScreen> alive(this);
    m_loading = true;
    showPage();
    QString failure;
    try {
        co_await m_groups.previewVariants(m_groupId, m_attributes);
        if (!alive)
            co_return;
        // m_state has to be filled before the model's reload below, since the reset makes the view
        // read the rows again.
        if (const auto &preview = m_groups.previewResponse())
            m_state.fill(*preview);
    } catch (...) {
        // The text is taken inside the handler, where the exception is still current. Only a local
        // is written, because the screen may be gone; the test after the block decides that.
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return;
    // Cleared before showPage, which would otherwise stay on the spinner.
    m_loading = false;
    m_model->reload();
    refreshCounts();
    showPage();
    if (!failure.isEmpty())
        showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + failure, Kind::Error);
}

// Asks for confirmation, sends the ticked variants and leaves the page on success. On failure the
// page stays as it was, with ticks and amounts kept for another try.
QCoro::Task<void> ProductGroupPreviewScreen::onConfirmGenerate()
{
    if (m_generating)
        co_return;
    // Taken once, before the question, so the number the user agrees to is the number sent,
    // whatever happens to the rows in between.
    const QList<ProductVariantPreview> variants = m_state.selectedVariants();
    if (variants.isEmpty()) {
        showSnack(this, QStringLiteral("กรุณาเลือกสินค้าอย่างน้อย 1 รายการ"), Kind::Warning);
        co_return;
    }
    const QPointer<ProductGroupPreviewScreen> alive(this);
    questionkit::Question question
        = questionkit::confirmQuestion(QStringLiteral("variantGenerateQuestion"), QStringLiteral("ยืนยันการสร้างสินค้า"),
            QStringLiteral("คุณต้องการสร้างสินค้า %1 รายการใช่หรือไม่?").arg(variants.size()), QStringLiteral("ยืนยัน"));
    question.confirmVariant = QString();
    const bool yes = co_await questionkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    // Set only after a yes, so a declined question leaves the button as it was; refreshCounts then
    // disables it and shows the progress text.
    m_generating = true;
    refreshCounts();
    QString failure;
    try {
        const ProductGroupGenerateResponse answer
            = co_await m_groups.generateVariants(m_groupId, m_attributes, variants);
        if (!alive)
            co_return;
        m_generating = false;
        // The message and the navigator lookup both need this screen, so they come before the pop.
        // The true tells whoever opened the page that products were created, and nothing touches
        // the screen after it.
        showSnack(this, QStringLiteral("สร้างสินค้าสำเร็จ %1 รายการ").arg(answer.createdProductsCount), Kind::Success);
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
        co_return;
    } catch (...) {
        failure = describeCurrentFailure();
    }
    // Only the failure path gets here, as success has already returned. The screen may have been
    // closed while the request ran.
    if (!alive)
        co_return;
    // Reset before refreshCounts, so that the button is enabled again and shows its count.
    m_generating = false;
    refreshCounts();
    showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + failure, Kind::Error);
}
