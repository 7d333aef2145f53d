/*
 * Builds and runs the form that creates a product or edits an existing one; whether m_product
 * holds a value decides titles, buttons and the kind of save. The constructor lays out the
 * widgets, copies a given product into them and then calls the refresh methods, which derive what
 * is visible and enabled from members such as m_productType, m_isLoading and m_selectedImage.
 * Categories and pricelist fields arrive later, through a coroutine started after the first frame.
 * Saving validates the fields, gathers their texts into one record and hands it to
 * ProductProvider. Coroutines hold a QPointer to the screen and test it after a co_await before
 * they touch members.
 */
#include "screens/products/product_form_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/pricelists/pricelist_provider.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_form_rules.h"
#include "providers/products/product_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/products/packaging_management_section.h"
#include "screens/products/product_screen_kit.h"
#include "screens/users/user_display.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "utils/image_url_helper.h"
#include "widgets/card_kit.h"
#include "widgets/dialogs/picture_picker.h"
#include "widgets/form_field.h"
#include "widgets/form_rows.h"
#include "widgets/page_scaffold.h"
#include "widgets/toggle_switch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

// Passed along with each coroutine this screen starts through runDetached.
const QString kOwner = QStringLiteral("ProductFormScreen");

// The colour is the theme's kOnPrimary, so the icon follows the theme even if that stops being
// white.
QIcon whiteIcon(const QString &name)
{
    return QIcon(CustomIcons::materialIcon(name, AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
}

// Accepts an empty field or digits with at most two decimals: "12", "12." and "12.50" can be
// typed, "12.505" and ".5" cannot. The empty match lets optional amounts stay blank. The validator
// is a child of `parent` and goes with it.
QValidator *moneyValidator(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("(\\d+\\.?\\d{0,2})?")), parent);
}

// Accepts digits only, an empty text included. A positive maxLength also caps the count, so 5
// gives the pattern \d{0,5}; the default of -1 sets no cap.
QValidator *digitsValidator(QObject *parent, int maxLength = -1)
{
    const QString pattern = maxLength > 0 ? QStringLiteral("\\d{0,%1}").arg(maxLength) : QStringLiteral("\\d*");
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

// Changes the caption of a field that is already built by finding its label through the object
// name "formFieldLabel". If no such child exists the call does nothing, so a renamed label would
// leave the old caption standing without any error.
void setFieldLabel(FormField *field, const QString &text)
{
    if (auto *label = field->findChild<QLabel *>(QStringLiteral("formFieldLabel")))
        label->setText(text);
}

QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setVariant(label, QStringLiteral("section"));
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    AppTheme::setVariant(line, QStringLiteral("divider"));
    return line;
}

// Gives the caption of a product type's radio button. A type outside the four cases gets an empty
// text, so a new type needs a case here as well as a place in one of the addTypes calls in
// buildFields.
QString typeLabel(qint64 type)
{
    switch (type) {
    case Product::kGeneral:
        return QStringLiteral("สินค้าทั่วไป (นับสต็อก)");
    case Product::kService:
        return QStringLiteral("บริการ (ไม่นับสต็อก)");
    case Product::kBom:
        return QStringLiteral("ผลิตผล (BOM) — ตัดสต็อกวัตถุดิบ");
    case Product::kRawMaterial:
        return QStringLiteral("วัตถุดิบ — ไม่แสดงในหน้าขาย");
    default:
        return QString();
    }
}

} // namespace

