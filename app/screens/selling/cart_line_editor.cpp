/*
 * Builds the dialog that edits one cart line and keeps its widgets in step with a CartLineEdit.
 * Each change to the quantity or price text goes into m_edit first, and refreshAmounts then reads
 * the results back for the labels, so no amount is worked out from a widget. Steppers, serial
 * numbers and the unit box ask m_edit for a new text and put it in the field, which runs the same
 * handlers. Notes take a path of their own that ends in rebuildNotes.
 */
#include "screens/selling/cart_line_editor.h"

#include "core/app_scope.h"
#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "providers/notes/product_note_provider.h"
#include "providers/selling/cart_line_opening.h"
#include "providers/selling/cart_provider.h"
#include "screens/selling/serial_number_input.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Keeps only the leading part of the input that matches `pattern`, as the counter's number
// fields do (digits, one point, a few decimals).
void keepLeadingMatch(QLineEdit *field, const QString &pattern)
{
    const QRegularExpression re(pattern);
    // textEdited comes from the user's editing, not from setText, so the correction below does not
    // call this handler again. With the three-decimal pattern "1.2345" becomes "1.234" and "1.2.3"
    // becomes "1.2"; input with no match at its start, such as "a1", empties the field.
    QObject::connect(field, &QLineEdit::textEdited, field, [field, re](const QString &text) {
        const QRegularExpressionMatch m = re.match(text);
        const QString kept = m.hasMatch() ? m.captured(0) : QString();
        if (kept != text)
            field->setText(kept);
    });
}

} // namespace

