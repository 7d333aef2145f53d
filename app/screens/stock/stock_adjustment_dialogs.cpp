/*
 * Builds two modal dialogs that each keep their result in m_answer and end with accept(), so
 * closing one any other way leaves the answer unset. The count dialog edits one line's quantity as
 * text: typing passes through the filter, and every change of the text decides again whether the
 * system-quantity button shows. The product search writes its text into the shared form state,
 * lists what that state finds and answers with the id of the clicked row. Neither changes the
 * sheet's lines; the caller acts on the answer.
 */
#include "screens/stock/stock_adjustment_dialogs.h"

#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "providers/stock/stock_adjustment_form_state.h"
#include "screens/stock/stock_look.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Works on its own copy of the line, so the figures it compares with stay fixed while it is open.
// isWeight decides the number format, the unit and whether the shortcut buttons exist.
AdjustmentCountDialog::AdjustmentCountDialog(const StockAdjustmentItem &line, bool isWeight, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_line(line)
    , m_isWeight(isWeight)
{
    setObjectName(QStringLiteral("adjustmentCountDialog"));
    setModal(true);
    setMinimumWidth(380);
    core::DialogFrame frame(this, QStringLiteral("แก้ไขจำนวนที่นับได้"));
    QVBoxLayout *column = frame.column();
    column->addWidget(detailkit::strong(line.productName.value_or(QStringLiteral("N/A")), std::nullopt, this));
    QLabel *system = detailkit::plain(
        QStringLiteral("สต็อกปัจจุบัน: ") + StockAdjustmentFormState::quantityText(line.systemQuantity, isWeight),
        QStringLiteral("muted"), this);
    system->setObjectName(QStringLiteral("adjustmentCountSystem"));
    column->addWidget(system);
    if (isWeight)
        column->addWidget(
            detailkit::strong(QStringLiteral("(สินค้าชั่งน้ำหนัก - รองรับทศนิยม 3 ตำแหน่ง)"), AppTheme::kWarning, this));
    column->addWidget(detailkit::line(QStringLiteral("จำนวนที่นับได้"), QStringLiteral("fieldLabel"), this));
    auto *fieldRow = new QHBoxLayout;
    m_field = new QLineEdit(StockAdjustmentFormState::quantityText(line.countedQuantity, isWeight), this);
    m_field->setObjectName(QStringLiteral("adjustmentCountField"));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited comes only from the user's typing, so the filter's own setText does not set it
    // off again; textChanged also follows setText, which keeps the system button right after a
    // shortcut is pressed.
    connect(m_field, &QLineEdit::textEdited, this, &AdjustmentCountDialog::filterText);
    connect(m_field, &QLineEdit::textChanged, this, &AdjustmentCountDialog::refreshSystemButton);
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(detailkit::line(isWeight ? QStringLiteral("kg") : QStringLiteral("ชิ้น"), QString(), this));
    column->addLayout(fieldRow);
    if (!isWeight) {
        auto *steps = new QHBoxLayout;
        for (const int delta : { -1, 1 }) {
            auto *step = new QPushButton(delta < 0 ? QStringLiteral("-1") : QStringLiteral("+1"), this);
            step->setObjectName(
                delta < 0 ? QStringLiteral("adjustmentCountMinus") : QStringLiteral("adjustmentCountPlus"));
            AppTheme::setVariant(step, QStringLiteral("secondary"));
            // Steps from the text now in the field, not from the line's saved count, so presses
            // build on each other and on typed figures.
            connect(step, &QPushButton::clicked, this,
                [this, delta] { m_field->setText(StockAdjustmentFormState::stepCount(m_field->text(), delta)); });
            steps->addWidget(step);
        }
        const QString systemWhole = StockAdjustmentFormState::quantityText(line.systemQuantity, false);
        m_system = new QPushButton(QStringLiteral("= ") + systemWhole, this);
        m_system->setObjectName(QStringLiteral("adjustmentCountSystemButton"));
        AppTheme::setVariant(m_system, QStringLiteral("warning"));
        connect(m_system, &QPushButton::clicked, this, [this, systemWhole] { m_field->setText(systemWhole); });
        steps->addWidget(m_system);
        steps->addStretch(1);
        column->addLayout(steps);
    }
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("adjustmentCountCancel"));
    QPushButton *save = frame.addAction(QStringLiteral("บันทึก"), QStringLiteral("adjustmentCountSave"));
    // The raw text is stored before accept() ends the dialog; an empty field still counts as an
    // answer, unlike a cancel.
    connect(save, &QPushButton::clicked, this, [this] {
        m_answer = m_field->text();
        accept();
    });
    // The field got its first text before textChanged was connected, so the button is set once by
    // hand.
    refreshSystemButton();
    m_field->setFocus();
    m_field->selectAll();
}

