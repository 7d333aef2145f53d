/*
 * Three modal dialogs that produce or change the lines of a purchase order: one picks a catalogue
 * product, one enters a new product, one corrects an existing line. The dialogs hold widgets and
 * pass the typed text to the purchaseorderlines functions or to m_edit, which filter, check and
 * convert it. The picker and the line editor put their result in m_answer and then call accept(),
 * so a caller finds it once the dialog has closed. The new product dialog instead awaits the
 * m_deliver callback while it is still open, and accepts only when no failure came back.
 */
#include "screens/purchasing/purchase_order_line_dialogs.h"

#include "core/clock.h"

#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "screens/stock/stock_look.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/form_field.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace purchasing {

// The picker's rows: the name, and "ราคา: ฿" with the selling price under it, drawn by the stock
// pickers' row delegate; the selected one highlighted.
class PickerProductModel final : public RecordListModel<Product>
{
public:
    using RecordListModel<Product>::RecordListModel;
    // The highlight is data of the model (ChosenRole), not the view's selection, so changing it
    // must make the view read its rows again. The reset covers the row that loses the highlight as
    // well as the one that gains it.
    void setChosen(std::optional<qint64> id)
    {
        beginResetModel();
        m_chosen = id;
        endResetModel();
    }

protected:
    // The row delegate is shared with the stock pickers and takes its second line from
    // BarcodeRole, so the price text is returned under that role here. Changing the role would
    // leave the price out of the row.
    QVariant dataOf(const Product &product, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            return product.name;
        case stocklook::ProductListModel::BarcodeRole:
            return QString(QStringLiteral("ราคา: ฿") + numfmt::formatShortest(product.price));
        case stocklook::ProductListModel::ChosenRole:
            // While m_chosen is empty it equals no actual id, so no row is highlighted before the
            // first pick.
            return m_chosen == product.id;
        default:
            return {};
        }
    }

private:
    std::optional<qint64> m_chosen;
};

