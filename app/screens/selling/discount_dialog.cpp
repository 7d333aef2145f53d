/*
 * Builds the form for one manual discount, checks the entry against the cart's total and hands it
 * to the cart. The chosen type, held in m_type, drives everything: refresh() derives the label,
 * icon and note from it, and _addDiscount() picks the cart call by it. An entry passes two gates,
 * first the rules in counterrules, then the cart itself, and both report through showError(). The
 * dialog closes itself only when the cart's list of discounts has changed size.
 */
#include "screens/selling/discount_dialog.h"

#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/counter_tool_rules.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/shift_widgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

DiscountDialog::DiscountDialog(CartProvider &cart, QWidget *parent)
    : QDialog(parent)
    , m_cart(cart)
    , m_type(counterrules::kAmount)
{
    setObjectName(QStringLiteral("DiscountDialog"));
    // Closing also deletes the dialog, so a pointer from show() must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("เพิ่มส่วนลด"));
    setMinimumWidth(420);
    core::DialogFrame frame(this, QStringLiteral("เพิ่มส่วนลด"));
    QVBoxLayout *column = frame.column();
    column->setSpacing(AppTheme::kGapMedium);
    column->addWidget(shiftui::label(QStringLiteral("ประเภทส่วนลด"), QStringLiteral("fieldLabel"), this));

    auto *choices = new QHBoxLayout;
    m_amount = new QRadioButton(QStringLiteral("จำนวนเงิน (฿)"), this);
    m_amount->setObjectName(QStringLiteral("amountChoice"));
    m_percentage = new QRadioButton(QStringLiteral("เปอร์เซ็นต์ (%)"), this);
    m_percentage->setObjectName(QStringLiteral("percentageChoice"));
    auto *group = new QButtonGroup(this);
    group->addButton(m_amount);
    group->addButton(m_percentage);
    // Matches the initial m_type; both must name the same type, as nothing else aligns them before
    // the first click.
    m_amount->setChecked(true);
    choices->addWidget(m_amount);
    choices->addWidget(m_percentage);
    column->addLayout(choices);
    // clicked comes from the user and not from setChecked(), so the setChecked() in
    // setDiscountType() does not call back into it.
    connect(m_amount, &QRadioButton::clicked, this, [this] { setDiscountType(counterrules::kAmount); });
    connect(m_percentage, &QRadioButton::clicked, this, [this] { setDiscountType(counterrules::kPercentage); });

    m_label = shiftui::label(QString(), QStringLiteral("fieldLabel"), this);
    m_label->setObjectName(QStringLiteral("discountFieldLabel"));

    column->addWidget(m_label);
    auto *fieldRow = new QHBoxLayout;
    m_icon = new QLabel(this);
    fieldRow->addWidget(m_icon);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("discountNumberField"));
    // Digits and a decimal point only: the keyboard offers no sign.
    m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_field));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Opened over the selling screen: a typed "1000" is a discount, not a scanned code.
    BarcodeKeyboardWidget::keepKeysFrom(m_field);
    fieldRow->addWidget(m_field, 1);
    column->addLayout(fieldRow);
    m_note = shiftui::label(QString(), QStringLiteral("hint"), this);
    m_note->setObjectName(QStringLiteral("discountNote"));
    column->addWidget(m_note);
    m_error = shiftui::label(QString(), QStringLiteral("error"), this);
    m_error->setObjectName(QStringLiteral("discountError"));
    m_error->hide();
    column->addWidget(m_error);

    m_cancel = frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("cancelButton"), QStringLiteral("secondary"));
    m_add = frame.addAction(QStringLiteral("เพิ่มส่วนลด"), QStringLiteral("addDiscountButton"));
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, [this] { _addDiscount(); });
    // Needs the label, icon and note built above, and fills in their first texts.
    refresh();
    // Runs once control is back in the event loop, after show() has opened the dialog. With the
    // field as context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

DiscountDialog *DiscountDialog::show(CartProvider &cart, QWidget *parent)
{
    // open() returns at once, so the caller gets a dialog that is still waiting for input.
    auto *dialog = new DiscountDialog(cart, parent);
    dialog->open();
    return dialog;
}

// Any value other than kPercentage falls back to kAmount, so m_type holds one of the two.
void DiscountDialog::setDiscountType(const QString &type)
{
    m_type = type == counterrules::kPercentage ? counterrules::kPercentage : counterrules::kAmount;
    (m_type == counterrules::kAmount ? m_amount : m_percentage)->setChecked(true);
    // A number means something else under the other type: 50 typed as baht would otherwise stay
    // and become 50 %.
    m_field->clear();
    refresh();
}

void DiscountDialog::refresh()
{
    const bool amount = m_type == counterrules::kAmount;
    m_label->setText(amount ? QStringLiteral("จำนวนเงิน (฿)") : QStringLiteral("เปอร์เซ็นต์ (%)"));
    m_icon->setPixmap(CustomIcons::materialIcon(amount ? QStringLiteral("payments") : QStringLiteral("percent"),
        AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    m_note->setText(amount
            ? QStringLiteral("ยอดรวมปัจจุบัน: ฿") + numfmt::formatFixed(counterrules::discountReferenceTotal(m_cart), 2)
            : QStringLiteral("ส่วนลดจะคำนวณจากยอดรวม"));
}

// An empty message hides the line and removes the field's error look, so one call both sets and
// clears.
void DiscountDialog::showError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    AppTheme::setError(m_field, !message.isEmpty());
}

bool DiscountDialog::_addDiscount()
{
    // Read again at each press, so the check uses the cart's present total and not the one shown
    // in the note.
    const double reference = counterrules::discountReferenceTotal(m_cart);
    // The field's pattern also lets through an empty text or "1.2.3", so typing alone does not
    // ensure a number.
    const std::optional<QString> error = counterrules::discountError(m_field->text(), m_type, reference);
    showError(error.value_or(QString()));
    if (error)
        return false;
    const double value = counterrules::parseDiscountNumber(m_field->text()).value_or(0.0);
    // The outcome is read from the list's size: with 2 discounts before, 3 after means taken and
    // still 2 means refused.
    const qsizetype before = m_cart.discounts().size();
    if (m_type == counterrules::kAmount)
        m_cart.addAmountDiscount(value);
    else
        m_cart.addPercentageDiscount(value);
    if (m_cart.discounts().size() == before) {
        // The cart measures against what earlier discounts left: its refusal is the answer.
        showError(m_cart.errorMessage().value_or(QStringLiteral("เกิดข้อผิดพลาด")));
        return false;
    }
    // Looked up before accept(), which closes the dialog and so leads to its deletion. Without a
    // host the discount still counts and just the message is left out.
    core::SnackBarHost *bar = core::SnackBarHost::of(this);
    accept();
    if (bar)
        bar->show(QStringLiteral("เพิ่มส่วนลดสำเร็จ"), core::SnackBarHost::Kind::Success, 2000);
    return true;
}
