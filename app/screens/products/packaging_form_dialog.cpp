/*
 * Shows the form for one packaging unit, checks what was typed and turns it into a
 * ProductPackaging. ask() creates the dialog and awaits its answer; the constructor gives each
 * text field its rule and fills in the unit being edited, if there is one. The save button runs
 * save(), which applies the rules, stores the built unit in m_result and only then accepts,
 * because answer() reads m_result. A failed rule leaves the dialog open with m_result untouched.
 */
#include "screens/products/packaging_form_dialog.h"

#include "core/clock.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/dialog_frame.h"
#include "providers/products/packaging_form_rules.h"
#include "theme/app_theme.h"
#include "widgets/form_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kBarcodeLimit = 50;

// Every edit of an amount keeps only its leading decimal run (see packagingform::decimalFilter).
void decimalsOnly(QLineEdit *edit)
{
    // The hint only suggests a keyboard to the input method; the handler below does the actual
    // restricting.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited reports the user's edits, pasted text included, but not setText(). So the
    // correction below does not call this handler again, and the amounts set by the constructor
    // are not filtered.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString kept = packagingform::decimalFilter(text);
        // setText() moves the cursor to the end, so text that needs no correction is left alone
        // and can be edited in the middle.
        if (kept != text)
            edit->setText(kept);
    });
}

FormField *textField(const QString &name, const QString &label, const QString &hint, QWidget *parent)
{
    auto *field = new FormField(FormField::Kind::Text, label, parent);
    field->setObjectName(name);
    field->lineEdit()->setPlaceholderText(hint);
    return field;
}

} // namespace

PackagingFormDialog::PackagingFormDialog(
    std::optional<ProductPackaging> unit, QStringList usedBarcodes, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_unit(std::move(unit))
    , m_used(std::move(usedBarcodes))
{
    setObjectName(QStringLiteral("packagingFormDialog"));
    const QString title = m_unit ? QStringLiteral("แก้ไขหน่วยนับ") : QStringLiteral("เพิ่มหน่วยนับ");
    setWindowTitle(title);
    setMinimumWidth(420);
    core::DialogFrame frame(this, title);
    frame.title()->setObjectName(QStringLiteral("packagingDialogTitle"));
    QVBoxLayout *column = frame.column();
    column->setSpacing(AppTheme::kGapMedium);

    m_name = textField(QStringLiteral("packagingNameField"), QStringLiteral("ชื่อหน่วยนับ *"),
        QStringLiteral("เช่น แพ็คเล็ก, ลัง, โหล"), this);
    m_name->setRule([](const QString &v) { return packagingform::nameError(v); });
    column->addWidget(m_name);

    m_quantity = textField(
        QStringLiteral("packagingQuantityField"), QStringLiteral("จำนวนชิ้นต่อแพ็ค *"), QStringLiteral("เช่น 20, 80"), this);
    m_quantity->setAffixes(QString(), QStringLiteral("ชิ้น"));
    decimalsOnly(m_quantity->lineEdit());
    m_quantity->setRule([](const QString &v) { return packagingform::quantityError(v); });
    column->addWidget(m_quantity);

    m_price = textField(
        QStringLiteral("packagingPriceField"), QStringLiteral("ราคาต่อแพ็ค *"), QStringLiteral("เช่น 380, 1480"), this);
    m_price->setAffixes(QStringLiteral("฿ "), QString());
    decimalsOnly(m_price->lineEdit());
    m_price->setRule([](const QString &v) { return packagingform::priceError(v); });
    column->addWidget(m_price);

    m_barcode = textField(
        QStringLiteral("packagingBarcodeField"), QStringLiteral("บาร์โค้ด (ถ้ามี)"), QStringLiteral("ไม่บังคับ"), this);
    m_barcode->lineEdit()->setMaxLength(kBarcodeLimit);
    const auto showCount = [this] {
        m_barcode->setNote(QStringLiteral("%1/%2").arg(m_barcode->lineEdit()->text().size()).arg(kBarcodeLimit));
    };
    // textChanged also follows setText(), so a prefilled barcode is counted too: 13 characters
    // show as 13/50.
    connect(m_barcode->lineEdit(), &QLineEdit::textChanged, this, showCount);
    // The rule gets the unit's present barcode apart from those of the other units; for a unit
    // being added there is none to pass.
    m_barcode->setRule([this](const QString &v) {
        return packagingform::barcodeError(v, m_unit ? m_unit->barcode : std::nullopt, m_used);
    });
    column->addWidget(m_barcode);

    m_active = new QCheckBox(QStringLiteral("เปิดใช้งาน"), this);
    m_active->setObjectName(QStringLiteral("packagingActiveSwitch"));
    column->addWidget(m_active);

    m_cancel = frame.addCancel(
        QStringLiteral("ยกเลิก"), QStringLiteral("packagingCancelButton"), QStringLiteral("secondary"));
    m_save = frame.addAction(QStringLiteral("บันทึก"), QStringLiteral("packagingSaveButton"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &PackagingFormDialog::save);

    if (m_unit) {
        m_name->setText(m_unit->name);
        m_quantity->setText(packagingform::fieldText(m_unit->quantityPerPackage));
        m_price->setText(packagingform::fieldText(m_unit->pricePerPackage));
        m_barcode->setText(m_unit->barcode.value_or(QString()));
    }
    m_active->setChecked(m_unit ? m_unit->isActive : true);
    // When the barcode starts empty no textChanged has been emitted, so this call puts up the
    // first 0/50.
    showCount();
}

bool PackagingFormDialog::save()
{
    bool ok = true;
    // validate() stands left of && so that it runs for all four fields even after one has failed.
    // With an empty name and a bad price both fields are checked in one press; the other order
    // would stop at the name.
    for (FormField *field : { m_name, m_quantity, m_price, m_barcode })
        ok = field->validate() && ok;
    if (!ok)
        return false;
    packagingform::Entry entry;
    entry.name = m_name->value();
    entry.quantity = m_quantity->value();
    entry.price = m_price->value();
    entry.barcode = m_barcode->value();
    entry.isActive = m_active->isChecked();
    // m_unit goes in beside the entry, so buildUnit can tell an edit from an addition. The result
    // must be stored before accept() closes the dialog.
    m_result = packagingform::buildUnit(entry, m_unit, core::Clock::now());
    accept();
    return true;
}

QCoro::Task<std::optional<ProductPackaging>> PackagingFormDialog::ask(
    QWidget *parent, std::optional<ProductPackaging> unit, QStringList usedBarcodes)
{
    // The dialog belongs to the top-level window, not to the widget that asked, so rebuilding or
    // deleting that widget does not take the dialog with it. `parent` must not be null.
    const QPointer<PackagingFormDialog> dialog
        = new PackagingFormDialog(std::move(unit), std::move(usedBarcodes), parent->window());
    dialog->setModal(true);
    std::optional<ProductPackaging> result = co_await core::askDialog(dialog.data());
    co_return result;
}