namespace {

// Adds a label, a row with the edit and its suffix, and a note line to the layout. Suffix and note
// start empty and the note hidden; the caller fills them through the returned pointers. The
// widgets belong to parent, not to the returned struct.
AffixedEntry affixedEntry(QVBoxLayout *into, const QString &label, const QString &name, QWidget *parent)
{
    AffixedEntry entry;
    entry.label = detailkit::line(label, QStringLiteral("fieldLabel"), parent);
    into->addWidget(entry.label);
    auto *row = new QHBoxLayout;
    entry.edit = new QLineEdit(parent);
    entry.edit->setObjectName(name);
    // Only a hint for on-screen keyboards: it rejects nothing typed on a physical one. The
    // textEdited handlers and the checks on saving do the filtering.
    entry.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(entry.edit, 1);
    entry.suffix = detailkit::line(QString(), QStringLiteral("muted"), parent);
    row->addWidget(entry.suffix);
    into->addLayout(row);
    entry.note = detailkit::plain(QString(), QStringLiteral("muted"), parent);
    entry.note->setVisible(false);
    into->addWidget(entry.note);
    return entry;
}

// An empty text hides the label, so that it takes no room in the layout.
void showNote(QLabel *note, const QString &text)
{
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

// A new product's amount in baht: "฿" before it, a number keyboard and its rule.
FormField *bahtField(
    const QString &label, const QString &name, const QString &text, FormField::Rule rule, QWidget *parent)
{
    auto *field = new FormField(FormField::Kind::Text, label, parent);
    field->setObjectName(name);
    field->setAffixes(QStringLiteral("฿"), QString());
    field->setText(text);
    field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setRule(std::move(rule));
    return field;
}

} // namespace

// Nothing is selected at first, so the quantity and cost box and the add button are built hidden;
// selectProduct fills and shows them. The offered products are worked out once, and filtering
// starts from that list.
ProductSelectionDialog::ProductSelectionDialog(const QList<Product> &products, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_offered(purchaseorderlines::offeredProducts(products))
{
    setObjectName(QStringLiteral("purchaseProductDialog"));
    setModal(true);
    setMinimumWidth(560);
    setFixedHeight(500);
    core::DialogFrame frame(this, QStringLiteral("เพิ่มสินค้า"));
    QVBoxLayout *column = frame.column();
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("purchaseProductSearch"));
    m_search->setPlaceholderText(QStringLiteral("ค้นหาสินค้า..."));
    m_search->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &ProductSelectionDialog::filterProducts);
    column->addWidget(m_search);
    m_model = new PickerProductModel(this);
    m_model->setRecords(m_offered);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("purchaseProductList"));
    m_list->setModel(m_model);
    stocklook::useProductRows(m_list);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            selectProduct(m_model->at(index.row()));
    });
    column->addWidget(m_list, 1);

    m_chosenBox = new QWidget(this);
    auto *chosen = new QVBoxLayout(m_chosenBox);
    chosen->setContentsMargins(0, 0, 0, 0);
    m_chosenName = detailkit::line(QString(), QStringLiteral("strong"), m_chosenBox);
    m_chosenName->setObjectName(QStringLiteral("purchaseProductChosen"));
    chosen->addWidget(m_chosenName);
    auto *fields = new QHBoxLayout;
    auto *quantityColumn = new QVBoxLayout;
    m_quantity
        = affixedEntry(quantityColumn, QStringLiteral("จำนวน"), QStringLiteral("purchaseProductQuantity"), m_chosenBox);
    m_quantity.edit->setText(QStringLiteral("1"));
    // Listens to textEdited, which setText does not emit, so writing the filtered text back cannot
    // call this handler again. The text is written only when it differs, because setText moves the
    // cursor to the end.
    connect(m_quantity.edit, &QLineEdit::textEdited, this, [this](const QString &typed) {
        const QString kept = purchaseorderlines::pickerQuantityText(typed, m_selected && m_selected->isWeight);
        if (kept != typed)
            m_quantity.edit->setText(kept);
    });
    fields->addLayout(quantityColumn, 1);
    auto *costColumn = new QVBoxLayout;
    m_cost = affixedEntry(costColumn, QStringLiteral("ราคาต่อหน่วย"), QStringLiteral("purchaseProductCost"), m_chosenBox)
                 .edit;
    fields->addLayout(costColumn, 1);
    chosen->addLayout(fields);
    m_chosenBox->setVisible(false);
    column->addWidget(m_chosenBox);

    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("purchaseProductCancel"));
    m_add = frame.addAction(QStringLiteral("เพิ่ม"), QStringLiteral("purchaseProductAdd"));
    m_add->setVisible(false);
    connect(m_add, &QPushButton::clicked, this, &ProductSelectionDialog::addProduct);
    m_search->setFocus();
}

// Matches against the full m_offered rather than the rows now shown, so shortening the search text
// brings products back. The selection is left alone: a chosen product that the filter hides is
// still the one addProduct uses, and it is highlighted again when its row returns.
void ProductSelectionDialog::filterProducts(const QString &text)
{
    m_model->setRecords(purchaseorderlines::matching(m_offered, text));
}

// Moves the dialog to the given product. The cost is replaced by the product's own at each pick,
// dropping a typed one, while the typed quantity is kept as far as the new product allows.
void ProductSelectionDialog::selectProduct(const Product &product)
{
    m_selected = product;
    m_model->setChosen(product.id);
    m_chosenName->setText(QStringLiteral("สินค้าที่เลือก: ") + product.name);
    m_cost->setText(numfmt::formatShortest(product.cost));
    m_quantity.suffix->setText(product.isWeight ? QStringLiteral("kg") : QStringLiteral("ชิ้น"));
    showNote(m_quantity.note, product.isWeight ? QStringLiteral("สินค้าชั่งน้ำหนัก - รองรับทศนิยม 3 ตำแหน่ง") : QString());
    // The quantity may have been typed for a weighed product and now belong to one counted in
    // pieces. The textEdited handler does not run on a change of product, so the filter is applied
    // here again.
    const QString kept = purchaseorderlines::pickerQuantityText(m_quantity.edit->text(), product.isWeight);
    if (kept != m_quantity.edit->text())
        m_quantity.edit->setText(kept);
    m_chosenBox->setVisible(true);
    m_add->setVisible(true);
    m_quantity.edit->setFocus();
}