// The order matters: the image card and fields must exist before the product's values are copied
// in, and the refresh methods come last because they read both widgets and members. The provider
// references come from the scope, so the scope's providers must outlive the screen.
ProductFormScreen::ProductFormScreen(core::AppScope &scope, std::optional<Product> product, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<ProductProvider>())
    , m_categories(scope.get<CategoryProvider>())
    , m_settings(scope.get<SettingsProvider>())
    , m_product(std::move(product))
{
    setObjectName(QStringLiteral("ProductFormScreen"));
    PageScaffold *scaffold
        = PageScaffold::fill(this, isEditing() ? QStringLiteral("Edit Product") : QStringLiteral("เพิ่มสินค้า"));
    // These four actions need a saved product, so they are made only when editing. Code that
    // touches the buttons elsewhere tests them for null.
    if (isEditing()) {
        m_stockButton = scaffold->addAction(QStringLiteral("inventory"), QStringLiteral("ดูสต็อก"));
        m_stockButton->setObjectName(QStringLiteral("productStockButton"));
        connect(m_stockButton, &QToolButton::clicked, this, [this] { core::runDetached(showStockLevels(), kOwner); });
        m_bomButton = scaffold->addAction(QStringLiteral("account_tree"), QStringLiteral("จัดการสูตรวัตถุดิบ"));
        m_bomButton->setObjectName(QStringLiteral("productBomButton"));
        // The recipe page receives m_product as this screen holds it, so text typed into the
        // fields but not yet saved is not passed on.
        connect(m_bomButton, &QToolButton::clicked, this, [this] {
            if (core::Navigator *nav = core::Navigator::of(this))
                nav->pushNamed(QStringLiteral("/bom-management"), m_product->toJson().toVariantMap());
        });
        m_labelButton = scaffold->addAction(QStringLiteral("qr_code_scanner"), QStringLiteral("พิมพ์บาร์โค้ด"));
        m_labelButton->setObjectName(QStringLiteral("productLabelButton"));
        connect(m_labelButton, &QToolButton::clicked, this, [this] { core::runDetached(showPrintDialog(), kOwner); });
        m_deleteButton = scaffold->addAction(QStringLiteral("delete"), QString());
        m_deleteButton->setObjectName(QStringLiteral("productDeleteButton"));
        m_deleteButton->setAccessibleName(QStringLiteral("Delete Product"));
        connect(m_deleteButton, &QToolButton::clicked, this, [this] { core::runDetached(deleteProduct(), kOwner); });
    }

    const PageScaffold::Column formColumn = PageScaffold::scrollingColumn(scaffold->body());
    QScrollArea *scroll = formColumn.scroll;
    QVBoxLayout *column = formColumn.layout;
    column->addWidget(buildImageCard());
    buildFields(column);
    column->addStretch(1);
    scaffold->bodyLayout()->addWidget(scroll, 1);

    // Optional values become an empty text when absent: a product without a maximum stock shows a
    // blank field, not 0.
    if (isEditing()) {
        const Product &p = *m_product;
        m_name->setText(p.name);
        m_barcode->setText(p.barcode.value_or(QString()));
        m_price->setText(productform::amountText(p.price));
        m_cost->setText(productform::amountText(p.cost));
        m_minStock->setText(QString::number(p.minStock));
        m_maxStock->setText(p.maxStock ? QString::number(*p.maxStock) : QString());
        m_description->setPlainText(p.description.value_or(QString()));
        // Tax and type go into members first and reach their widgets after this block, so a new
        // product's defaults take the same path as an edited product's values.
        m_useTax = p.useTax;
        m_productType = p.productType;
        // For a weighed product this emits toggled, which already runs refreshBarcodeRules and
        // cuts the barcode set above to its first five digits.
        m_weight->setChecked(p.isWeight);
        m_serial->setChecked(p.isSerial);
    }
    m_tax->setChecked(m_useTax);
    // button() returns null for a type that has no radio button, hence the test. Checking a button
    // from code does not emit idClicked, so m_productType keeps its value.
    if (QAbstractButton *chosen = m_typeGroup->button(int(m_productType)))
        chosen->setChecked(true);
    connect(&m_categories, &CategoryProvider::changed, this, &ProductFormScreen::fillCategories);
    connect(&m_settings, &SettingsProvider::changed, this, &ProductFormScreen::refreshTypeActions);
    // Run once by hand, because the changed signals connected above report later changes only,
    // while the providers may already hold data.
    fillCategories();
    refreshBarcodeRules();
    refreshTypeActions();
    refreshImage();
    refreshBusy();
    // Loading waits for the first frame, so the page can appear before the requests start.
    core::afterFrame(this, [this] { core::runDetached(loadAfterFirstFrame(), kOwner); });
}

ProductFormScreen::~ProductFormScreen() = default;

