/*
 * Builds a scrolling form of titled cards and ties their inputs to an ExpenseFormState. A user
 * edit goes from the widget's signal into a setter of the state; the state's changed signal comes
 * back through refresh(), which redraws date, payment methods, receipt, locks and messages.
 * Category, description, amount and notes are filled once in the constructor and are not redrawn
 * by refresh(). Dialogs, the picture pick and the save are coroutines started by clicks; after a
 * wait they check that the form still exists before touching it.
 */
#include "screens/expenses/expense_form_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/expenses/expense_provider.h"
#include "providers/settings/payment_method_provider.h"
#include "screens/expenses/expense_look.h"
#include "screens/users/user_display.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/dialogs/picture_picker.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ExpenseFormScreen");

// Starts empty and hidden, so it takes no room in its card until showChecks() has a message for
// it.
QLabel *errorLabel(const QString &name, QWidget *parent)
{
    QLabel *label = detailkit::plain(QString(), QStringLiteral("error"), parent);
    label->setObjectName(name);
    label->hide();
    return label;
}

// Fixes the height at the given number of text lines plus a gap above and below, so longer text
// scrolls instead of stretching the form. With a line spacing of 20, two lines give 40 plus twice
// kGapMedium. Tab moves on to the next field rather than entering a tab character.
QPlainTextEdit *textArea(const QString &name, const QString &hint, int lines, QWidget *parent)
{
    auto *area = new QPlainTextEdit(parent);
    area->setObjectName(name);
    area->setPlaceholderText(hint);
    area->setTabChangesFocus(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedHeight(area->fontMetrics().lineSpacing() * lines + 2 * AppTheme::kGapMedium);
    return area;
}

} // namespace