// Splits the opening into its edit, which the dialog takes over, and its note provider, which it
// only points to. The dialog opens without blocking, and the returned pointer is good only until
// it closes, as closing deletes it.
CartLineEditor *CartLineEditor::openFor(core::AppScope &scope, const CartItem &item, qsizetype index,
    std::function<void(double)> quantityChanged, std::function<void()> onDelete, QWidget *parent)
{
    CartLineOpening opening = CartLineOpening::forLine(scope, item, index);
    auto *dialog = new CartLineEditor(scope.get<CartProvider>(), std::move(opening.edit), std::move(quantityChanged),
        std::move(onDelete), opening.notes, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Lays the widgets out from top to bottom and wires them to m_edit. Members left null here mark
// parts this line does not have: serial numbers, steppers, units or notes.
CartLineEditor::CartLineEditor(CartProvider &cart, std::unique_ptr<CartLineEdit> edit,
    std::function<void(double)> quantityChanged, std::function<void()> onDelete, ProductNoteProvider *notes,
    QWidget *parent)
    : QDialog(parent)
    , m_cart(cart)
    , m_edit(std::move(edit))
    , m_quantityChanged(std::move(quantityChanged))
    , m_onDelete(std::move(onDelete))
    , m_noteProvider(notes)
{
    setObjectName(QStringLiteral("cartLineEditor"));
    setWindowTitle(TranslationExtension::tr(QStringLiteral("edit_item")));
    setMinimumWidth(420);
    const CartItem &line = m_edit->line();
    core::DialogFrame frame(this, line.productName, QString());
    QVBoxLayout *layout = frame.column();
    layout->setSpacing(AppTheme::kGap);
    QLabel *name = frame.title();
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setWordWrap(true);
    if (!line.serialNumbers.isEmpty()) {
        // The quantity follows the serial numbers typed; the expected count follows the quantity.
        m_serials = new SerialNumberInput(
            m_edit->serialNumbers(), qsizetype(std::trunc(m_edit->quantity())),
            [this](const QStringList &serials) {
                // The edit turns the serial numbers into a quantity text. Writing it only when it
                // differs ends the round trip, since the field's handler in turn passes the
                // quantity back to the serial input.
                const QString text = m_edit->setSerialNumbers(serials);
                if (m_quantity && m_quantity->text() != text)
                    m_quantity->setText(text);
                refreshAmounts();
            },
            std::nullopt, line.productName, this);
        layout->addWidget(m_serials);
        auto *rule = new QFrame(this);
        rule->setFrameShape(QFrame::HLine);
        layout->addWidget(rule);
    }

    QString quantityLabel = TranslationExtension::tr(QStringLiteral("quantity"));
    if (line.isWeight)
        quantityLabel += QStringLiteral(" (kg)");
    else if (line.productType == 2)
        quantityLabel += QStringLiteral(" (ชั่วโมง)");
    auto *qtyLabel = detailkit::line(quantityLabel + u':', QString(), this);
    qtyLabel->setObjectName(QStringLiteral("quantityLabel"));
    layout->addWidget(qtyLabel);
    m_quantity = new QLineEdit(m_edit->quantityText(), this);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    // A scan while the editor is open goes to the cart, not into its number fields.
    BarcodeKeyboardWidget::keepScansOutOf(m_quantity);
    // Two forms of the same field: decimals are typed, with up to three places kept, while whole
    // counts also get step buttons. m_minus and m_plus stay null in the decimal form.
    if (m_edit->decimalMode()) {
        m_quantity->setPlaceholderText(
            line.isWeight ? QStringLiteral("ระบุน้ำหนัก (เช่น 1.500)") : QStringLiteral("ระบุจำนวน (เช่น 2.500)"));
        keepLeadingMatch(m_quantity, QStringLiteral("^\\d+\\.?\\d{0,3}"));
        auto *row = new QHBoxLayout;
        row->addWidget(m_quantity, 1);
        if (line.isWeight)
            row->addWidget(detailkit::line(QStringLiteral("kg"), QString(), this));
        layout->addLayout(row);
    } else {
        m_minus = new QPushButton(QStringLiteral("−"), this);
        m_minus->setObjectName(QStringLiteral("stepperMinus"));
        m_plus = new QPushButton(QStringLiteral("+"), this);
        m_plus->setObjectName(QStringLiteral("stepperPlus"));
        m_quantity->setAlignment(Qt::AlignCenter);
        m_quantity->setMaximumWidth(100);
        keepLeadingMatch(m_quantity, QStringLiteral("^\\d*"));
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(m_minus);
        row->addWidget(m_quantity);
        row->addWidget(m_plus);
        row->addStretch();
        layout->addLayout(row);
        // An empty result from the edit means there is no new text, and the field stays as it is.
        // When the text does change, the field's own handler refreshes the amounts too; the call
        // below also covers the case where it did not change.
        connect(m_minus, &QPushButton::clicked, this, [this] {
            if (const auto text = m_edit->stepDown())
                m_quantity->setText(*text);
            refreshAmounts();
        });
        connect(m_plus, &QPushButton::clicked, this, [this] {
            if (const auto text = m_edit->stepUp())
                m_quantity->setText(*text);
            refreshAmounts();
        });
    }
    // textChanged, unlike textEdited, also follows setText, so typing, stepping and serial numbers
    // all pass through here. The edit must take the text before its quantity is read for the
    // serial input. That count drops the fraction: 2.5 asks for 2 serial numbers.
    connect(m_quantity, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_edit->setQuantityText(text);
        if (m_serials)
            m_serials->setQuantity(qsizetype(std::trunc(m_edit->quantity())));
        refreshAmounts();
    });

    if (!m_edit->units().isEmpty()) {
        layout->addWidget(detailkit::line(QStringLiteral("หน่วยสินค้า:"), QString(), this));
        m_units = new QComboBox(this);
        m_units->setObjectName(QStringLiteral("unitBox"));
        // Id 0 stands for the normal unit and is what chooseUnit receives when it is picked. Its
        // price is left out when the edit has none.
        m_units->addItem(QStringLiteral("หน่วยปกติ  ")
                + (m_edit->normalPrice() ? numfmt::formatCounterBaht(*m_edit->normalPrice()) : QString()),
            qint64(0));
        for (const CartLineEdit::UnitOption &u : m_edit->units())
            m_units->addItem(u.name + QStringLiteral("  ") + numfmt::formatCounterBaht(u.pricePerPackage), u.id);
        // findData gives -1 for a packaging that is not in the list, and the maximum turns that
        // into row 0, the normal unit.
        m_units->setCurrentIndex(std::max(0, m_units->findData(m_edit->packagingId())));
        // activated is raised by the user's choice, not by setCurrentIndex above, so opening the
        // editor does not replace the line's price. The lambda uses m_price, which is created
        // further down but exists before a choice can be made.
        connect(m_units, &QComboBox::activated, this, [this](int i) {
            m_price->setText(m_edit->chooseUnit(m_units->itemData(i).toLongLong()));
            refreshAmounts();
        });
        layout->addWidget(m_units);
    }

    layout->addWidget(detailkit::line(QStringLiteral("กำหนดราคา:"), QString(), this));
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(detailkit::line(QStringLiteral("฿ "), QString(), this));
    m_price = new QLineEdit(m_edit->priceText(), this);
    m_price->setObjectName(QStringLiteral("priceField"));
    BarcodeKeyboardWidget::keepScansOutOf(m_price);
    m_price->setPlaceholderText(QStringLiteral("ใส่ราคาต่อหน่วย"));
    // Two decimals at most and no digit needed before the point: "12.345" becomes "12.34", and
    // ".5" stays, which the decimal quantity field would clear.
    keepLeadingMatch(m_price, QStringLiteral("^\\d*\\.?\\d{0,2}"));
    priceRow->addWidget(m_price, 1);
    layout->addLayout(priceRow);
    connect(m_price, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_edit->setPriceText(text);
        refreshAmounts();
    });

    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(detailkit::line(TranslationExtension::tr(QStringLiteral("unit_price")) + u':', QString(), this));
    unitRow->addStretch();
    m_unitPrice = detailkit::line(QString(), QString(), this);
    unitRow->addWidget(m_unitPrice);
    layout->addLayout(unitRow);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(detailkit::line(TranslationExtension::tr(QStringLiteral("total")) + u':', QString(), this));
    totalRow->addStretch();
    m_total = detailkit::line(QString(), QString(), this);
    m_total->setObjectName(QStringLiteral("editorTotal"));
    QFont big = m_total->font();
    big.setBold(true);
    big.setPixelSize(AppTheme::kTitlePx);
    m_total->setFont(big);
    AppTheme::setTextColor(m_total, QColor(AppTheme::kPrimaryDark));
    totalRow->addWidget(m_total);
    layout->addLayout(totalRow);

    if (m_noteProvider) {
        m_notesSection = new QWidget(this);
        m_notesSection->setObjectName(QStringLiteral("orderNotes"));
        auto *notesLayout = new QVBoxLayout(m_notesSection);
        notesLayout->setContentsMargins(0, 0, 0, 0);
        auto *rule = new QFrame(m_notesSection);
        rule->setFrameShape(QFrame::HLine);
        notesLayout->addWidget(rule);
        auto *title = detailkit::line(QStringLiteral("หมายเหตุออเดอร์:"), QString(), m_notesSection);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        notesLayout->addWidget(title);
        m_noteChips = new QWidget(m_notesSection);
        notesLayout->addWidget(m_noteChips);
        auto *typed = new QHBoxLayout;
        m_noteField = new QLineEdit(m_notesSection);
        m_noteField->setObjectName(QStringLiteral("orderNoteField"));
        m_noteField->setPlaceholderText(QStringLiteral("พิมพ์หมายเหตุเพิ่มเติม..."));
        auto *add = new QPushButton(QStringLiteral("+"), m_notesSection);
        add->setObjectName(QStringLiteral("addOrderNote"));
        typed->addWidget(m_noteField, 1);
        typed->addWidget(add);
        notesLayout->addLayout(typed);
        layout->addWidget(m_notesSection);
        connect(m_noteField, &QLineEdit::returnPressed, this, &CartLineEditor::addTypedNote);
        connect(add, &QPushButton::clicked, this, &CartLineEditor::addTypedNote);
        // The provider may still be loading when the dialog opens, so the chips are rebuilt on
        // each change it reports; the call below draws the state it has now.
        connect(m_noteProvider, &core::ChangeNotifier::changed, this, &CartLineEditor::rebuildNotes);
        rebuildNotes();
    }

    // Delete stands at the footer's left end, save at its right.
    frame.footer(false);
    m_delete = frame.addAction(TranslationExtension::tr(QStringLiteral("delete")), QStringLiteral("deleteLineButton"));
    m_delete->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger))));
    AppTheme::setVariant(m_delete, QStringLiteral("text"), QStringLiteral("danger"));
    frame.footer()->addStretch();
    m_save = frame.addAction(
        TranslationExtension::tr(QStringLiteral("save")), QStringLiteral("saveLineButton"), QStringLiteral("primary"));
    m_save->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("save"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))));
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The callback is copied out and the dialog closed before it runs, so it does not depend
        // on the dialog's members and whatever it opens does not stack on the editor. The edits
        // made so far are dropped.
        const auto onDelete = m_onDelete;
        reject();
        if (onDelete)
            onDelete();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_edit->save(m_cart, m_quantityChanged);
        accept();
    });
    // Both amount labels were created empty, so this first fill has to come after them.
    refreshAmounts();
}