// Makes the picture card and the members refreshImage works on: m_preview, m_noImage,
// m_removeImage and m_pictures. The card has no parent here; the layout it is added to in the
// constructor adopts it.
QWidget *ProductFormScreen::buildImageCard()
{
    auto *card = new QFrame;
    QVBoxLayout *column = cardkit::column(card, -1); // the style's spacing between its rows
    auto *heading = new QHBoxLayout;
    heading->addWidget(sectionHeading(QStringLiteral("รูปภาพสินค้า"), card));
    heading->addStretch(1);
    auto *limits = new QLabel(QStringLiteral("PNG, JPG | สูงสุด 1MB"), card);
    AppTheme::setVariant(limits, QStringLiteral("caption"));
    heading->addWidget(limits);
    column->addLayout(heading);
    m_preview = new QLabel(card);
    m_preview->setObjectName(QStringLiteral("productImagePreview"));
    m_preview->setFixedSize(100, 100);
    m_preview->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(m_preview, QStringLiteral("pictureFrame"));
    // Without a picture the frame holds an outline icon over the words, as text to read.
    m_noImage = new QWidget(m_preview);
    m_noImage->setObjectName(QStringLiteral("productNoImage"));
    // The label carries a layout of its own, so the placeholder fills the frame and can be shown
    // or hidden without touching the label's pixmap.
    auto *frameLayout = new QVBoxLayout(m_preview);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_noImage);
    auto *noImageColumn = new QVBoxLayout(m_noImage);
    noImageColumn->setContentsMargins(0, 0, 0, 0);
    noImageColumn->setSpacing(AppTheme::kGapSmall);
    noImageColumn->addStretch(1);
    auto *noImageIcon = new QLabel(m_noImage);
    noImageIcon->setPixmap(CustomIcons::materialIcon(QStringLiteral("image"), 40, QColor(AppTheme::kTextHint)));
    noImageColumn->addWidget(noImageIcon, 0, Qt::AlignHCenter);
    auto *noImageText = new QLabel(QStringLiteral("ไม่มีรูปภาพ"), m_noImage);
    noImageText->setObjectName(QStringLiteral("productNoImageText"));
    AppTheme::setVariant(noImageText, QStringLiteral("caption"));
    noImageColumn->addWidget(noImageText, 0, Qt::AlignHCenter);
    noImageColumn->addStretch(1);
    column->addWidget(m_preview, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *pick = new QPushButton(QStringLiteral("เลือกรูปภาพ"), card);
    pick->setObjectName(QStringLiteral("productPickImage"));
    AppTheme::setVariant(pick, QStringLiteral("secondary"));
    connect(pick, &QPushButton::clicked, this, [this] { core::runDetached(pickImage(), kOwner); });
    buttons->addWidget(pick);
    m_removeImage = new QPushButton(QStringLiteral("ลบ"), card);
    m_removeImage->setObjectName(QStringLiteral("productRemoveImage"));
    AppTheme::setVariant(m_removeImage, QStringLiteral("danger-outlined"));
    connect(m_removeImage, &QPushButton::clicked, this, &ProductFormScreen::removeImage);
    buttons->addWidget(m_removeImage);
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_pictures = new productkit::ThumbnailCache(100, this);
    // A saved picture may not be at hand when refreshImage first asks for it. The signal runs
    // refreshImage again, which then asks the cache once more.
    connect(m_pictures, &productkit::ThumbnailCache::loaded, this, &ProductFormScreen::refreshImage);
    return card;
}

