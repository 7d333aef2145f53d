/*
 * Lets the user enter what arrived for a purchase order and sends it as one receipt. Edits go from
 * the widgets into GoodsReceiptState, whose changed signal leads to refresh(), which writes the
 * state back into the widgets, so the state and not the fields is what counts. Confirming checks
 * the state, sends through the order's detail state and accepts the dialog only on success. Each
 * coroutine holds a QPointer to the dialog across its wait, since the dialog can be destroyed
 * meanwhile.
 */
#include "screens/purchasing/goods_receipt_dialog.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/purchasing/goods_receipt_state.h"
#include "providers/purchasing/purchase_order_detail_state.h"
#include "screens/selling/serial_number_input.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/question_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kReceiptOwner = QStringLiteral("ConfirmReceiveDialog");

QLabel *receiptChip(const QString &text, const QString &tone, QWidget *parent)
{
    QLabel *chip = detailkit::line(text, QString(), parent);
    AppTheme::setVariant(chip, QStringLiteral("chip"), tone);
    return chip;
}

} // namespace

GoodsReceiptDialog::GoodsReceiptDialog(
    PurchaseOrderDetailState &detail, PurchaseOrder order, StockLocation location, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_detail(&detail)
    , m_state(new GoodsReceiptState(std::move(order), std::move(location), core::Clock::now(), this))
{
    setObjectName(QStringLiteral("GoodsReceiptDialog"));
    setModal(true);
    // Wide enough for a line's chips and entry side by side, inside the window.
    const int width = parent ? parent->window()->width() : 960;
    // The minimum width is the window less four extra-large gaps, held between 480 and 960. With a
    // gap of 24, a window of 800 gives 704, one of 500 gives 480 instead of 404, and one of 1400
    // gives 960. Without a parent the starting value is 960, giving 864.
    setMinimumWidth(qBound(480, width - 4 * AppTheme::kGapXLarge, 960));
    core::DialogFrame frame(this, QStringLiteral("ยืนยันการรับสินค้า"));
    QVBoxLayout *column = frame.column();

    m_date = new QPushButton(this);
    m_date->setObjectName(QStringLiteral("receiptDateButton"));
    AppTheme::setVariant(m_date, QStringLiteral("secondary"));
    m_date->setIcon(QIcon(
        CustomIcons::materialIcon(QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor(AppTheme::kPrimary))));
    connect(m_date, &QPushButton::clicked, this, [this] { core::runDetached(_selectDate(), kReceiptOwner); });
    column->addWidget(m_date);

    auto *place = new QFrame(this);
    AppTheme::setVariant(place, QStringLiteral("panel"), QStringLiteral("success"));
    auto *placeRow = new QHBoxLayout(place);
    placeRow->addWidget(
        detailkit::iconLabel(QStringLiteral("warehouse"), AppTheme::kIconSize, AppTheme::kSuccess, place));
    QLabel *placeName
        = detailkit::plain(QStringLiteral("คลังสินค้า: ") + m_state->location().name, QStringLiteral("success"), place);
    placeName->setObjectName(QStringLiteral("receiptLocation"));
    placeRow->addWidget(placeName, 1);
    column->addWidget(place);
    column->addWidget(detailkit::line(QStringLiteral("จำนวนสินค้าที่รับ:"), QStringLiteral("strong"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(400);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(AppTheme::kGap);
    // Lines must be built in ascending order: buildLine() appends to m_lines, and refresh() and
    // the field handlers use the same index for m_lines and for the state.
    for (qsizetype i = 0; i < m_state->lineCount(); ++i)
        rows->addWidget(buildLine(i, list));
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    m_cancel = frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("receiptCancel"));
    m_confirm
        = frame.addAction(QStringLiteral("ยืนยันการรับสินค้า"), QStringLiteral("receiptConfirm"), QStringLiteral("success"));
    connect(m_confirm, &QPushButton::clicked, this, [this] { core::runDetached(_confirm(), kReceiptOwner); });

    // Connected before the cache is set, so a change signalled by setProductCache() already
    // reaches refresh(). The constructor does not call refresh() itself, though the date text and
    // the ordered amounts are written only there.
    connect(m_state, &GoodsReceiptState::changed, this, &GoodsReceiptDialog::refresh);
    m_state->setProductCache(GoodsReceiptState::loadProductCache(kReceiptOwner));
}

// Creates the widgets of one order line, leaving the texts that depend on the state empty for
// refresh() to fill. Besides returning the card it appends the line's views to m_lines, so it must
// run exactly once per line and in line order.
QWidget *GoodsReceiptDialog::buildLine(qsizetype line, QWidget *parent)
{
    const PurchaseOrderItem &item = m_state->item(line);
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("receiptLineCard"));
    QVBoxLayout *rows = cardkit::column(card, AppTheme::kGap);

    auto *title = new QHBoxLayout;
    title->addWidget(detailkit::strong(GoodsReceiptState::productName(item), std::nullopt, card), 1);
    auto *serialChip = new QWidget(card);
    auto *chipRow = new QHBoxLayout(serialChip);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(AppTheme::kGapSmall);
    chipRow->addWidget(detailkit::iconLabel(QStringLiteral("qr_code"), AppTheme::kIconSize, AppTheme::kPrimary, card));
    chipRow->addWidget(receiptChip(QStringLiteral("Serial"), QStringLiteral("primary"), serialChip));
    // refresh() finds this chip, the ordered amount and the quantity suffix by object name and
    // uses the results without a null check, so a renamed widget has to be renamed there too.
    serialChip->setObjectName(QStringLiteral("receiptSerialChip"));
    title->addWidget(serialChip);
    rows->addLayout(title);

    auto *info = new QHBoxLayout;
    if (GoodsReceiptState::isPackaged(item))
        info->addWidget(receiptChip(GoodsReceiptState::packagingChip(item), QString(), card));
    QLabel *ordered = detailkit::line(QString(), QStringLiteral("muted"), card);
    ordered->setObjectName(QStringLiteral("receiptOrdered"));
    info->addWidget(ordered);
    if (GoodsReceiptState::isPackaged(item))
        info->addWidget(
            detailkit::line(GoodsReceiptState::orderedPackagesText(item), QStringLiteral("mutedItalic"), card));
    info->addStretch(1);
    rows->addLayout(info);

    LineViews views;
    auto *input = new QHBoxLayout;
    input->addWidget(detailkit::line(GoodsReceiptState::inputLabel(item), QStringLiteral("fieldLabel"), card));
    views.field = new QLineEdit(card);
    views.field->setObjectName(QStringLiteral("receiptQuantityField"));
    views.field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    views.field->setMaximumWidth(220);
    input->addWidget(views.field);
    QLabel *suffix = detailkit::line(QString(), QStringLiteral("muted"), card);
    suffix->setObjectName(QStringLiteral("receiptQuantitySuffix"));
    input->addWidget(suffix);
    input->addStretch(1);
    rows->addLayout(input);
    views.hint = detailkit::line(QString(), QStringLiteral("info"), card);
    views.hint->setObjectName(QStringLiteral("receiptPiecesHint"));
    rows->addWidget(views.hint);
    views.cartonError = detailkit::line(QString(), QStringLiteral("error"), card);
    views.cartonError->setObjectName(QStringLiteral("receiptCartonError"));
    views.cartonError->hide();
    rows->addWidget(views.cartonError);
    views.serials = new QPushButton(card);
    views.serials->setObjectName(QStringLiteral("receiptSerialButton"));
    AppTheme::setVariant(views.serials, QStringLiteral("secondary"));
    rows->addWidget(views.serials, 0, Qt::AlignLeft);

    // textEdited fires for the user's typing only, not for setText(), so the correction below and
    // the writes in refresh() do not call this handler again.
    connect(views.field, &QLineEdit::textEdited, this, [this, line](const QString &typed) {
        // Looked up by index when the signal arrives, because the local views is gone by then and
        // was copied into m_lines at the end of buildLine().
        QLineEdit *field = m_lines.at(line).field;
        const QString kept = GoodsReceiptState::keptInput(typed);
        if (kept != typed) {
            // setText() moves the cursor to the end, so its place is kept and put back, limited to
            // the shorter text. If five characters with the cursor at 5 shrink to four, it lands
            // at 4.
            const int cursor = qMin(field->cursorPosition(), int(kept.size()));
            field->setText(kept);
            field->setCursorPosition(cursor);
        }
        // The state receives the filtered text, the same as the field now shows, so a refresh()
        // that follows finds them equal and leaves the field alone.
        m_state->setFieldText(line, kept);
    });
    connect(views.serials, &QPushButton::clicked, this,
        [this, line] { core::runDetached(enterSerialNumbers(line), kReceiptOwner); });
    m_lines.append(views);
    return card;
}

// Copies the whole state into the widgets. It runs on each change of the state and also by hand
// around a sending, because m_sending belongs to the dialog and changing it emits no signal.
void GoodsReceiptDialog::refresh()
{
    m_date->setText(
        QStringLiteral("วันที่รับสินค้า: ") + datetime::formatDate(m_state->receiptDate()) + QStringLiteral("  ▾"));
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const LineViews &views = m_lines.at(i);
        // The field was created with the card as its parent, which makes the card reachable
        // without storing it in LineViews.
        QWidget *card = views.field->parentWidget();
        const bool serial = m_state->isSerialTracked(i);
        card->findChild<QWidget *>(QStringLiteral("receiptSerialChip"))->setVisible(serial);
        card->findChild<QLabel *>(QStringLiteral("receiptOrdered"))->setText(m_state->orderedText(i));
        card->findChild<QLabel *>(QStringLiteral("receiptQuantitySuffix"))->setText(m_state->fieldSuffix(i));
        // Written only when different: setText() on each keystroke would throw the cursor to the
        // end while the user edits in the middle of a number.
        if (views.field->text() != m_state->fieldText(i))
            views.field->setText(m_state->fieldText(i));
        const QString hint = m_state->piecesHint(i);
        views.hint->setText(hint);
        views.hint->setVisible(!hint.isEmpty());
        // A missing value means no error and hides the label, whereas the hint above is hidden by
        // an empty text.
        const std::optional<QString> cartons = m_state->cartonError(i);
        views.cartonError->setText(cartons.value_or(QString()));
        views.cartonError->setVisible(cartons.has_value());
        views.serials->setVisible(serial);
        if (serial) {
            const bool complete = m_state->serialsComplete(i);
            const QRgb tone = complete ? AppTheme::kSuccess : AppTheme::kWarning;
            views.serials->setText(m_state->serialButtonText(i));
            views.serials->setIcon(QIcon(CustomIcons::materialIcon(
                QStringLiteral("qr_code_scanner"), AppTheme::kIconSize, QColor::fromRgba(tone))));
        }
    }
    m_confirm->setEnabled(!m_sending);
    m_cancel->setEnabled(!m_sending);
    for (const LineViews &views : std::as_const(m_lines)) {
        // A locked state freezes the fields, serial buttons and date even when nothing is being
        // sent, while confirm and cancel depend on m_sending alone. That way a locked receipt can
        // still be sent again but no longer edited.
        views.field->setEnabled(!m_sending && !m_state->isLocked());
        views.serials->setEnabled(!m_sending && !m_state->isLocked());
    }
    m_date->setEnabled(!m_sending && !m_state->isLocked());
}

// Offers the days between the state's first and last date, starting at the current one. A picker
// closed without a day leaves the receipt date as it was.
QCoro::Task<void> GoodsReceiptDialog::_selectDate()
{
    const QPointer<GoodsReceiptDialog> alive(this);
    const std::optional<QDate> day = co_await DatePickerDialog::pick(
        this, m_state->receiptDate().date(), m_state->firstDate(), m_state->lastDate());
    if (alive && day)
        m_state->setReceiptDay(*day);
}

// Opens the serial number input for one line with the numbers entered so far and the count
// required. Its result replaces the line's whole list; closing it without a result keeps the
// earlier numbers. `line` must be a valid index of the state, as it is used unchecked.
QCoro::Task<void> GoodsReceiptDialog::enterSerialNumbers(qsizetype line)
{
    const QPointer<GoodsReceiptDialog> alive(this);
    const QString name = m_state->item(line).productName.value_or(QStringLiteral("สินค้า"));
    const std::optional<QStringList> entered = co_await showSerialNumberInputDialog(
        this, name, m_state->serialsRequired(line), m_state->serialNumbers(line));
    if (alive && entered)
        m_state->setSerialNumbers(line, *entered);
}

void GoodsReceiptDialog::showSerialProblems(const QStringList &problems)
{
    questionkit::Question content;
    content.objectName = QStringLiteral("receiptSerialProblems");
    content.iconColor = QColor(AppTheme::kWarning);
    content.title = QStringLiteral("ข้อมูล Serial Number ไม่ครบถ้วน");
    content.text = QStringLiteral("กรุณากรอก Serial Number ให้ครบถ้วนสำหรับสินค้าต่อไปนี้:");
    content.cancelLabel = QString();
    content.confirmLabel = QStringLiteral("ตกลง");
    content.confirmVariant = QString();
    // The problems are added as rows below the question's own text, before the dialog is shown.
    // open() returns at once, so _confirm() ends without waiting for the user to close it.
    auto *dialog = new QuestionDialog(content, this);
    for (const QString &problem : problems) {
        auto *row = new QHBoxLayout;
        row->addWidget(detailkit::iconLabel(QStringLiteral("qr_code"), AppTheme::kIconSize, AppTheme::kDanger, dialog));
        QLabel *text = detailkit::plain(problem, QStringLiteral("errorBody"), dialog);
        text->setObjectName(QStringLiteral("receiptSerialProblem"));
        row->addWidget(text, 1);
        dialog->contentLayout()->addLayout(row);
    }
    dialog->open();
}

// Checks the entries, sends the receipt and closes the dialog on success. For an unlocked receipt
// the checks go from incomplete serial numbers over part pieces to nothing entered, and the first
// that fails is the only one reported. On a failed sending the form stays open and can be
// confirmed again.
QCoro::Task<void> GoodsReceiptDialog::_confirm()
{
    // A second click while a receipt is under way must not start another. m_detail is a QPointer
    // and turns null if the detail state is destroyed before the form, in which case there is
    // nothing to send through.
    if (m_sending || !m_detail)
        co_return;
    const GoodsReceiptState::Check check = m_state->check();
    // A receipt whose answer was lost goes again as it was sent, whatever the fields say now.
    if (!m_state->isLocked() && !check.serialProblems.isEmpty()) {
        showSerialProblems(check.serialProblems);
        co_return;
    }
    if (!m_state->isLocked() && check.partPieces) {
        core::showSnack(this, QStringLiteral("จำนวนลังต้องได้ชิ้นเต็ม"), core::SnackKind::Error);
        co_return;
    }
    if (!m_state->isLocked() && !check.payload) {
        core::showSnack(this, QStringLiteral("กรุณาระบุจำนวนสินค้าที่รับ"), core::SnackKind::Error);
        co_return;
    }
    const QPointer<GoodsReceiptDialog> alive(this);
    // An unlocked receipt has a payload here, because the check above returned otherwise. A locked
    // one may lack it, and then an empty object is passed in. What goes out is the payload and key
    // that beginReceipt() returns, not the payload just checked.
    const GoodsReceiptState::Sending sending = m_state->beginReceipt(check.payload.value_or(QJsonObject()));
    // Set before refresh(), which reads it to disable the buttons and fields for the time of the
    // sending.
    m_sending = true;
    setBusy(true);
    refresh();
    const ThrownOutcome outcome = co_await m_detail->receive(sending.payload, sending.key);
    // After the wait the dialog may have been destroyed; no member may be touched before this
    // test.
    if (!alive)
        co_return;
    // Told to the state before refresh(), since refresh() asks isLocked() to decide whether the
    // fields open up again.
    m_state->endReceipt(outcome.ok, outcome.failure);
    m_sending = false;
    setBusy(false);
    refresh();
    if (outcome.ok) {
        // The answer must be in place before accept(), because answer() is read once the dialog
        // finishes.
        m_answer = outcome.message;
        accept();
    } else if (!outcome.message.isEmpty()) {
        core::showSnack(this, outcome.message, core::SnackKind::Error);
    }
}
