/*
 * Lets the user type or step the counts of one product and hands them back as a map from unit to
 * count. The constructor builds one field per unit, the base unit under an empty key and a
 * packaging under its id, and these fields are the only place the counts live while the dialog is
 * open. Every edit ends in a redraw of the total, which reads the fields afresh. Saving reads them
 * once more, and the answer stays empty unless the save or delete button was pressed.
 */
#include "screens/counting/counting_quantity_dialog.h"

#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "providers/counting/counting_quantity_rules.h"
#include "screens/counting/counting_look.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Makes the ending of a row's object names: the empty key gives "countingField_base", packaging 7
// gives "countingField_7".
QString quantityKeyName(const std::optional<qint64> &key)
{
    return key ? QString::number(*key) : QStringLiteral("base");
}

} // namespace

CountingQuantityDialog::CountingQuantityDialog(const QString &productName, const std::optional<QString> &productBarcode,
    QList<ProductPackaging> packagings, const std::optional<CountingCacheItem> &existing, bool canDelete,
    QWidget *parent)
    : core::AnswerDialog(parent)
    , m_packagings(std::move(packagings))
{
    setObjectName(QStringLiteral("CountingQuantityDialog"));
    setModal(true);
    const QSize window = countinglook::windowSize(parent);
    // A portrait window gets a dialog 16 px short of each side, but never under 320: a width of
    // 400 gives 368, and 340 gives 320 instead of 308. Any other window gets 500.
    const int width = window.height() > window.width() ? std::max(320, window.width() - 32) : 500;
    setFixedWidth(width);
    // At a window height of 800 the dialog stops at 680; beyond that the fields scroll, while the
    // product, total and buttons stay in view.
    setMaximumHeight(int(window.height() * 0.85));
    core::DialogFrame frame(this, existing ? QStringLiteral("แก้ไขจำนวน") : QStringLiteral("ระบุจำนวนสินค้า"),
        core::DialogFrame::Band { QStringLiteral("countingDialogHeader"), QStringLiteral("calculate"),
            QStringLiteral("countingQuantityClose") });
    // The band spans the dialog; the content and the buttons keep the dialog's margins.
    auto *column = new QVBoxLayout();
    column->setContentsMargins(16, 12, 16, 0);
    frame.column()->addLayout(column, 1);

    auto *product = new QFrame(this);
    AppTheme::setVariant(product, QStringLiteral("panel"), QStringLiteral("info"));
    auto *productColumn = new QVBoxLayout(product);
    QLabel *name = detailkit::strong(productName, std::nullopt, product);
    name->setObjectName(QStringLiteral("countingQuantityProduct"));
    productColumn->addWidget(name);
    // A missing barcode and an empty one are treated alike, so no blank line appears under the
    // name.
    if (productBarcode && !productBarcode->isEmpty()) {
        QLabel *barcode = detailkit::line(*productBarcode, QStringLiteral("muted"), product);
        barcode->setObjectName(QStringLiteral("countingQuantityBarcode"));
        productColumn->addWidget(barcode);
    }
    column->addWidget(product);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The box and its layout must exist before the first addField call, which adds its row through
    // m_fieldsBox->layout().
    m_fieldsBox = new QWidget(scroll);
    auto *fields = new QVBoxLayout(m_fieldsBox);
    scroll->setWidget(m_fieldsBox);
    column->addWidget(scroll, 1);
    // A new product, or a unit the edited line has no count for, starts at 0. The lambda holds
    // `existing` by reference, so it must not be kept beyond the constructor.
    const auto startOf
        = [&existing](std::optional<qint64> key) { return existing ? existing->quantities.value(key, 0.0) : 0.0; };
    addField(std::nullopt, QStringLiteral("หน่วยพื้นฐาน (ชิ้น)"), QString(), startOf(std::nullopt));
    if (!m_packagings.isEmpty()) {
        auto *divider = new QFrame(m_fieldsBox);
        AppTheme::setVariant(divider, QStringLiteral("divider"));
        fields->addWidget(divider);
        QLabel *caption = detailkit::line(QStringLiteral("หรือระบุตามหน่วยบรรจุ"), QStringLiteral("muted"), m_fieldsBox);
        caption->setObjectName(QStringLiteral("countingQuantityCaption"));
        fields->addWidget(caption);
        // The pack size is cut to a whole number for the note only: 12.0 reads as 12 and 2.5 as 2.
        // The total is worked out from m_packagings, which keeps the full value.
        for (const ProductPackaging &packaging : std::as_const(m_packagings))
            addField(packaging.id, packaging.name,
                QString::number(qint64(std::trunc(packaging.quantityPerPackage))) + QStringLiteral(" ชิ้น/แพ็ค"),
                startOf(packaging.id));
    }
    fields->addStretch(1);

    auto *totalBox = new QFrame(this);
    AppTheme::setVariant(totalBox, QStringLiteral("panel"), QStringLiteral("success"));
    auto *totalRow = new QHBoxLayout(totalBox);
    totalRow->addWidget(detailkit::line(QStringLiteral("รวมทั้งหมด:"), QStringLiteral("strong"), totalBox));
    totalRow->addStretch(1);
    m_total = detailkit::line(QString(), QStringLiteral("valueStrong"), totalBox);
    m_total->setObjectName(QStringLiteral("countingQuantityTotal"));
    totalRow->addWidget(m_total);
    column->addWidget(totalBox);

    QHBoxLayout *footer = frame.footer(false);
    footer->setContentsMargins(16, 8, 16, 16);
    if (canDelete) {
        m_delete = new QPushButton(this);
        m_delete->setObjectName(QStringLiteral("countingQuantityDelete"));
        m_delete->setToolTip(QStringLiteral("ลบรายการ"));
        m_delete->setIcon(
            CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
        AppTheme::setVariant(m_delete, QStringLiteral("danger-outlined"));
        // The answer is set before accept(), so it is already in place when the dialog closes.
        // Deleting carries no quantities.
        connect(m_delete, &QPushButton::clicked, this, [this] {
            m_answer = Answer { Answer::Action::remove, {} };
            accept();
        });
        footer->addWidget(m_delete);
    }
    footer->addStretch(1);
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("countingQuantityCancel"));
    m_save = frame.addAction(QStringLiteral("บันทึก"), QStringLiteral("countingQuantitySave"));
    // Saving passes on only counts above 0, so with all fields at 0 the answer is still a save,
    // but with an empty map. The caller has to expect that.
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_answer = Answer { Answer::Action::save, counts(true) };
        accept();
    });
    // The start values raised no textChanged, so the total label would stay blank until the first
    // edit without this call.
    redrawTotal();
}