// Creates the input widgets in the order they appear. Several rules and handlers read a
// neighbouring field through a member when they run, so validation must not start until this
// method has finished.
void ProductFormScreen::buildFields(QVBoxLayout *column)
{
    QWidget *parent = column->parentWidget();
    m_name = new FormField(FormField::Kind::Text, QStringLiteral("ชื่อสินค้า *"), parent);
    m_name->setObjectName(QStringLiteral("productNameField"));
    // Ties the field to the "name" entry of m_fieldErrors, which saveProduct fills when the server
    // refuses the record. The barcode below is bound in the same way.
    m_name->bindServerErrors(&m_fieldErrors, QStringLiteral("name"));
    m_name->setRule([](const QString &v) { return productform::nameError(v); });
    column->addWidget(m_name);

    m_barcode = new FormField(FormField::Kind::Text, QString(), parent);
    m_barcode->setObjectName(QStringLiteral("productBarcodeField"));
    m_barcode->bindServerErrors(&m_fieldErrors, QStringLiteral("barcode"));
    // The rule reads the weight box each time it runs, so ticking the box changes what counts as a
    // valid barcode. m_weight is created further down, which is fine only because the rule is not
    // run before then.
    m_barcode->setRule([this](const QString &v) { return productform::barcodeError(v, m_weight->isChecked()); });
    column->addWidget(m_barcode);

    m_price = new FormField(FormField::Kind::Text, QStringLiteral("ราคา *"), parent);
    m_price->setObjectName(QStringLiteral("productPriceField"));
    m_price->setAffixes(QStringLiteral("฿"), QString());
    m_price->lineEdit()->setValidator(moneyValidator(m_price));
    m_price->setRule([](const QString &v) { return productform::priceError(v); });
    // The cost rule depends on the price, so a new price has to check the cost again. textEdited
    // fires for typing but not for setText, so filling in a saved product does not trigger it.
    // validateForm checks the whole form, so messages can appear under other fields too.
    connect(m_price->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_cost->value().isEmpty())
            validateForm();
    });
    column->addWidget(m_price);

    m_cost = new FormField(FormField::Kind::Text, QStringLiteral("ต้นทุน"), parent);
    m_cost->setObjectName(QStringLiteral("productCostField"));
    m_cost->setAffixes(QStringLiteral("฿"), QString());
    m_cost->lineEdit()->setPlaceholderText(QStringLiteral("ราคาต้นทุน (ไม่บังคับ)"));
    m_cost->lineEdit()->setValidator(moneyValidator(m_cost));
    m_cost->setRule([this](const QString &v) { return productform::costError(v, m_price->value()); });
    // The same check from the other side, run only when both amounts are present, since there is
    // nothing to compare while one is blank.
    connect(m_cost->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.isEmpty() && !m_price->value().isEmpty())
            validateForm();
    });
    column->addWidget(m_cost);

    // Holds the place for the pricelist prices between cost and stock. It stays hidden until
    // addPricelistFields has at least one list to show.
    m_pricelistSection = new QWidget(parent);
    m_pricelistLayout = new QVBoxLayout(m_pricelistSection);
    m_pricelistLayout->setContentsMargins(0, 0, 0, 0);
    m_pricelistLayout->setSpacing(AppTheme::kGapMedium);
    m_pricelistSection->hide();
    column->addWidget(m_pricelistSection);

    auto *stockRow = new QHBoxLayout;
    stockRow->setSpacing(AppTheme::kGapLarge);
    m_minStock = new FormField(FormField::Kind::Text, QStringLiteral("จำนวนต่ำสุดในสต็อก"), parent);
    m_minStock->setObjectName(QStringLiteral("productMinStockField"));
    m_minStock->lineEdit()->setPlaceholderText(QStringLiteral("0"));
    m_minStock->lineEdit()->setValidator(digitsValidator(m_minStock));
    m_minStock->setRule([](const QString &v) { return productform::minStockError(v); });
    stockRow->addWidget(m_minStock, 1);
    m_maxStock = new FormField(FormField::Kind::Text, QStringLiteral("จำนวนสูงสุดในสต็อก"), parent);
    m_maxStock->setObjectName(QStringLiteral("productMaxStockField"));
    m_maxStock->lineEdit()->setPlaceholderText(QStringLiteral("Optional"));
    m_maxStock->lineEdit()->setValidator(digitsValidator(m_maxStock));
    // Reads the minimum when the rule runs, so the two limits are compared as they stand at that
    // moment.
    m_maxStock->setRule([this](const QString &v) { return productform::maxStockError(v, m_minStock->value()); });
    stockRow->addWidget(m_maxStock, 1);
    column->addLayout(stockRow);

    auto *descriptionLabel = new QLabel(QStringLiteral("คำอธิบาย"), parent);
    AppTheme::setVariant(descriptionLabel, QStringLiteral("fieldLabel"));
    column->addWidget(descriptionLabel);
    m_description = new QPlainTextEdit(parent);
    m_description->setObjectName(QStringLiteral("productDescriptionField"));
    m_description->setPlaceholderText(QStringLiteral("Product description (optional)"));
    // Room for three lines of text in the current font, plus a gap above and below.
    m_description->setFixedHeight(3 * m_description->fontMetrics().lineSpacing() + 2 * AppTheme::kGapMedium);
    column->addWidget(m_description);

    m_category = new FormField(FormField::Kind::Choice, QStringLiteral("หมวดสินค้า *"), parent);
    m_category->setObjectName(QStringLiteral("productCategoryField"));
    // The chosen id reaches the rule as text. An empty text becomes nullopt, meaning no choice,
    // while "12" becomes the id 12.
    m_category->setRule([](const QString &v) {
        return productform::categoryError(v.isEmpty() ? std::nullopt : std::optional<qint64>(v.toLongLong()));
    });
    column->addWidget(m_category);

    column->addWidget(sectionHeading(QStringLiteral("ประเภทสินค้า"), parent));
    m_typeGroup = new QButtonGroup(this);
    // A row of the group's buttons, one for each of `types`, made in `owner`.
    const auto addTypes = [this](QHBoxLayout *row, QWidget *owner, std::initializer_list<qint64> types) {
        for (const qint64 type : types) {
            auto *button = new QRadioButton(typeLabel(type), owner);
            button->setObjectName(QStringLiteral("productType%1").arg(type));
            // The product type doubles as the button's id. That lets idClicked deliver the type
            // directly and lets button(int(type)) find the button again.
            m_typeGroup->addButton(button, int(type));
            row->addWidget(button);
        }
        row->addStretch(1);
    };
    auto *typeRow = new QHBoxLayout;
    addTypes(typeRow, parent, { Product::kGeneral, Product::kService });
    column->addLayout(typeRow);
    // The two recipe types sit in a widget of their own, so refreshTypeActions can hide both at
    // once. They still belong to the same button group, so a choice in one row clears the other.
    m_bomTypes = new QWidget(parent);
    auto *bomRow = new QHBoxLayout(m_bomTypes);
    bomRow->setContentsMargins(0, 0, 0, 0);
    addTypes(bomRow, m_bomTypes, { Product::kBom, Product::kRawMaterial });
    column->addWidget(m_bomTypes);
    // idClicked reports clicks by the user only, so m_productType changes here and not when
    // refreshTypeActions checks or clears buttons.
    connect(m_typeGroup, &QButtonGroup::idClicked, this, [this](int type) {
        m_productType = type;
        refreshTypeActions();
    });

    const formrows::SwitchRow tax = formrows::addSwitchRow(column, parent, QStringLiteral("มีภาษี (VAT 7%)"));
    tax.icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("receipt_long"), 24, QColor(AppTheme::kPrimary)));
    tax.text->hide();
    m_tax = tax.toggle;
    m_tax->setObjectName(QStringLiteral("productTaxBox"));
    // Tax is mirrored in m_useTax, which saveProduct reads; the weight and serial boxes are read
    // directly from their widgets instead.
    connect(m_tax, &ToggleSwitch::toggled, this, [this](bool on) { m_useTax = on; });
    m_weight = new QCheckBox(QStringLiteral("เป็นสินค้าชั่งน้ำหนัก"), parent);
    m_weight->setObjectName(QStringLiteral("productWeightBox"));
    column->addWidget(m_weight);
    auto *weightNote = new QLabel(QStringLiteral("สินค้าที่ขายโดยการชั่งน้ำหนัก (เช่น ผัก, ผลไม้, เนื้อสัตว์)"), parent);
    AppTheme::setVariant(weightNote, QStringLiteral("caption"));
    column->addWidget(weightNote);
    connect(m_weight, &QCheckBox::toggled, this, &ProductFormScreen::refreshBarcodeRules);
    m_serial = new QCheckBox(QStringLiteral("ติดตาม Serial Number"), parent);
    m_serial->setObjectName(QStringLiteral("productSerialBox"));
    column->addWidget(m_serial);
    auto *serialNote
        = new QLabel(QStringLiteral("สินค้าที่ต้องการติดตามหมายเลขซีเรียล (เช่น มือถือ, แท็บเล็ต, อุปกรณ์อิเล็กทรอนิกส์)"), parent);
    serialNote->setWordWrap(true);
    AppTheme::setVariant(serialNote, QStringLiteral("caption"));
    column->addWidget(serialNote);

    // A saved product's units are kept on the server by the section itself; a new product's
    // wait in m_packagings until the product is created.
    m_packagingSection = new PackagingManagementSection(
        m_scope.get<LabelPrinterProvider>(), m_product,
        isEditing() ? std::optional<qint64>(m_product->id) : std::nullopt, m_packagings,
        [this](const QList<ProductPackaging> &units) { m_packagings = units; }, parent);
    column->addWidget(m_packagingSection);

    m_submit = new QPushButton(parent);
    m_submit->setObjectName(QStringLiteral("productSubmitButton"));
    m_submit->setFixedHeight(AppTheme::kProminentButtonHeight);
    connect(m_submit, &QPushButton::clicked, this, [this] { core::runDetached(saveProduct(), kOwner); });
    column->addWidget(m_submit);
}