// Reads everything from m_edit, so callers must update the edit first. The unit price takes the
// primary colour while it differs from the price of the edit's line, and the secondary text colour
// otherwise.
void CartLineEditor::refreshAmounts()
{
    m_unitPrice->setText(numfmt::formatCounterBaht(m_edit->price()));
    AppTheme::setTextColor(m_unitPrice,
        QColor(m_edit->price() != m_edit->line().price ? AppTheme::kPrimaryDark : AppTheme::kTextSecondary));
    m_total->setText(numfmt::formatCounterBaht(m_edit->total()));
}

// A text the edit refuses stays in the field; only an accepted one clears it and redraws the
// chips.
void CartLineEditor::addTypedNote()
{
    if (m_edit->addTypedNote(m_noteField->text())) {
        m_noteField->clear();
        rebuildNotes();
    }
}

// Draws the chips from m_edit and the provider. It is also called from the click of a chip it is
// about to discard, which is why the old chips go by deleteLater: deleting one at once would
// destroy the button while its signal is still running.
void CartLineEditor::rebuildNotes()
{
    if (!m_noteChips)
        return;
    // The chips are made afresh: the chosen notes with a remove mark, then the shop's preset
    // notes, filled when chosen.
    for (QWidget *old : m_noteChips->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    // A widget holds one layout, and a new one is not installed while the old one is there.
    // Deleting the layout leaves the chips themselves alone.
    delete m_noteChips->layout();
    auto *grid = new QGridLayout(m_noteChips);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    int column = 0;
    const auto place = [&](QWidget *w) {
        grid->addWidget(w, row, column);
        if (++column == 3) {
            column = 0;
            ++row;
        }
    };
    for (const QString &note : m_edit->notes()) {
        auto *chip = new QPushButton(QStringLiteral("✕ ") + note, m_noteChips);
        chip->setObjectName(QStringLiteral("chosenNote"));
        connect(chip, &QPushButton::clicked, this, [this, note] {
            m_edit->removeNote(note);
            rebuildNotes();
        });
        place(chip);
    }
    // The second group starts on a row of its own. Four chosen notes end at row 1, column 1, so it
    // moves to row 2; three end at row 1, column 0, and no empty row is added.
    if (column != 0) {
        column = 0;
        ++row;
    }
    if (m_noteProvider->isLoading()) {
        place(new BusyIndicator(QColor(AppTheme::kPrimary), 16, m_noteChips));
    } else if (m_noteProvider->notes().isEmpty()) {
        auto *none
            = detailkit::line(QStringLiteral("ยังไม่มีโน๊ตสำเร็จ สามารถพิมพ์หมายเหตุด้านล่างได้เลย"), QString(), m_noteChips);
        AppTheme::setTextColor(none, QColor(AppTheme::kTextHint));
        grid->addWidget(none, row, 0, 1, 3);
    } else {
        for (const ProductNote &preset : m_noteProvider->notes()) {
            auto *chip = new QPushButton(preset.noteMessage, m_noteChips);
            chip->setObjectName(QStringLiteral("presetNote"));
            chip->setCheckable(true);
            // A preset is filled when the edit holds a note with exactly its text, so the same
            // words typed by hand fill it too.
            chip->setChecked(m_edit->notes().contains(preset.noteMessage));
            connect(chip, &QPushButton::clicked, this, [this, text = preset.noteMessage] {
                m_edit->toggleNote(text);
                rebuildNotes();
            });
            place(chip);
        }
    }
}
