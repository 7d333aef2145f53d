/*
 * Implements two modal dialogs that each produce one transfer line. The line dialog passes the
 * unit choice and the typed quantity through a TransferLineEdit and redraws its fields from that
 * object, while the product dialog keeps the offered products and the chosen one itself and fills
 * a new line on saving. In both, the answer is set only after the input has passed its checks and
 * just before accept(), so a cancelled dialog answers with an empty optional.
 */
#include "screens/stock/stock_transfer_dialogs.h"

#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/stock/stock_transfer_form_state.h"
#include "screens/stock/stock_look.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPlainTextEdit *transferNotesField(const QString &text, const QString &name, QWidget *parent)
{
    auto *notes = new QPlainTextEdit(text, parent);
    notes->setObjectName(name);
    notes->setPlaceholderText(QStringLiteral("หมายเหตุ (ถ้ามี)"));
    notes->setFixedHeight(64);
    return notes;
}

} // namespace

// m_edit starts from the line and is given the units before any widget is built, because the unit
// box is created from it. The texts of label, suffix and guidance are left empty here and filled
// by the refresh() at the end, which needs all those widgets to exist.
TransferLineDialog::TransferLineDialog(
    const StockTransferItemData &line, const QList<ProductPackaging> &units, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_edit(line)
{
    setObjectName(QStringLiteral("transferLineDialog"));
    setModal(true);
    setMinimumWidth(420);
    m_edit.setPackagings(units);
    core::DialogFrame frame(this, QStringLiteral("แก้ไขรายการ"));
    QVBoxLayout *column = frame.column();
    column->addWidget(detailkit::strong(line.productName, std::nullopt, this));
    // A product without packaging units gets no unit box, and m_units stays null.
    if (!m_edit.packagings().isEmpty()) {
        column->addWidget(detailkit::line(QStringLiteral("บรรจุภัณฑ์"), QStringLiteral("fieldLabel"), this));
        m_units = stocklook::unitChoice(
            m_edit.packagings(), m_edit.selectedId(), QStringLiteral("transferLineUnit"),
            [this](std::optional<qint64> unit) {
                // Another unit can change the label, suffix, guidance and quantity text, so
                // everything is drawn again from m_edit.
                m_edit.choose(unit);
                refresh();
            },
            this);
        column->addWidget(m_units);
    }
    m_label = detailkit::line(QString(), QStringLiteral("fieldLabel"), this);
    column->addWidget(m_label);
    auto *row = new QHBoxLayout;
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("transferLineQuantity"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited comes from the user's typing and not from setText, so writing the text back here
    // or in refresh() doesn't call this handler again.
    connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_edit.type(text);
        // m_edit may keep something other than what was typed; the field then shows the kept text.
        // Equal texts are left alone, since setText would move the cursor to the end.
        if (m_quantity->text() != m_edit.quantityText())
            m_quantity->setText(m_edit.quantityText());
    });
    row->addWidget(m_quantity, 1);
    m_suffix = detailkit::line(QString(), QString(), this);
    row->addWidget(m_suffix);
    column->addLayout(row);
    m_guidance = detailkit::plain(QString(), QStringLiteral("muted"), this);
    column->addWidget(m_guidance);
    m_notes = transferNotesField(line.notes.value_or(QString()), QStringLiteral("transferLineNotes"), this);
    column->addWidget(m_notes);
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("transferLineCancel"));
    QPushButton *saveButton = frame.addAction(QStringLiteral("บันทึก"), QStringLiteral("transferLineSave"));
    connect(saveButton, &QPushButton::clicked, this, &TransferLineDialog::save);
    refresh();
    m_quantity->setFocus();
}

// Copies m_edit's state into the widgets and never the other way round. Empty guidance hides its
// label so that it takes no space.
void TransferLineDialog::refresh()
{
    m_label->setText(m_edit.quantityLabel());
    m_suffix->setText(m_edit.suffix());
    m_guidance->setText(m_edit.guidance());
    m_guidance->setVisible(!m_edit.guidance().isEmpty());
    if (m_quantity->text() != m_edit.quantityText())
        m_quantity->setText(m_edit.quantityText());
}

void TransferLineDialog::save()
{
    // The result holds either a refusal text or the finished line. A refusal is shown and the
    // dialog stays open with the input intact.
    const auto saved = m_edit.save(m_notes->toPlainText());
    if (const QString *refusal = std::get_if<QString>(&saved)) {
        core::showSnack(this, *refusal, core::SnackKind::Error, 4000);
        return;
    }
    m_answer = std::get<StockTransferItemData>(saved);
    accept();
}