// Fits caption, note and validator of the barcode field to the weight box. A weighed product needs
// a barcode of digits, five at most while typing; otherwise the barcode is optional and any text
// may be typed.
void ProductFormScreen::refreshBarcodeRules()
{
    const bool weighed = m_weight->isChecked();
    setFieldLabel(m_barcode, weighed ? QStringLiteral("บาร์โค้ด *") : QStringLiteral("บาร์โค้ด (ไม่บังคับ)"));
    m_barcode->setNote(weighed ? QStringLiteral("สินค้าชั่งน้ำหนัก: กรอกตัวเลข 5 หลักเท่านั้น")
                               : QStringLiteral("สามารถเว้นว่างไว้สำหรับสินค้าที่ไม่มีบาร์โค้ด"));
    QLineEdit *edit = m_barcode->lineEdit();
    if (weighed) {
        edit->setValidator(digitsValidator(edit, 5));
        // A validator limits typing but does not clean text that is already there, so it is
        // trimmed by hand. "885-12345" loses its dash to give "88512345" and is then cut to
        // "88512". The digits cut off do not come back when the box is cleared again.
        const QString digits = edit->text().remove(QRegularExpression(QStringLiteral("\\D"))).left(5);
        // Text that already fits is left alone, which keeps the cursor where it is and avoids a
        // needless change signal.
        if (digits != edit->text())
            edit->setText(digits);
    } else {
        edit->setValidator(nullptr);
    }
}