void ProductSelectionDialog::addProduct()
{
    // The button is hidden until a product is picked; this check keeps the dereference of
    // m_selected below valid however the slot is reached.
    if (!m_selected)
        return;
    const std::optional<purchaseorderlines::Picked> line
        = purchaseorderlines::picked(m_quantity.edit->text(), m_cost->text());
    // When the two texts give no usable line the dialog stays open with the entries as typed.
    if (!line)
        return;
    // Set before accept(), since accept() ends the dialog and whoever waits for it may read the
    // answer from then on.
    m_answer = Answer { *m_selected, line->quantity, line->unitCost };
    accept();
}

// The lookup result decides three things: the banner, the values the fields start with, and
// whether the focus goes to the name, which has to be typed when nothing was found.
AddProductDialog::AddProductDialog(const QString &code, const std::optional<purchaseorderlines::LookedUp> &lookedUp,
    const QList<Category> &categories, Deliver deliver, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_deliver(std::move(deliver))
{
    setObjectName(QStringLiteral("purchaseNewProductDialog"));
    setModal(true);
    setMinimumWidth(480);
    const purchaseorderlines::NewProductFields fields = purchaseorderlines::newProductFields(code, lookedUp);
    core::DialogFrame frame(this, QStringLiteral("เพิ่มสินค้าใหม่"));
    QVBoxLayout *column = frame.column();
    auto *banner = new QFrame(this);
    AppTheme::setVariant(
        banner, QStringLiteral("panel"), lookedUp ? QStringLiteral("success") : QStringLiteral("warning"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->addWidget(detailkit::iconLabel(lookedUp ? QStringLiteral("check_circle") : QStringLiteral("info"),
        AppTheme::kIconSize, lookedUp ? AppTheme::kSuccess : AppTheme::kWarning, banner));
    m_banner = detailkit::plain(
        lookedUp ? QStringLiteral("พบข้อมูลสินค้าจาก API") : QStringLiteral("ไม่พบข้อมูลจาก API กรุณากรอกข้อมูลด้วยตนเอง"),
        QString(), banner);
    m_banner->setObjectName(QStringLiteral("purchaseNewProductBanner"));
    bannerRow->addWidget(m_banner, 1);
    column->addWidget(banner);

    m_barcode = new FormField(FormField::Kind::Text, QStringLiteral("บาร์โค้ด"), this);
    m_barcode->setObjectName(QStringLiteral("purchaseNewProductBarcode"));
    m_barcode->setText(fields.barcode);
    // The barcode is shown but cannot be changed; saveProduct still reads it back from this field.
    m_barcode->lineEdit()->setReadOnly(true);
    m_barcode->setEnabled(false);
    column->addWidget(m_barcode);
    m_name = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อสินค้า *"), this);
    m_name->setObjectName(QStringLiteral("purchaseNewProductName"));
    m_name->setText(fields.name);
    m_name->setRule(&purchaseorderlines::checkNewName);
    column->addWidget(m_name);
    m_category = new FormField(FormField::Kind::Choice, QStringLiteral("หมวดหมู่"), this);
    m_category->setObjectName(QStringLiteral("purchaseNewProductCategory"));
    // This entry carries no data, so currentData() is invalid while it is chosen, and saveProduct
    // reads that as no category. As the first entry it is also what stays selected when no
    // category matches.
    m_category->comboBox()->addItem(QStringLiteral("ไม่ระบุ"));
    for (const Category &category : categories) {
        m_category->comboBox()->addItem(category.name, category.id);
        // The entry just added is the last one, at count() - 1. With the unspecified entry at
        // index 0, a match on the second category finds a count of 3 and selects index 2.
        if (fields.categoryId == category.id)
            m_category->comboBox()->setCurrentIndex(m_category->comboBox()->count() - 1);
    }
    column->addWidget(m_category);
    m_price = bahtField(QStringLiteral("ราคาขาย *"), QStringLiteral("purchaseNewProductPrice"), fields.price,
        &purchaseorderlines::checkNewPrice, this);
    column->addWidget(m_price);
    m_cost = bahtField(QStringLiteral("ต้นทุน *"), QStringLiteral("purchaseNewProductCost"), fields.cost,
        &purchaseorderlines::checkNewCost, this);
    column->addWidget(m_cost);
    m_quantity = new FormField(FormField::Kind::Text, QStringLiteral("จำนวนที่ต้องการสั่งซื้อ *"), this);
    m_quantity->setObjectName(QStringLiteral("purchaseNewProductQuantity"));
    m_quantity->setAffixes(QString(), QStringLiteral("ชิ้น"));
    m_quantity->setText(fields.quantity);
    m_quantity->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_quantity->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &typed) {
        // The false asks for the rule of products counted in pieces, the same argument the picker
        // passes for a product that is not weighed.
        const QString kept = purchaseorderlines::pickerQuantityText(typed, false);
        if (kept != typed)
            m_quantity->lineEdit()->setText(kept);
    });
    m_quantity->setRule(&purchaseorderlines::checkNewQuantity);
    column->addWidget(m_quantity);

    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("purchaseNewProductCancel"));
    m_save = frame.addAction(QStringLiteral("เพิ่มสินค้า"), QStringLiteral("purchaseNewProductSave"));
    // The layout sits on the button itself, so the indicator appears centred inside it, in the
    // place of the text that showSaving removes.
    auto *savingRow = new QHBoxLayout(m_save);
    savingRow->setContentsMargins(0, 0, 0, 0);
    m_saving = new BusyIndicator(QColor::fromRgba(AppTheme::kOnPrimary), 18, m_save);
    savingRow->addWidget(m_saving, 0, Qt::AlignCenter);
    m_saving->setVisible(false);
    // A clicked signal cannot await a coroutine, so the task is started detached; saveProduct
    // therefore deals with a failed delivery itself.
    connect(m_save, &QPushButton::clicked, this,
        [this] { core::runDetached(saveProduct(), QStringLiteral("AddProductDialog")); });
    if (!lookedUp)
        m_name->lineEdit()->setFocus();
}