// Writes back only when the filter changed something, because setText moves the cursor to the end
// and would disturb typing in the middle of a figure.
void AdjustmentCountDialog::filterText()
{
    const QString kept = StockAdjustmentFormState::countFilter(m_field->text(), m_isWeight);
    if (kept != m_field->text())
        m_field->setText(kept);
}

// Hides the shortcut when pressing it would change nothing. With 8 counted and 10 in the system,
// "10" hides it and "9" shows it; an empty field does not parse, so 8 is compared instead and the
// button shows.
void AdjustmentCountDialog::refreshSystemButton()
{
    // Weighed lines have no such button, yet the field's signal is connected for them too.
    if (!m_system)
        return;
    bool ok = false;
    const double typed = m_field->text().toDouble(&ok);
    m_system->setVisible((ok ? typed : m_line.countedQuantity) != m_line.systemQuantity);
}

AdjustmentProductSearchDialog::AdjustmentProductSearchDialog(StockAdjustmentFormState &state, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("adjustmentSearchDialog"));
    setModal(true);
    // Takes 80% of the width and 70% of the height of the parent's window, or of the screen
    // without a parent: 1280 x 800 gives 1024 x 560. Multiplying before dividing matters, as 8 /
    // 10 alone is 0 in integers.
    const QRect room = parent && parent->window() ? parent->window()->geometry()
                                                  : QGuiApplication::primaryScreen()->availableGeometry();
    resize(room.width() * 8 / 10, room.height() * 7 / 10);
    core::DialogFrame frame(this, QStringLiteral("ค้นหาสินค้า"));
    frame.addCloseButton(QStringLiteral("adjustmentSearchClose"));
    QVBoxLayout *column = frame.column();
    auto *searchRow = new QHBoxLayout;
    m_search = stocklook::searchEntry(
        QString(), QStringLiteral("ชื่อสินค้า หรือ บาร์โค้ด"), QStringLiteral("adjustmentSearchField"), this);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.setSearchText(text);
        refresh();
    });
    searchRow->addWidget(m_search, 1);
    auto *scan = new QToolButton(this);
    scan->setObjectName(QStringLiteral("adjustmentSearchScan"));
    scan->setToolTip(QStringLiteral("สแกนบาร์โค้ด"));
    scan->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    scan->setIcon(
        CustomIcons::materialIcon(QStringLiteral("qr_code_scanner"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    // Closes without an answer; the form screen then puts the focus back on its scan field.
    connect(scan, &QToolButton::clicked, this, &QDialog::reject);
    searchRow->addWidget(scan);
    column->addLayout(searchRow);

    m_pages = new QStackedWidget(this);
    m_model = new stocklook::ProductListModel(this);
    m_model->setShowsPrice(true);
    m_list = stocklook::productList(m_model, QStringLiteral("adjustmentSearchList"), m_pages);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        m_answer = m_model->at(index.row()).id;
        accept();
    });
    m_pages->addWidget(m_list);
    QLabel *none = detailkit::plain(QStringLiteral("ไม่พบสินค้า"), QStringLiteral("empty"), m_pages);
    none->setObjectName(QStringLiteral("adjustmentSearchNone"));
    none->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(none);
    column->addWidget(m_pages, 1);
    connect(&m_state, &core::ChangeNotifier::changed, this, &AdjustmentProductSearchDialog::refresh);
    refresh();
    m_search->setFocus();
}

// Reads the text from the state, so setSearchText must come first when the user types. The records
// are set before the rows are counted, which picks page 0, the list, or page 1, the not-found
// text.
void AdjustmentProductSearchDialog::refresh()
{
    // Until the user types, the list follows the shared search text (the last scanned code).
    m_model->setRecords(m_state.searchProducts(m_state.searchText()));
    m_pages->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
}