// Brings the type buttons and the recipe action in line with m_productType and the showBom
// setting. It runs after a click on a type and whenever the settings change, and it never alters
// m_productType itself.
void ProductFormScreen::refreshTypeActions()
{
    const bool showBom = m_settings.showBom();
    m_bomTypes->setVisible(showBom);
    if (m_bomButton)
        m_bomButton->setVisible(m_productType == Product::kBom && showBom);
    // A type that is not offered shows no choice; saving keeps it.
    const QList<qint64> offered = productform::offeredTypes(showBom);
    if (!offered.contains(m_productType)) {
        // An exclusive group refuses to uncheck its current button, so exclusivity is lifted while
        // all are cleared. It must be restored afterwards, or several types could be checked at
        // once.
        m_typeGroup->setExclusive(false);
        for (QAbstractButton *button : m_typeGroup->buttons())
            button->setChecked(false);
        m_typeGroup->setExclusive(true);
    } else if (QAbstractButton *chosen = m_typeGroup->button(int(m_productType))) {
        // Restores the mark when a hidden type is offered again, for example after showBom is
        // switched back on for a recipe product.
        chosen->setChecked(true);
    }
}

// Shows m_isLoading on the submit button and the title bar actions. It only reads the flag, so
// code that changes the flag while the page stays open has to call it afterwards.
void ProductFormScreen::refreshBusy()
{
    m_submit->setEnabled(!m_isLoading);
    if (m_isLoading) {
        m_submit->setText(QStringLiteral("กำลังบันทึก..."));
        m_submit->setIcon(QIcon());
    } else if (isEditing()) {
        m_submit->setText(QStringLiteral("Update Product"));
        m_submit->setIcon(whiteIcon(QStringLiteral("save")));
    } else {
        m_submit->setText(QStringLiteral("เพิ่มสินค้า"));
        m_submit->setIcon(whiteIcon(QStringLiteral("add")));
    }
    // The pointers are null for a new product, which has none of these actions.
    for (QToolButton *action : { m_stockButton, m_bomButton, m_labelButton, m_deleteButton })
        if (action)
            action->setEnabled(!m_isLoading);
}

// Rebuilds the category list and keeps the user's choice by id rather than by row, since rows can
// shift when the list changes.
void ProductFormScreen::fillCategories()
{
    QComboBox *box = m_category->comboBox();
    // Has to be read before clear(), which also drops the current item.
    const QVariant chosen = box->currentData();
    m_category->setBusy(m_categories.isLoading());
    box->clear();
    for (const Category &category : m_categories.categories())
        box->addItem(category.name, category.id);
    // Without an earlier choice, or when the chosen category is gone, the index is -1 and nothing
    // is selected. Setting it explicitly matters because a combo box can select its first item by
    // itself when items are added to an empty list, which would pass for the user's choice.
    const int index = chosen.isValid() ? box->findData(chosen) : -1;
    box->setCurrentIndex(index);
}