// Adds one unit's row and enters its field in m_fields under `key`. That entry is what makes the
// field count towards the total and the saved answer.
void CountingQuantityDialog::addField(
    std::optional<qint64> key, const QString &label, const QString &note, double start)
{
    auto *row = new QWidget(m_fieldsBox);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *labels = new QVBoxLayout();
    labels->addWidget(detailkit::plain(label, QStringLiteral("fieldLabel"), row));
    if (!note.isEmpty())
        labels->addWidget(detailkit::line(note, QStringLiteral("caption"), row));
    layout->addLayout(labels, 1);
    const QString name = quantityKeyName(key);
    auto *minus = new QPushButton(row);
    minus->setObjectName(QStringLiteral("countingMinus_") + name);
    minus->setIcon(CustomIcons::materialIcon(QStringLiteral("remove"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
    AppTheme::setVariant(minus, QStringLiteral("danger-outlined"));
    // The start text goes in through the constructor, before textChanged is connected, so
    // redrawTotal does not run while m_total is still null.
    auto *field = new QLineEdit(countingqty::startText(start), row);
    field->setObjectName(QStringLiteral("countingField_") + name);
    field->setAlignment(Qt::AlignCenter);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *plus = new QPushButton(row);
    plus->setObjectName(QStringLiteral("countingPlus_") + name);
    plus->setIcon(CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kSuccess)));
    AppTheme::setVariant(plus, QStringLiteral("secondary"));
    layout->addWidget(minus);
    layout->addWidget(field);
    layout->addWidget(plus);
    m_fieldsBox->layout()->addWidget(row);
    // Keys must be distinct, because insert replaces an entry: a second field under the same key
    // would leave the first on screen but uncounted.
    m_fields.insert(key, field);
    connect(field, &QLineEdit::textChanged, this, [this, field](const QString &typed) {
        // The text is filtered after every change, pasted text included. When something is
        // dropped, setText raises textChanged again and this handler runs nested with the kept
        // text; it settles once keptText leaves its input unchanged.
        const QString kept = countingqty::keptText(typed);
        if (kept != typed)
            field->setText(kept);
        redrawTotal();
    });
    // The buttons step whatever text the field holds at the click, not the start value, so a
    // number typed by hand is the one changed.
    connect(plus, &QPushButton::clicked, this, [this, field] {
        field->setText(countingqty::plus(field->text()));
        redrawTotal();
    });
    connect(minus, &QPushButton::clicked, this, [this, field] {
        field->setText(countingqty::minus(field->text()));
        redrawTotal();
    });
}

// Reads the fields as they stand now. With 3 base units and 0 of packaging 7, `false` gives both
// entries, as the total wants, and `true` gives only the base entry, as the answer wants.
CountingCacheItem::Quantities CountingQuantityDialog::counts(bool onlyAboveZero) const
{
    CountingCacheItem::Quantities values;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const double value = countingqty::read(it.value()->text());
        if (!onlyAboveZero || value > 0)
            values.insert(it.key(), value);
    }
    return values;
}

void CountingQuantityDialog::redrawTotal()
{
    // The map holds only unit ids and counts, so the packagings are passed along to supply the
    // pack sizes.
    m_total->setText(countingqty::piecesText(countingqty::total(counts(false), m_packagings)));
}
