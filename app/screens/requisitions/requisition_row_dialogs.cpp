/*
 * Two dialogs that together produce a RequisitionRow. RequisitionProductDialog lists the active
 * products that match the search; tapping one opens RequisitionRowDialog on top, which asks for
 * quantity and packaging. Confirming there stores the row in m_answer and accepts, and the product
 * dialog takes over that row as its own answer and closes too. The row dialog is also opened
 * directly with an existing row to edit it. Its working state is the quantity text and m_chosen,
 * and its refresh derives everything shown from those two.
 */
#include "screens/requisitions/requisition_row_dialogs.h"

#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "screens/projects/project_look.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/tap_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// An empty row means adding and a given row means editing; this decides the titles, the button
// text and the starting values.
RequisitionRowDialog::RequisitionRowDialog(
    qint64 productId, QString productName, std::optional<RequisitionRow> row, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_productId(productId)
    , m_productName(std::move(productName))
{
    const bool editing = row.has_value();
    setObjectName(QStringLiteral("requisitionRowDialog"));
    setModal(true);
    setMinimumWidth(440);
    // Reads the member, because the productName parameter has already been moved from.
    core::DialogFrame frame(this, (editing ? QStringLiteral("แก้ไข ") : QStringLiteral("เพิ่ม ")) + m_productName);
    QVBoxLayout *column = frame.column();
    column->addWidget(detailkit::line(QStringLiteral("จำนวน"), QStringLiteral("fieldLabel"), this));
    auto *entry = new QHBoxLayout;
    // A new row starts with quantity 1, so it can be confirmed at once.
    m_quantity = new QLineEdit(editing ? numfmt::formatShortest(row->quantity) : QStringLiteral("1"), this);
    m_quantity->setObjectName(QStringLiteral("requisitionQuantity"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited answers to typing and not to setText, so putting back the filtered text does not
    // call this handler again. The text is replaced only when the filter changed it.
    connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString &typed) {
        const QString kept = requisitionrows::keptQuantityText(typed);
        if (kept != typed)
            m_quantity->setText(kept);
        refresh();
    });
    entry->addWidget(m_quantity, 1);
    m_suffix = detailkit::line(QString(), QStringLiteral("muted"), this);
    entry->addWidget(m_suffix);
    column->addLayout(entry);

    m_units = requisitionrows::unitsOfProduct(productId, row);
    if (!m_units.isEmpty()) {
        column->addWidget(detailkit::line(
            editing ? QStringLiteral("เลือกหีบห่อ") : QStringLiteral("เลือกหีบห่อ (ถ้ามี)"), QStringLiteral("strong"), this));
        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        // Starts at -1 for the choice of no packaging, so m_chips holds unit i at position i + 1.
        // Two units give three chips, for -1, 0 and 1.
        for (int i = -1; i < m_units.size(); ++i) {
            const QString text = i < 0 ? QStringLiteral("ไม่ใช้")
                                       : m_units.at(i).name + QStringLiteral(" (")
                    + numfmt::formatShortest(m_units.at(i).perPackage) + QStringLiteral(" ชิ้น)");
            auto *chip = new QPushButton(text, this);
            chip->setObjectName(QStringLiteral("requisitionUnitChip"));
            chip->setCheckable(true);
            AppTheme::setVariant(chip, QStringLiteral("chip"));
            // Clicking the chosen unit again drops it: with m_chosen at 1, a click on chip 1 gives
            // -1 and a click on chip 0 gives 0. The chip for no packaging gives -1 every time.
            connect(chip, &QPushButton::clicked, this, [this, i] { choose(m_chosen == i && i >= 0 ? -1 : i); });
            m_chips.append(chip);
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);
    }
    // The stored row knows its packaging by name, so the name is looked up among the units and the
    // first match wins. This has to come before the refresh below, which checks the chip.
    if (editing && row->packagingName && !row->packagingName->isEmpty())
        for (int i = 0; i < m_units.size(); ++i)
            if (m_units.at(i).name == *row->packagingName) {
                m_chosen = i;
                break;
            }
    auto *box = new QFrame(this);
    AppTheme::setVariant(box, QStringLiteral("panel"), QStringLiteral("info"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->addWidget(detailkit::line(QStringLiteral("สรุป"), QStringLiteral("strong"), box));
    m_summary = detailkit::line(QString(), QString(), box);
    m_summary->setObjectName(QStringLiteral("requisitionRowSummary"));
    boxColumn->addWidget(m_summary);
    m_summaryBox = box;
    column->addWidget(box);

    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("requisitionRowCancel"));
    m_confirm = frame.addAction(
        editing ? QStringLiteral("บันทึก") : QStringLiteral("เพิ่ม"), QStringLiteral("requisitionRowConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, &RequisitionRowDialog::confirm);
    refresh();
}

void RequisitionRowDialog::choose(int unit)
{
    m_chosen = unit;
    refresh();
}

// Brings the chips, the suffix and the summary in line with m_chosen and the typed text. A
// checkable chip flips itself on a click, so all chips are set again here to leave just the chosen
// one checked.
void RequisitionRowDialog::refresh()
{
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChecked(i - 1 == m_chosen);
    const bool chosen = m_chosen >= 0 && m_chosen < m_units.size();
    m_suffix->setText(chosen ? m_units.at(m_chosen).name : QStringLiteral("ชิ้น"));
    // The total is of use only with a package chosen; without one the quantity is already in
    // pieces.
    m_summaryBox->setVisible(chosen);
    if (chosen) {
        // Text that gives no quantity counts as 0 here, so the summary still shows something while
        // typing; confirm rejects it. Typing 3 with 12 pieces per package gives 36.
        const double typed = requisitionrows::quantityOf(m_quantity->text()).value_or(0);
        m_summary->setText(QStringLiteral("จำนวนรวม: ")
            + numfmt::formatShortest(typed * m_units.at(m_chosen).perPackage) + QStringLiteral(" ชิ้น"));
    }
}

// Accepts only a quantity that quantityOf can read. Otherwise the dialog stays open with its input
// and shows a message.
void RequisitionRowDialog::confirm()
{
    const std::optional<double> quantity = requisitionrows::quantityOf(m_quantity->text());
    if (!quantity) {
        core::showSnack(this, QStringLiteral("กรุณากรอกจำนวนที่ถูกต้อง"), core::SnackBarHost::Kind::Error);
        return;
    }
    // Built anew and not from the row being edited, so going back to no packaging also removes the
    // old package name and size.
    RequisitionRow row;
    row.productId = m_productId;
    row.productName = m_productName;
    row.quantity = *quantity;
    if (m_chosen >= 0 && m_chosen < m_units.size()) {
        row.packagingName = m_units.at(m_chosen).name;
        row.perPackage = m_units.at(m_chosen).perPackage;
    }
    // The answer is stored before accept closes the dialog, so it is in place when the dialog
    // finishes.
    m_answer = row;
    accept();
}

// The search field and the rows area must both exist before showProducts, which reads the one and
// fills the other. The call at the end fills the list before anything is typed.
RequisitionProductDialog::RequisitionProductDialog(QList<Product> products, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_products(std::move(products))
{
    setObjectName(QStringLiteral("requisitionProductDialog"));
    setModal(true);
    setMinimumWidth(560);
    core::DialogFrame frame(this, QStringLiteral("เลือกสินค้า"));
    QVBoxLayout *column = frame.column();
    m_search = projectlook::addPickerSearch(
        column, QStringLiteral("requisitionProductSearch"), QStringLiteral("ชื่อหรือบาร์โค้ด"), this);
    connect(m_search, &QLineEdit::textChanged, this, &RequisitionProductDialog::showProducts);
    m_rows = projectlook::addPickerRows(column, 500, this);
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("requisitionProductCancel"));
    showProducts();
}

// Inactive products are dropped before the text is looked at, so not even an exact barcode finds
// them. Case is ignored, and the text may stand anywhere in the name or barcode: "AB" finds
// "Cable". An empty text keeps all active products.
QList<Product> RequisitionProductDialog::matching(const QList<Product> &products, const QString &text)
{
    const QString lower = text.toLower();
    QList<Product> found;
    for (const Product &product : products) {
        if (!product.isActive)
            continue;
        if (lower.isEmpty() || product.name.toLower().contains(lower)
            || (product.barcode && product.barcode->toLower().contains(lower)))
            found.append(product);
    }
    return found;
}

// Rebuilds the whole list on each change of the search text, in the order of m_products.
void RequisitionProductDialog::showProducts()
{
    listpage::clearLayout(m_rows.layout);
    const QList<Product> shown = matching(m_products, m_search->text());
    if (shown.isEmpty())
        m_rows.showNone(QStringLiteral("ไม่พบสินค้า"), QString());
    for (const Product &product : shown) {
        // The row's closure owns a copy of the product, as the shown list is local to this method
        // and gone by the time of a tap.
        auto *row = new TapRow(
            [this, product] { core::runDetached(pick(product), QStringLiteral("RequisitionProductDialog")); },
            m_rows.list);
        row->setObjectName(QStringLiteral("productChoice"));
        row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        line->addWidget(detailkit::iconLabel(QStringLiteral("shopping_bag"), 28, AppTheme::kPrimary, row));
        auto *texts = new QVBoxLayout;
        texts->addWidget(detailkit::line(product.name, QStringLiteral("strong"), row));
        texts->addWidget(detailkit::line(
            QStringLiteral("บาร์โค้ด: ") + product.barcode.value_or(QStringLiteral("-")), QStringLiteral("muted"), row));
        texts->addWidget(detailkit::line(QStringLiteral("หน่วย: ชิ้น"), QStringLiteral("muted"), row));
        line->addLayout(texts, 1);
        m_rows.layout->addWidget(row);
    }
    m_rows.layout->addStretch(1);
}

// Opens the quantity dialog over this one. Cancelling it returns to the product list with the
// search as it was, and only a confirmed row closes both. The product is taken by value so that it
// lives in the coroutine while the dialog is open.
QCoro::Task<void> RequisitionProductDialog::pick(Product product)
{
    const QPointer<RequisitionProductDialog> alive(this);
    const std::optional<RequisitionRow> row
        = co_await core::askDialog(new RequisitionRowDialog(product.id, product.name, std::nullopt, this));
    if (!alive || !row)
        co_return;
    m_answer = row;
    accept();
}