// Chooses what the preview shows: a newly picked file first, then the saved product's picture as
// long as the image has not been changed, otherwise the placeholder.
void ProductFormScreen::refreshImage()
{
    // The remove button belongs to a newly picked file; a saved picture alone does not bring it
    // up.
    m_removeImage->setVisible(m_selectedImage.has_value());
    QPixmap picture;
    if (m_selectedImage) {
        // A file that cannot be read leaves the pixmap null, and the placeholder appears as if
        // there were no picture.
        picture.load(*m_selectedImage);
    } else if (isEditing() && !m_imageChanged && m_product->imageUrl && !m_product->imageUrl->isEmpty()) {
        picture = m_pictures->picture(ImageUrlHelper::getFullImageUrl(m_product->imageUrl));
    }
    // Scaling keeps the proportions inside the frame: a 400 by 200 picture becomes 100 by 50 and
    // is centred by the label's alignment.
    if (!picture.isNull())
        m_preview->setPixmap(picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_preview->clear();
    m_noImage->setVisible(picture.isNull());
}

// Adds one price field for each list and records it in m_pricelistFields under the list's id. It
// appends without removing earlier rows, so it is meant to run once for a screen; a second call
// would show the fields twice.
void ProductFormScreen::addPricelistFields(const QList<Pricelist> &lists)
{
    // Kept even when empty, because saveProduct passes the lists on to buildProduct.
    m_activePricelists = lists;
    if (lists.isEmpty())
        return;
    m_pricelistLayout->addWidget(divider(m_pricelistSection));
    m_pricelistLayout->addWidget(sectionHeading(QStringLiteral("ราคาตามประเภทลูกค้า"), m_pricelistSection));
    for (const Pricelist &list : lists) {
        auto *field = new FormField(FormField::Kind::Text, list.name, m_pricelistSection);
        field->setObjectName(QStringLiteral("pricelistField_%1").arg(list.id));
        if (list.description && !list.description->isEmpty())
            field->setNote(*list.description);
        field->setAffixes(QStringLiteral("฿"), QString());
        field->lineEdit()->setPlaceholderText(QStringLiteral("ไม่ระบุ = ใช้ราคาปกติ"));
        field->lineEdit()->setValidator(moneyValidator(field));
        field->setRule([](const QString &v) { return productform::pricelistPriceError(v); });
        // A new product has no stored prices, so its fields stay blank, and the placeholder says
        // the normal price then applies.
        if (isEditing())
            field->setText(productform::pricelistFieldText(*m_product, list.id));
        m_pricelistFields.insert(list.id, field);
        m_pricelistLayout->addWidget(field);
    }
    m_pricelistLayout->addWidget(divider(m_pricelistSection));
    m_pricelistSection->show();
}

// Fetches the categories, then the pricelists. The user can leave the page during either wait, and
// the screen may then be destroyed, so `alive` is tested after each one before a member is used.
QCoro::Task<void> ProductFormScreen::loadAfterFirstFrame()
{
    const QPointer<ProductFormScreen> alive(this);
    co_await m_categories.loadCategories();
    if (!alive)
        co_return;
    fillCategories();
    if (isEditing()) {
        // The product's category can be selected only once the list is filled, which is why the
        // constructor does not do it. If the category no longer exists, findData gives -1 and the
        // user has to choose another before saving.
        const int index = m_category->comboBox()->findData(m_product->categoryId);
        m_category->comboBox()->setCurrentIndex(index);
    }
    const QList<Pricelist> lists = co_await PricelistProvider::productFormPricelists();
    if (!alive)
        co_return;
    addPricelistFields(lists);
    m_pricelistsReady = true;
}

// Runs the rules of all the fields, the pricelist prices included, and returns true only if none
// of them fails.
bool ProductFormScreen::validateForm()
{
    bool ok = true;
    QList<FormField *> fields { m_name, m_barcode, m_price, m_cost };
    fields.append(m_pricelistFields.values());
    fields << m_minStock << m_maxStock;
    // While categories are loading the user cannot be asked for a choice, so the field is left
    // out. saveProduct makes its own check for a category, so a save without one still stops.
    if (!m_category->isBusy())
        fields << m_category;
    // validate() stands before `&& ok` on purpose. The other way round, the first failure would
    // short-circuit the rest, and only one field would show its message.
    for (FormField *field : std::as_const(fields))
        ok = field->validate() && ok;
    return ok;
}

// Lets the user pick a picture and takes it over only after its size and type have passed. A
// refused or abandoned pick leaves an earlier selection as it was.
QCoro::Task<void> ProductFormScreen::pickImage()
{
    const QPointer<ProductFormScreen> alive(this);
    std::optional<PickedPicture> picked;
    try {
        picked = co_await PicturePicker::pickImage(this, PicturePicker::Limits { 1024, 1024, 85 });
    } catch (...) {
        if (alive)
            showSnack(this,
                QStringLiteral("เกิดข้อผิดพลาดในการเลือกรูปภาพ: ") + userdisplay::failureText(std::current_exception()),
                Kind::Error);
        co_return;
    }
    // An empty result means no picture was picked, which ends the call without a message.
    if (!alive || !picked)
        co_return;
    // The limit is 1024 * 1024, and a file of exactly that size is still accepted.
    if (picked->size > 1048576) {
        showSnack(this, QStringLiteral("ขนาดไฟล์เกิน 1MB กรุณาเลือกไฟล์ที่เล็กกว่า"), Kind::Error);
        co_return;
    }
    // Takes the part after the last dot in lower case, so "photo.final.JPG" gives "jpg". A path
    // without a dot gives an empty text and is refused below.
    const QString extension = picked->path.contains(u'.') ? picked->path.section(u'.', -1).toLower() : QString();
    if (extension != u"jpg" && extension != u"jpeg" && extension != u"png") {
        showSnack(this, QStringLiteral("รองรับเฉพาะไฟล์ PNG และ JPG เท่านั้น"), Kind::Error);
        co_return;
    }
    m_selectedImage = picked->path;
    // Tells refreshImage and saveProduct that the stored picture no longer speaks for the form.
    m_imageChanged = true;
    refreshImage();
}

// Drops the picked file. Since m_imageChanged is set as well, the preview goes to the placeholder
// and does not fall back to the product's saved picture.
void ProductFormScreen::removeImage()
{
    m_selectedImage.reset();
    m_imageChanged = true;
    refreshImage();
}

// Validates, collects the form into a record, saves it and then closes the page, or stays open
// with the input intact if the save throws.
QCoro::Task<void> ProductFormScreen::saveProduct()
{
    // The flag is set below before the first co_await, so a second click during a save ends here
    // and cannot send the product twice.
    if (m_isLoading)
        co_return;
    const QPointer<ProductFormScreen> alive(this);
    if (!validateForm())
        co_return;
    const QVariant category = m_category->comboBox()->currentData();
    // Catches the case validateForm skips, where the category field is still busy and has no
    // selection.
    if (!category.isValid()) {
        showSnack(this, QStringLiteral("Please select a category"), Kind::Error);
        co_return;
    }
    m_fieldErrors.clear();
    m_isLoading = true;
    refreshBusy();

    // Amounts and stock limits are passed on as the typed text; turning them into a Product is
    // left to buildProduct.
    productform::Values values;
    values.name = m_name->value();
    values.barcode = m_barcode->value();
    values.price = m_price->value();
    values.cost = m_cost->value();
    values.minStock = m_minStock->value();
    values.maxStock = m_maxStock->value();
    values.description = m_description->toPlainText();
    values.useTax = m_useTax;
    // Taken from the member rather than from the radio buttons, because a type that is not offered
    // has no button checked.
    values.productType = m_productType;
    values.isWeight = m_weight->isChecked();
    values.isSerial = m_serial->isChecked();
    values.categoryId = category.toLongLong();
    // Blank prices are included too, so buildProduct sees an entry for each list that has a field.
    for (auto it = m_pricelistFields.cbegin(); it != m_pricelistFields.cend(); ++it)
        values.pricelistTexts.insert(it.key(), it.value()->value());
    values.packagings = m_packagings;
    const Product record = productform::buildProduct(values, m_product, m_activePricelists, core::Clock::now());

    ProductFormState::Request request;
    request.record = record;
    request.scaleAddress = m_settings.labelScaleIp();
    if (isEditing()) {
        // Only an existing product has an id to send; for a new one editedId is left unset.
        request.editedId = m_product->id;
        if (m_imageChanged)
            request.image = m_selectedImage;
    } else
        request.image = m_selectedImage;
    try {
        // The request is moved into the call and must not be used afterwards. The screen may be
        // gone when the save returns, so that is tested before any message or member.
        const std::optional<ProductFormState::Saved> saved = co_await m_state.save(std::move(request));
        if (!alive || !saved)
            co_return;
        const ProductSaveResult &result = saved->result;
        const std::optional<LabelScaleWarning> &scaleWarning = saved->scaleWarning;
        // The scale's warning is separate from the outcome of the save and is shown in addition to
        // the message that follows.
        if (scaleWarning)
            showSnack(this, scaleWarning->text, Kind::Warning, scaleWarning->durationMs);
        // An incomplete result still counts as saved: its warning replaces the success message,
        // and the page closes all the same.
        if (!result.complete())
            showSnack(this, result.warningText(), Kind::Warning);
        else
            showSnack(this,
                isEditing() ? QStringLiteral("Product updated successfully!")
                            : QStringLiteral("Product created successfully!"),
                Kind::Success);
        m_isLoading = false;
        // Hands true to the navigator as the page's result; the paths that fail never pop.
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
        co_return;
    } catch (const ValidationException &refusal) {
        if (!alive)
            co_return;
        // Stores the server's messages by field name, then checks the form again so that the
        // fields bound in buildFields can show them.
        m_fieldErrors.set(refusal.fieldErrors());
        validateForm();
    } catch (...) {
        if (!alive)
            co_return;
        showSnack(this, QStringLiteral("Error: ") + userdisplay::failureText(std::current_exception()), Kind::Error);
    }
    // Reached only after an exception. It makes the submit button and the actions usable again, so
    // the user can correct the input and retry.
    m_isLoading = false;
    refreshBusy();
}