// Switches the busy flag, the button and the indicator together. The flag is what saveProduct
// tests to turn away a second start, so a call with true needs one with false once the wait is
// over.
void AddProductDialog::showSaving(bool saving)
{
    setBusy(saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QString() : QStringLiteral("เพิ่มสินค้า"));
    m_saving->setVisible(saving);
}

// Checks the fields, builds the product and awaits its delivery. Invalid fields or a run already
// in progress end it before anything is sent.
QCoro::Task<void> AddProductDialog::saveProduct()
{
    if (isBusy())
        co_return;
    bool valid = true;
    // validate() stands before valid so that it runs for every field and each one can show its own
    // error. If the name fails, valid turns false, but the price, cost and quantity are still
    // checked; with the operands swapped they would be skipped.
    for (FormField *field : { m_name, m_price, m_cost, m_quantity })
        valid = field->validate() && valid;
    if (!valid)
        co_return;
    // The dialog can be destroyed while the delivery is awaited. This pointer lives in the
    // coroutine, not in the dialog, so it can still be tested afterwards.
    const QPointer<AddProductDialog> alive(this);
    purchaseorderlines::NewProductFields fields;
    fields.barcode = m_barcode->value();
    fields.name = m_name->value();
    fields.price = m_price->value();
    fields.cost = m_cost->value();
    // Read once before the wait and used again after it, so that the message about a refused
    // category refers to the choice that was sent.
    const QVariant category = m_category->comboBox()->currentData();
    if (category.isValid())
        fields.categoryId = category.toLongLong();
    const Product product = purchaseorderlines::newProduct(fields, core::Clock::now());
    const double quantity = purchaseorderlines::newProductQuantity(m_quantity->value());
    showSaving(true);
    QString failure;
    QStringList categoryRefusal;
    // A refusal by the form state and an exception both end as text in failure, so one path below
    // reports either of them.
    try {
        const PurchaseOrderFormState::FormOutcome outcome = co_await m_deliver(product, quantity);
        if (outcome.refused) {
            failure = outcome.message;
            categoryRefusal = outcome.fieldErrors.value(QStringLiteral("category_id"));
        }
    } catch (...) {
        // std::current_exception() gives the exception only while it is being handled, so the text
        // is taken inside the catch block.
        failure = userdisplay::failureText(std::current_exception());
    }
    // No member may be touched before this test; up to here only locals are used after the wait.
    if (!alive)
        co_return;
    showSaving(false);
    // The shop's server files every product in one of its categories: a refusal of the category
    // is told at the category field, where the choice is made again.
    if (!categoryRefusal.isEmpty())
        m_category->setErrorText(
            category.isValid() ? categoryRefusal.join(QStringLiteral(", ")) : QStringLiteral("กรุณาเลือกหมวดหมู่"));
    // m_answer is not set here, because the product and its quantity have already gone out through
    // m_deliver.
    if (failure.isEmpty()) {
        accept();
        co_return;
    }
    // The dialog stays open with its entries and is no longer busy, so the user can correct them
    // and save again.
    core::showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + failure, core::SnackBarHost::Kind::Error);
}

