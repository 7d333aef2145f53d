/*
 * Collects the details of a product for a scanned code and creates it through the scannedproduct
 * helpers. The constructor builds the form and loads the categories once. createProduct then
 * checks the input, locks the form and awaits the creation; success stores the product and accepts
 * the dialog, while failure shows the message and unlocks the form for another try.
 */
#include "screens/selling/auto_product_creation_dialog.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "providers/products/product_provider.h"
#include "providers/selling/scanned_product_creation.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const core::Logger kLog { QStringLiteral("AutoProductCreationDialog") };

QLabel *plain(const QString &text, QWidget *parent)
{
    return detailkit::plain(text, QString(), parent);
}

// Keeps the leading "digits, optional point, two decimals" part of a money field.
void moneyOnly(QLineEdit *field)
{
    // setText does not emit textEdited, so writing the trimmed text back cannot call this handler
    // again.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        // For example, "12.345" becomes "12.34" and "12a" becomes "12", while ".5" has no leading
        // digit and is emptied. "12." is kept so that the decimals can still be typed.
        static const QRegularExpression re(QStringLiteral("^\\d+\\.?\\d{0,2}"));
        const QRegularExpressionMatch m = re.match(text);
        const QString kept = m.hasMatch() ? m.captured(0) : QString();
        // setText moves the cursor to the end, so text that needs no trimming is left alone and
        // editing in the middle goes on undisturbed.
        if (kept != text)
            field->setText(kept);
    });
}

} // namespace

AutoProductCreationDialog::AutoProductCreationDialog(ProductProvider &products, QString code,
    std::optional<QString> suggestedName, std::optional<double> suggestedPrice, bool knownOutside, QWidget *parent)
    : QDialog(parent)
    , m_products(products)
    , m_known(knownOutside)
{
    setObjectName(QStringLiteral("autoProductCreationDialog"));
    setWindowTitle(QStringLiteral("สร้างสินค้าใหม่"));
    setMinimumWidth(460);
    core::DialogFrame frame(this);
    QVBoxLayout *layout = frame.column();
    auto *info = plain(QStringLiteral("ไม่พบสินค้าบาร์โค้ดนี้ในระบบ\nกรุณากรอกข้อมูลเพื่อสร้างสินค้าใหม่"), this);
    AppTheme::setVariant(info, QStringLiteral("panel"), QStringLiteral("info"));
    layout->addWidget(info);

    auto *form = new QFormLayout;
    m_name = new QLineEdit(suggestedName.value_or(QString()), this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_barcode = new QLineEdit(code, this);
    m_barcode->setObjectName(QStringLiteral("barcodeField"));
    m_barcode->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_barcode, &QLineEdit::textEdited, m_barcode, [this](const QString &text) {
        // isDigit also accepts digits of other scripts, such as Thai ones, so the limit of 128
        // keeps just 0 to 9. This filters the user's edits; the code passed to the constructor is
        // shown as given.
        QString digits;
        for (const QChar c : text)
            if (c.isDigit() && c.unicode() < 128)
                digits.append(c);
        if (digits != text)
            m_barcode->setText(digits);
    });
    m_price = new QLineEdit(suggestedPrice ? numfmt::formatFixed(*suggestedPrice, 2) : QString(), this);
    m_price->setObjectName(QStringLiteral("priceField"));
    moneyOnly(m_price);
    m_cost = new QLineEdit(QStringLiteral("0"), this);
    m_cost->setObjectName(QStringLiteral("costField"));
    m_cost->setPlaceholderText(QStringLiteral("0"));
    moneyOnly(m_cost);
    form->addRow(plain(QStringLiteral("ชื่อสินค้า *"), this), m_name);
    form->addRow(plain(QStringLiteral("บาร์โค้ด *"), this), m_barcode);
    form->addRow(plain(QStringLiteral("ราคา (บาท) *"), this), m_price);
    form->addRow(plain(QStringLiteral("ต้นทุน (บาท)"), this), m_cost);
    layout->addLayout(form);

    m_categories = scannedproduct::loadCategories();
    // With no categories m_category stays null, which setCreating and createProduct both have to
    // allow for.
    if (m_categories.isEmpty()) {
        auto *warning = plain(QStringLiteral("ไม่พบหมวดหมู่\nกรุณาเพิ่มหมวดหมู่ก่อน"), this);
        warning->setObjectName(QStringLiteral("noCategoriesBox"));
        AppTheme::setVariant(warning, QStringLiteral("panel"), QStringLiteral("warning"));
        layout->addWidget(warning);
    } else {
        m_category = new QComboBox(this);
        m_category->setObjectName(QStringLiteral("categoryBox"));
        // Items go in by list order, so an index in the box is also an index into m_categories.
        // createProduct relies on this; sorting the box alone would pick the wrong category.
        for (const Category &c : std::as_const(m_categories))
            m_category->addItem(c.name, c.id);
        auto *row = new QFormLayout;
        row->addRow(plain(QStringLiteral("หมวดหมู่ *"), this), m_category);
        layout->addLayout(row);
    }
    m_error = plain(QString(), this);
    m_error->setObjectName(QStringLiteral("formError"));
    AppTheme::setTextColor(m_error, QColor(AppTheme::kErrorText));
    m_error->hide();
    layout->addWidget(m_error);

    m_cancel = frame.addCancel(QStringLiteral("ยกเลิก"), QString(), QString());
    m_create
        = frame.addAction(QStringLiteral("เพิ่มสินค้า"), QStringLiteral("createProductButton"), QStringLiteral("primary"));
    // A click handler cannot await, so the coroutine is started detached and reports its outcome
    // through the dialog itself.
    connect(m_create, &QPushButton::clicked, this,
        [this] { core::runDetached(createProduct(), QStringLiteral("AutoProductCreationDialog")); });
}