// Builds the widgets first, then connects the state and draws it once. m_state is made in the
// initializer list because the title, the choices and the starting texts are read from it below.
ExpenseFormScreen::ExpenseFormScreen(core::AppScope &scope, std::optional<Expense> expense, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<ExpenseProvider>(), scope.get<PaymentMethodProvider>(), std::move(expense))
{
    setObjectName(QStringLiteral("ExpenseFormScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, m_state.title());
    m_saveAction = scaffold->addAction(QStringLiteral("save"), QStringLiteral("บันทึก"));
    m_saveAction->setObjectName(QStringLiteral("expenseSaveAction"));
    // The toolbar action and the button at the foot of the form start the same saveExpense().
    connect(m_saveAction, &QToolButton::clicked, this, [this] { run(saveExpense()); });
    m_saveSpinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), 20, this);
    scaffold->addActionWidget(m_saveSpinner);

    auto *scroll = new QScrollArea(scaffold->body());
    // The form follows the width of the scroll area; with the horizontal bar off, only its height
    // can scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget(scroll);
    auto *column = new QVBoxLayout(form);
    column->setSpacing(AppTheme::kGapMedium);
    // Each cardkit::titled() call below points rows at the inside of the card it has just made, so
    // a field must be added before the next card is created.
    QVBoxLayout *rows = nullptr;

    column->addWidget(cardkit::titled(QStringLiteral("หมวดหมู่รายจ่าย *"), form, QString(), &rows));
    m_category = new QComboBox(form);
    m_category->setObjectName(QStringLiteral("expenseCategory"));
    for (const ExpenseFormState::Choice &choice : m_state.categoryChoices())
        m_category->addItem(choice.label, choice.value);
    // findData() gives -1 for a value that is not among the choices, which leaves the box with
    // nothing selected.
    m_category->setCurrentIndex(m_category->findData(m_state.category()));
    // activated is sent only when the user picks an entry, so selecting one in code does not write
    // to the state.
    connect(m_category, &QComboBox::activated, this,
        [this](int index) { m_state.setCategory(m_category->itemData(index).toString()); });
    rows->addWidget(m_category);
    m_categoryError = errorLabel(QStringLiteral("expenseCategoryError"), form);
    rows->addWidget(m_categoryError);

    column->addWidget(cardkit::titled(QStringLiteral("รายละเอียด *"), form, QString(), &rows));
    m_description = textArea(QStringLiteral("expenseDescription"), QStringLiteral("เช่น ค่าไฟฟ้าประจำเดือนมีนาคม"), 2, form);
    // Filled before textChanged is connected: the handler runs showChecks(), which writes to all
    // four error labels, and some of them are still null at this point.
    m_description->setPlainText(m_state.description());
    // Once a save has been tried, the messages are brought up to date with every keystroke; before
    // that m_checked is false and they stay hidden.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        m_state.setDescription(m_description->toPlainText());
        showChecks(m_checked);
    });
    rows->addWidget(m_description);
    m_descriptionError = errorLabel(QStringLiteral("expenseDescriptionError"), form);
    rows->addWidget(m_descriptionError);

    column->addWidget(cardkit::titled(QStringLiteral("จำนวนเงิน (บาท) *"), form, QString(), &rows));
    m_amount = new QLineEdit(m_state.amountText(), form);
    m_amount->setObjectName(QStringLiteral("expenseAmount"));
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    BarcodeKeyboardWidget::keepKeysFrom(m_amount); // an amount paid is no code
    // The state decides which text it accepts, and the field is overwritten only when that differs
    // from what was typed, since setText() moves the cursor to the end. textEdited is not sent for
    // setText(), so the correction does not call this handler again.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = m_state.setAmountText(text);
        if (kept != text)
            m_amount->setText(kept);
        showChecks(m_checked);
    });
    rows->addWidget(m_amount);
    m_amountError = errorLabel(QStringLiteral("expenseAmountError"), form);
    rows->addWidget(m_amountError);

    column->addWidget(cardkit::titled(QStringLiteral("วันที่ *"), form, QString(), &rows));
    m_date = new QPushButton(form);
    m_date->setObjectName(QStringLiteral("expenseDate"));
    AppTheme::setVariant(m_date, QStringLiteral("secondary"));
    m_date->setIcon(
        CustomIcons::materialIcon(QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    connect(m_date, &QPushButton::clicked, this, [this] { run(selectDate()); });
    rows->addWidget(m_date);

    column->addWidget(cardkit::titled(QStringLiteral("วิธีการชำระเงิน *"), form, QString(), &rows));
    // The order in which the pages are added is the index refresh() uses: 0 the spinner, 1 the
    // "none found" text, 2 the combo box.
    m_paymentFaces = new QStackedWidget(form);
    m_paymentFaces->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 24, m_paymentFaces));
    QLabel *noMethod = detailkit::plain(QStringLiteral("ไม่พบวิธีการชำระเงิน"), QStringLiteral("muted"), m_paymentFaces);
    noMethod->setObjectName(QStringLiteral("expenseNoPaymentMethod"));
    m_paymentFaces->addWidget(noMethod);
    m_payment = new QComboBox(m_paymentFaces);
    m_payment->setObjectName(QStringLiteral("expensePaymentMethod"));
    m_payment->setPlaceholderText(QStringLiteral("เลือกวิธีการชำระเงิน"));
    connect(m_payment, &QComboBox::activated, this,
        [this](int index) { m_state.setPaymentMethodId(m_payment->itemData(index).toLongLong()); });
    m_paymentFaces->addWidget(m_payment);
    // Keeps the row at one height whichever page is showing, so the fields below do not move when
    // the methods arrive.
    m_paymentFaces->setFixedHeight(AppTheme::kControlHeight);
    rows->addWidget(m_paymentFaces);
    m_paymentError = errorLabel(QStringLiteral("expensePaymentError"), form);
    rows->addWidget(m_paymentError);

    column->addWidget(cardkit::titled(QStringLiteral("หมายเหตุ"), form, QString(), &rows));
    m_notes = textArea(QStringLiteral("expenseNotes"), QStringLiteral("หมายเหตุเพิ่มเติม (ถ้ามี)"), 3, form);
    m_notes->setPlainText(m_state.notes());
    // Notes have no error label, so this handler only stores the text.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_state.setNotes(m_notes->toPlainText()); });
    rows->addWidget(m_notes);

    QFrame *receiptCard = cardkit::card(form);
    // Relies on cardkit::card() laying its card out with a QVBoxLayout; for another kind of layout
    // the cast would give null.
    auto *receiptRows = qobject_cast<QVBoxLayout *>(receiptCard->layout());
    auto *receiptTitle = new QHBoxLayout;
    receiptTitle->addWidget(detailkit::plain(QStringLiteral("ใบเสร็จ"), QStringLiteral("strong"), receiptCard), 1);
    m_addPicture = new QPushButton(QStringLiteral("เพิ่มรูป"), receiptCard);
    m_addPicture->setObjectName(QStringLiteral("expenseAddPicture"));
    AppTheme::setVariant(m_addPicture, QStringLiteral("text"));
    m_addPicture->setIcon(
        CustomIcons::materialIcon(QStringLiteral("add_a_photo"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    connect(m_addPicture, &QPushButton::clicked, this, [this] { run(showImageSourceDialog()); });
    receiptTitle->addWidget(m_addPicture);
    receiptRows->addLayout(receiptTitle);
    // Page order again matters to refresh(): 0 the picked picture, 1 the note about an uploaded
    // receipt, 2 the empty panel.
    m_receiptFaces = new QStackedWidget(receiptCard);
    auto *picked = new QWidget(m_receiptFaces);
    m_preview = new QLabel(picked);
    m_preview->setObjectName(QStringLiteral("expenseReceiptPreview"));
    m_preview->setFixedHeight(200);
    // Ignoring the width hint keeps a wide pixmap from setting the label's minimum width and so
    // holding the form wide when the window shrinks.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_preview->setAlignment(Qt::AlignCenter);
    // The cancel button lies over the picture's top right corner.
    auto *pickedGrid = new QGridLayout(picked);
    pickedGrid->setContentsMargins(0, 0, 0, 0);
    pickedGrid->addWidget(m_preview, 0, 0);
    m_removePicture = new QToolButton(picked);
    m_removePicture->setObjectName(QStringLiteral("expenseRemovePicture"));
    m_removePicture->setToolTip(QStringLiteral("ลบรูป"));
    m_removePicture->setAutoRaise(true);
    m_removePicture->setIcon(CustomIcons::materialIcon(QStringLiteral("cancel"), 28, QColor(AppTheme::kDanger)));
    m_removePicture->setIconSize(QSize(28, 28));
    m_removePicture->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    // Drops only the newly picked picture; refresh() then falls back to page 1 or 2, depending on
    // whether an uploaded receipt is kept.
    connect(m_removePicture, &QToolButton::clicked, this, [this] { m_state.setReceipt(std::nullopt); });
    pickedGrid->addWidget(m_removePicture, 0, 0, Qt::AlignTop | Qt::AlignRight);
    m_receiptFaces->addWidget(picked);
    auto *uploaded = new QWidget(m_receiptFaces);
    auto *uploadedColumn = new QVBoxLayout(uploaded);
    QLabel *uploadedText = detailkit::plain(QStringLiteral("มีใบเสร็จที่อัพโหลดแล้ว"), QStringLiteral("strong"), uploaded);
    uploadedText->setObjectName(QStringLiteral("expenseUploadedReceipt"));
    uploadedColumn->addWidget(uploadedText);
    uploadedColumn->addWidget(
        detailkit::plain(QStringLiteral("(เลือกรูปใหม่เพื่อแทนที่)"), QStringLiteral("muted"), uploaded));
    m_receiptFaces->addWidget(uploaded);
    auto *none = new QFrame(m_receiptFaces);
    AppTheme::setVariant(none, QStringLiteral("panel"), QStringLiteral("neutral"));
    none->setFixedHeight(100);
    auto *noneColumn = new QVBoxLayout(none);
    noneColumn->addWidget(
        detailkit::bigIcon(QStringLiteral("receipt"), AppTheme::kTextHint, none, 32), 0, Qt::AlignCenter);
    QLabel *noneText = detailkit::plain(QStringLiteral("ยังไม่มีรูปใบเสร็จ"), QStringLiteral("muted"), none);
    noneText->setObjectName(QStringLiteral("expenseNoReceipt"));
    noneText->setAlignment(Qt::AlignCenter);
    noneColumn->addWidget(noneText);
    m_receiptFaces->addWidget(none);
    receiptRows->addWidget(m_receiptFaces);
    column->addWidget(receiptCard);

    m_save = new QPushButton(m_state.saveLabel(), form);
    m_save->setObjectName(QStringLiteral("expenseSaveButton"));
    m_save->setIcon(
        CustomIcons::materialIcon(QStringLiteral("save"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    m_save->setMinimumHeight(AppTheme::kProminentButtonHeight);
    connect(m_save, &QPushButton::clicked, this, [this] { run(saveExpense()); });
    column->addWidget(m_save);
    column->addStretch(1);
    scroll->setWidget(form);
    scaffold->bodyLayout()->addWidget(scroll, 1);

    // Connected only after all widgets exist, because refresh() uses them without null checks.
    connect(&m_state, &ExpenseFormState::changed, this, &ExpenseFormScreen::refresh);
    // The first draw is made by hand, as no change has been signalled yet; it sets the date text,
    // the payment page, the receipt page and the enabled states.
    refresh();
    // The payment methods load once the form is on screen.
    QTimer::singleShot(0, this, [this] { run(m_state.loadPaymentMethods()); });
}

ExpenseFormScreen::~ExpenseFormScreen() = default;

// Starts a task without waiting for it, so a click handler can return at once while the coroutine
// goes on. kOwner goes along as the name of the screen it belongs to.
void ExpenseFormScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// refresh() measures m_receiptFaces, which still has its old width while this event is handled,
// hence the deferred call. The timer is bound to this form and does not fire once the form is
// gone.
void ExpenseFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The preview fills the card's new width once the layout has followed.
    QTimer::singleShot(0, this, &ExpenseFormScreen::refresh);
}

// Redraws from the state and can be called at any time after construction. It leaves the text
// fields' contents alone, so a change elsewhere in the form does not move the cursor of someone
// typing.
void ExpenseFormScreen::refresh()
{
    using Face = ExpenseFormState::PaymentFace;
    m_date->setText(datetime::formatDate(m_state.date()));
    const Face face = m_state.paymentFace();
    m_paymentFaces->setCurrentIndex(face == Face::loading ? 0 : face == Face::none ? 1 : 2);
    // The entries are rebuilt on each call, then the selection is restored from the state. This
    // does not send activated, so the chosen method in the state is not overwritten by the
    // clearing.
    m_payment->clear();
    for (const ExpenseFormState::Choice &choice : m_state.paymentChoices())
        m_payment->addItem(choice.label, choice.value.toLongLong());
    // Index -1 makes the box show its placeholder; it is used when no method is chosen, and
    // findData() also returns it when the chosen id is not in the list.
    m_payment->setCurrentIndex(m_state.paymentMethodId() ? m_payment->findData(*m_state.paymentMethodId()) : -1);
    if (m_state.receipt()) {
        QPixmap picture;
        // Missing bytes become an empty array, from which no picture can be loaded, so the pixmap
        // stays null.
        picture.loadFromData(m_state.receipt()->bytes.value_or(QByteArray()));
        // The width is that of the receipt area but at least 200, which covers a stack that has
        // not been laid out yet: 640 gives 640 by 200, while 100 gives 200 by 200.
        m_preview->setPixmap(expenselook::filled(picture, QSize(std::max(200, m_receiptFaces->width()), 200)));
        m_receiptFaces->setCurrentIndex(0);
        // The button shares its grid cell with the preview and has to be on top to be seen and
        // clicked.
        m_removePicture->raise();
    } else {
        m_receiptFaces->setCurrentIndex(m_state.keepsUploadedReceipt() ? 1 : 2);
    }
    const bool saving = m_state.isSaving();
    // What was sent without a definite answer is sent again as it was: the fields stay as they are.
    const bool locked = m_state.isLocked() || saving;
    // The picture buttons are locked along with the fields, so the receipt cannot change between
    // two sendings either.
    for (QWidget *field : std::initializer_list<QWidget *> {
             m_category, m_description, m_amount, m_date, m_payment, m_notes, m_addPicture, m_removePicture })
        field->setEnabled(!locked);
    // Depends on saving alone, not on locked: after a sending without a definite answer the fields
    // are disabled but the button works, which is how the same data is sent again.
    m_save->setEnabled(!saving);
    // The spinner takes the place of the toolbar action while a save runs.
    m_saveAction->setVisible(!saving);
    m_saveSpinner->setVisible(saving);
    showChecks(m_checked);
}

// Sets all four labels on each call, so a message disappears as soon as its check passes. With
// shown false the list of failures is empty and every label is hidden.
void ExpenseFormScreen::showChecks(bool shown)
{
    using Field = ExpenseFormState::Field;
    const std::pair<Field, QLabel *> labels[]
        = { { Field::category, m_categoryError }, { Field::description, m_descriptionError },
              { Field::amount, m_amountError }, { Field::paymentMethod, m_paymentError } };
    const QList<ExpenseFormState::Check> failing = shown ? m_state.checks() : QList<ExpenseFormState::Check>();
    for (const auto &[field, label] : labels) {
        QString message;
        // Only the first non-empty message for a field is kept: if checks() returns two failures
        // for the amount, the later one appears once the earlier is put right.
        for (const ExpenseFormState::Check &check : failing)
            if (check.field == field && message.isEmpty())
                message = check.message;
        label->setText(message);
        label->setVisible(!message.isEmpty());
    }
}

// Offers days from 1 January 2020 up to today. Without a picked day the state keeps its date.
QCoro::Task<void> ExpenseFormScreen::selectDate()
{
    const QPointer<ExpenseFormScreen> alive(this);
    const std::optional<QDate> picked
        = co_await DatePickerDialog::pick(this, m_state.date(), QDate(2020, 1, 1), core::Clock::today());
    if (alive && picked)
        m_state.setDate(*picked);
}

// Asks where the picture comes from and then goes on to pickImage(). Leaving the dialog without an
// answer ends here and keeps the present receipt.
QCoro::Task<void> ExpenseFormScreen::showImageSourceDialog()
{
    const QPointer<ExpenseFormScreen> alive(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("expenseImageSourceDialog"));
    dialog->setModal(true);
    dialog->setWindowTitle(QStringLiteral("เลือกแหล่งที่มาของรูปภาพ"));
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(detailkit::plain(QStringLiteral("เลือกแหล่งที่มาของรูปภาพ"), QStringLiteral("title"), dialog));
    // The desktop has no camera of its own: both entries pick a picture file.
    for (const auto &[icon, label, name] :
        { std::tuple { QStringLiteral("photo_camera"), QStringLiteral("ถ่ายรูป"), QStringLiteral("expenseImageCamera") },
            std::tuple { QStringLiteral("photo_library"), QStringLiteral("เลือกจากคลังรูปภาพ"),
                QStringLiteral("expenseImageGallery") } }) {
        auto *entry = new QPushButton(label, dialog);
        entry->setObjectName(name);
        AppTheme::setVariant(entry, QStringLiteral("text"));
        entry->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
        // Both entries simply accept the dialog, so which of them was clicked is not known
        // afterwards.
        connect(entry, &QPushButton::clicked, dialog, &QDialog::accept);
        layout->addWidget(entry);
    }
    // There is nothing to read from the dialog, so accepting it is answered with a plain true.
    const std::function<std::optional<bool>()> chosen = []() -> std::optional<bool> { return true; };
    const std::optional<bool> picked = co_await core::askDialog<bool>(dialog, chosen);
    if (alive && picked)
        co_await pickImage();
}

// Hands the picked picture to the state. A failure is reported in a snack bar and leaves the
// receipt as it was.
QCoro::Task<void> ExpenseFormScreen::pickImage()
{
    const QPointer<ExpenseFormScreen> alive(this);
    std::optional<PickedPicture> picture;
    try {
        picture = co_await PicturePicker::pickImage(this,
            PicturePicker::Limits {
                ExpenseFormState::kReceiptEdge, ExpenseFormState::kReceiptEdge, ExpenseFormState::kReceiptQuality });
    } catch (const std::exception &failure) {
        // std::current_exception() is valid for this purpose only inside the handler, so the text
        // is made here. The form may have closed while the picker was open, in which case nothing
        // is shown.
        if (alive)
            core::showSnack(this,
                QStringLiteral("เกิดข้อผิดพลาดในการเลือกรูปภาพ: ") + userdisplay::failureText(std::current_exception()),
                core::SnackBarHost::Kind::Error);
        co_return;
    }
    // An empty result means nothing was picked, and an earlier picture stays in place.
    if (alive && picture)
        m_state.setReceipt(picture->toPickedFile());
}

// Turns the messages on, lets the state save, then reports the ending. The form closes only in the
// success branch; after the other endings it stays open with its contents.
QCoro::Task<void> ExpenseFormScreen::saveExpense()
{
    using Kind = ExpenseFormState::SaveEnding;
    const QPointer<ExpenseFormScreen> alive(this);
    // Set before the save starts, so that a refresh() during the save already shows the failing
    // checks.
    m_checked = true;
    const ExpenseFormState::SaveOutcome outcome = co_await m_state.save();
    // The form can be destroyed while the save is under way; from here on even its members must
    // not be touched.
    if (!alive)
        co_return;
    showChecks(true);
    core::SnackBarHost *bar = core::SnackBarHost::of(this);
    // For invalid input the field labels carry the messages, and the snack bar is used only if the
    // outcome has a text of its own.
    if (outcome.ending == Kind::invalid || !bar) {
        if (bar && !outcome.message.isEmpty())
            bar->show(outcome.message, core::SnackBarHost::Kind::Error);
        co_return;
    }
    if (outcome.ending == Kind::noPaymentMethod) {
        bar->show(outcome.message, core::SnackBarHost::Kind::Warning);
    } else if (outcome.ending == Kind::failed) {
        // Whatever is not invalid, noPaymentMethod or failed counts as success below, so a new
        // SaveEnding needs its own branch before the last one.
        bar->show(outcome.message, core::SnackBarHost::Kind::Error);
    } else {
        bar->show(outcome.message, core::SnackBarHost::Kind::Success);
        // The value true tells the page that opened the form that something was saved;
        // ExpenseListScreen reloads when it receives a value.
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
    }
}