// The values being edited live in m_edit, which starts from the line; the widgets only show them.
// Typing goes into m_edit, and refresh() copies labels, notes and texts back out.
EditOrderItemDialog::EditOrderItemDialog(
    const PurchaseOrderItem &line, const QList<ProductPackaging> &units, double baseUnitCost, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_edit(line)
{
    setObjectName(QStringLiteral("purchaseLineDialog"));
    setModal(true);
    setMinimumWidth(440);
    // Has to come before the widgets are built: whether there is a unit choice, and which unit it
    // starts on, is read from m_edit below.
    m_edit.setPackagings(units, baseUnitCost);
    core::DialogFrame frame(this, QStringLiteral("แก้ไขรายการสินค้า"));
    QVBoxLayout *column = frame.column();
    // A line without a product name is shown by its id, so productId 42 gives "สินค้า ID: 42".
    QLabel *name = detailkit::strong(
        line.productName.value_or(QStringLiteral("สินค้า ID: ") + QString::number(line.productId)), std::nullopt, this);
    name->setObjectName(QStringLiteral("purchaseLineProduct"));
    column->addWidget(name);
    if (!m_edit.packagings().isEmpty()) {
        column->addWidget(detailkit::line(QStringLiteral("บรรจุภัณฑ์"), QStringLiteral("fieldLabel"), this));
        m_units = stocklook::unitChoice(
            m_edit.packagings(), m_edit.selectedId(), QStringLiteral("purchaseLineUnit"),
            [this](std::optional<qint64> unit) {
                // Another unit can change the labels, suffix, notes and both texts, so everything
                // is read again from m_edit after the choice.
                m_edit.choose(unit);
                refresh();
            },
            this);
        column->addWidget(m_units);
    }
    m_quantity = affixedEntry(column, QString(), QStringLiteral("purchaseLineQuantity"), this);
    // m_edit may keep something other than what was typed, so its text is written back when the
    // two differ. The price handler below only passes the text on; that field is rewritten in
    // refresh().
    connect(m_quantity.edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_edit.typeQuantity(text);
        if (m_quantity.edit->text() != m_edit.quantityText())
            m_quantity.edit->setText(m_edit.quantityText());
    });
    m_price = affixedEntry(column, QString(), QStringLiteral("purchaseLinePrice"), this);
    m_price.suffix->setVisible(false);
    connect(m_price.edit, &QLineEdit::textEdited, this, [this](const QString &text) { m_edit.typePrice(text); });
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("purchaseLineCancel"));
    m_saveButton = frame.addAction(QStringLiteral("บันทึก"), QStringLiteral("purchaseLineSave"));
    connect(m_saveButton, &QPushButton::clicked, this, &EditOrderItemDialog::save);
    // Gives the fields their first texts. It uses the pointers of both entries, so it must follow
    // their creation.
    refresh();
    m_quantity.edit->setFocus();
}

// One-way copy from m_edit to the widgets. The edits are set only when their text differs, which
// spares the cursor position and undo history of a field that has not changed.
void EditOrderItemDialog::refresh()
{
    m_quantity.label->setText(m_edit.quantityLabel());
    m_quantity.suffix->setText(m_edit.quantitySuffix());
    showNote(m_quantity.note, m_edit.quantityNote());
    m_price.label->setText(m_edit.priceLabel());
    showNote(m_price.note, m_edit.priceNote());
    if (m_quantity.edit->text() != m_edit.quantityText())
        m_quantity.edit->setText(m_edit.quantityText());
    if (m_price.edit->text() != m_edit.priceText())
        m_price.edit->setText(m_edit.priceText());
}

// m_edit decides whether the entries make a valid line. Without a result the dialog stays open;
// with one, the answer is stored before accept() closes it.
void EditOrderItemDialog::save()
{
    const std::optional<Answer> saved = m_edit.save();
    if (!saved)
        return;
    m_answer = saved;
    accept();
}

} // namespace purchasing