void AutoProductCreationDialog::setCreating(bool creating)
{
    m_creating = creating;
    for (QWidget *w : std::initializer_list<QWidget *> { m_name, m_barcode, m_price, m_cost, m_cancel, m_create })
        w->setEnabled(!creating);
    // Kept out of the loop above because the box may not exist.
    if (m_category)
        m_category->setEnabled(!creating);
    m_create->setText(creating ? QStringLiteral("กำลังสร้าง...") : QStringLiteral("เพิ่มสินค้า"));
}

QCoro::Task<void> AutoProductCreationDialog::createProduct()
{
    if (m_creating)
        co_return;
    // Stops at the first failing field and shows its message; the entries stay in place to be
    // corrected.
    if (const std::optional<QString> problem
        = scannedproduct::firstProblem(m_name->text(), m_barcode->text(), m_price->text(), m_cost->text())) {
        m_error->setText(*problem);
        m_error->show();
        co_return;
    }
    m_error->hide();
    // Covers both a missing box, when there are no categories, and a box with nothing selected.
    if (!m_category || m_category->currentIndex() < 0) {
        core::showSnack(this, QStringLiteral("กรุณาเลือกหมวดหมู่"), core::SnackBarHost::Kind::Error, 4000);
        m_error->setText(QStringLiteral("กรุณาเลือกหมวดหมู่"));
        m_error->show();
        co_return;
    }
    // Locks the form before the first wait, so a second click cannot start another creation and
    // the fields keep the values being sent.
    setCreating(true);
    // The dialog may be destroyed during the wait, so this pointer is tested on both the success
    // and the failure path before any member is used.
    QPointer<AutoProductCreationDialog> self(this);
    const Category category = m_categories.at(m_category->currentIndex());
    Product product = scannedproduct::draft(
        m_name->text(), m_barcode->text(), m_price->text(), m_cost->text(), category, core::Clock::now());
    try {
        const Product created
            = co_await scannedproduct::create(&m_products, std::move(product), m_price->text().trimmed(), m_known);
        if (!self)
            co_return;
        core::showSnack(
            this, QStringLiteral("✅ สร้างสินค้าสำเร็จ: ") + created.name, core::SnackBarHost::Kind::Success, 2000);
        // Set before accept, so that whoever reacts to the accepted signal already finds the
        // product in createdProduct. The form stays locked, as the dialog is closing.
        m_created = created;
        accept();
    } catch (const std::exception &e) {
        // Building the text and logging it do not need the dialog, so they come before the check
        // and a failure is logged even when the dialog is gone.
        const QString failure = userdisplay::failureText(std::current_exception());
        kLog.given(QStringLiteral("❌ Failed to create product: ") + failure);
        if (!self)
            co_return;
        core::showSnack(this, QStringLiteral("❌ เกิดข้อผิดพลาด: ") + failure, core::SnackBarHost::Kind::Error, 3000);
        m_error->setText(QStringLiteral("❌ เกิดข้อผิดพลาด: ") + failure);
        m_error->show();
        // Makes the form usable again with its entries intact, so the same data can be sent once
        // more.
        setCreating(false);
    }
}