// The dialog works on its own copy of the offered products, so it is unaffected if the caller's
// list changes while it is open.
TransferProductDialog::TransferProductDialog(QList<Product> offered, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_offered(std::move(offered))
{
    setObjectName(QStringLiteral("transferProductDialog"));
    setModal(true);
    resize(600, 640);
    core::DialogFrame frame(this, QStringLiteral("เลือกสินค้า"));
    QVBoxLayout *column = frame.column();
    m_search = stocklook::searchEntry(
        QString(), QStringLiteral("ค้นหาสินค้า..."), QStringLiteral("transferProductSearch"), this);
    // Each search starts from the full m_offered, so deleting letters brings products back. The
    // handler uses m_model, which is created just below; the field's text must not change before
    // that.
    connect(m_search, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_model->setRecords(StockTransferFormState::searchOffered(m_offered, text)); });
    column->addWidget(m_search);
    m_model = new stocklook::ProductListModel(this);
    m_model->setRecords(m_offered);
    m_list = stocklook::productList(m_model, QStringLiteral("transferProductList"), this);
    m_list->setFixedHeight(300);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The row counts within the records the model holds now, which a search may have
        // shortened, so the product is taken from the model and not from m_offered.
        if (index.isValid())
            select(m_model->at(index.row()));
    });
    column->addWidget(m_list);
    column->addWidget(detailkit::line(QStringLiteral("จำนวน"), QStringLiteral("fieldLabel"), this));
    auto *row = new QHBoxLayout;
    m_quantity = new QLineEdit(QStringLiteral("1"), this);
    m_quantity->setObjectName(QStringLiteral("transferProductQuantity"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Until a product is chosen, the quantity is filtered as for pieces.
        const QString kept = StockTransferFormState::pieceFilter(text, m_selected && m_selected->isWeight);
        if (kept != text)
            m_quantity->setText(kept);
    });
    row->addWidget(m_quantity, 1);
    m_suffix = detailkit::line(QStringLiteral("ชิ้น"), QString(), this);
    row->addWidget(m_suffix);
    column->addLayout(row);
    m_guidance = detailkit::plain(QStringLiteral("สินค้าชั่งน้ำหนัก - รองรับทศนิยม 3 ตำแหน่ง"), QStringLiteral("muted"), this);
    m_guidance->setVisible(false);
    column->addWidget(m_guidance);
    m_notes = transferNotesField(QString(), QStringLiteral("transferProductNotes"), this);
    column->addWidget(m_notes);
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("transferProductCancel"));
    QPushButton *add = frame.addAction(QStringLiteral("เพิ่ม"), QStringLiteral("transferProductAdd"));
    connect(add, &QPushButton::clicked, this, &TransferProductDialog::save);
    m_search->setFocus();
}

// Keeps a copy of the product, so the choice survives a search that replaces the model's records.
// Also callable from outside, with the same effect as a click in the list.
void TransferProductDialog::select(const Product &product)
{
    m_selected = product;
    m_model->setChosen(product.id);
    refreshUnit();
}

// With nothing chosen the unit reads as pieces, the same as the texts set in the constructor.
void TransferProductDialog::refreshUnit()
{
    const bool weighed = m_selected && m_selected->isWeight;
    m_suffix->setText(weighed ? QStringLiteral("kg") : QStringLiteral("ชิ้น"));
    m_guidance->setVisible(weighed);
}

void TransferProductDialog::save()
{
    // Without a chosen product the button does nothing and the dialog stays open.
    if (!m_selected)
        return;
    bool ok = false;
    const double quantity = m_quantity->text().toDouble(&ok);
    if (!ok || !std::isfinite(quantity) || quantity <= 0) {
        core::showSnack(this, QStringLiteral("กรุณาระบุจำนวนที่ถูกต้อง"), core::SnackKind::Error, 4000);
        return;
    }
    StockTransferItemData line;
    line.productId = m_selected->id;
    line.productName = m_selected->name;
    line.productBarcode = m_selected->barcode.value_or(QString());
    line.isWeight = m_selected->isWeight;
    line.quantity = quantity;
    const QString notes = m_notes->toPlainText().trimmed();
    // Notes of blanks only leave the optional empty, which the form's table shows as "-".
    if (!notes.isEmpty())
        line.notes = notes;
    m_answer = line;
    accept();
}
