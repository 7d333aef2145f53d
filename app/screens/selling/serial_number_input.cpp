/*
 * Turns typed text into a list of serial numbers and keeps count, colours and messages in step
 * with it. Each edit is parsed, counted and shown by the entry, then passed to its owner through
 * the change callback. In the dialog that callback stores the list, drops any old error and
 * redraws the confirm button. Confirming either stores the result and closes, or puts an error
 * under the field and stays open. The awaiting function copies the result out while the dialog
 * still exists, since the dialog deletes itself on closing.
 */
#include "screens/selling/serial_number_input.h"

#include "core/ui/dialog_end.h"
#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "providers/selling/counter_tool_rules.h"
#include "theme/app_theme.h"
#include "widgets/question_dialog.h"
#include "widgets/shift_widgets.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using counterrules::SerialCount;

// ---- The entry ----

SerialNumberInput::SerialNumberInput(const QStringList &initialSerialNumbers, qsizetype quantity, Change onChanged,
    std::optional<QString> errorText, const QString &productName, QWidget *parent)
    : QWidget(parent)
    , m_quantity(quantity)
    , m_count(initialSerialNumbers.size())
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("serialNumberInput"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGap);
    auto *title = new QHBoxLayout;
    auto *qr = new QLabel(this);
    qr->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("qr_code"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    title->addWidget(qr);
    title->addWidget(
        shiftui::label(QStringLiteral("Serial Numbers - ") + productName, QStringLiteral("strong"), this), 1);
    column->addLayout(title);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("serialCountBox"));
    auto *boxRow = new QHBoxLayout(box);
    // The icon, count and note labels start empty; refresh() fills them at the end of the
    // constructor and after each change.
    m_countIconLabel = new QLabel(box);
    boxRow->addWidget(m_countIconLabel);
    m_countLabel = shiftui::label(QString(), QStringLiteral("strong"), box);
    m_countLabel->setObjectName(QStringLiteral("serialCount"));
    boxRow->addWidget(m_countLabel, 1);
    m_countNoteLabel = shiftui::label(QString(), QString(), box);
    m_countNoteLabel->setObjectName(QStringLiteral("serialCountNote"));
    m_countNoteLabel->setWordWrap(false);
    boxRow->addWidget(m_countNoteLabel);
    column->addWidget(box);

    auto *fieldRow = new QHBoxLayout;
    auto *receipt = new QLabel(this);
    receipt->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("receipt"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    fieldRow->addWidget(receipt, 0, Qt::AlignTop);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("serialNumberField"));
    QFont mono(QStringLiteral("Courier"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(14);
    m_field->setFont(mono);
    m_field->setPlaceholderText(
        QStringLiteral("กรอก Serial Number แต่ละบรรทัด\nเช่น:\nSN-2024-001\nSN-2024-002\nSN-2024-003"));
    // Leaves room for five lines of text plus a gap above and below, so with a line spacing of 17
    // the text part is 85 pixels.
    m_field->setMinimumHeight(m_field->fontMetrics().lineSpacing() * 5 + 2 * AppTheme::kGapMedium);
    // The starting text is set before textChanged is connected, so it doesn't call onChanged. The
    // dialog relies on this: its callback uses m_input and m_confirm, which are still null while
    // this constructor runs.
    m_field->setPlainText(initialSerialNumbers.join(u'\n'));
    fieldRow->addWidget(m_field, 1);
    column->addLayout(fieldRow);
    column->addWidget(shiftui::label(QStringLiteral("กรอก 1 บรรทัด = 1 Serial Number"), QStringLiteral("hint"), this));
    m_error = shiftui::label(QString(), QStringLiteral("error"), this);
    m_error->setObjectName(QStringLiteral("serialError"));
    // Limits the message to about two lines, so a long one can't push the buttons down; anything
    // beyond that is cut off.
    m_error->setMaximumHeight(m_error->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    m_clear = new QPushButton(QStringLiteral("ล้างทั้งหมด"), this);
    m_clear->setObjectName(QStringLiteral("clearSerialsButton"));
    AppTheme::setVariant(m_clear, QStringLiteral("danger"));
    // Clearing the field emits textChanged, so the count and the owner's list follow by the same
    // path as typing.
    connect(m_clear, &QPushButton::clicked, m_field, &QPlainTextEdit::clear);
    buttons->addWidget(m_clear);
    m_scan = new QPushButton(QStringLiteral("Scan Serial"), this);
    m_scan->setObjectName(QStringLiteral("scanSerialButton"));
    connect(m_scan, &QPushButton::clicked, this, &SerialNumberInput::_showScannerDialog);
    buttons->addWidget(m_scan);
    column->addLayout(buttons);

    connect(m_field, &QPlainTextEdit::textChanged, this, &SerialNumberInput::_onTextChanged);
    // Must come after the field and the error label are created, because it writes to both.
    setErrorText(errorText);
    refresh();
}

void SerialNumberInput::setQuantity(qsizetype quantity)
{
    m_quantity = quantity;
    refresh();
}

// Whether a message is present decides, not its text: nullopt hides the label and takes the error
// mark off the field, while an empty string would still show the label and mark the field.
void SerialNumberInput::setErrorText(const std::optional<QString> &errorText)
{
    m_error->setText(errorText.value_or(QString()));
    m_error->setVisible(errorText.has_value());
    AppTheme::setError(m_field, errorText.has_value());
}

QString SerialNumberInput::countText() const
{
    return counterrules::serialCountText(m_count, m_quantity);
}

QString SerialNumberInput::countNote() const
{
    return counterrules::serialCountNote(m_count, m_quantity);
}

QColor SerialNumberInput::_countColor() const
{
    // Fewer leaves the switch and takes the danger colour below, so the function returns a colour
    // for whatever state comes back. _countIcon() has the same shape; keep the two in step when a
    // state is added.
    switch (counterrules::serialCountState(m_count, m_quantity)) {
    case SerialCount::Equal:
        return QColor(AppTheme::kSuccess);
    case SerialCount::More:
        return QColor(AppTheme::kWarning);
    case SerialCount::Fewer:
        break;
    }
    return QColor(AppTheme::kDanger);
}

QString SerialNumberInput::_countIcon() const
{
    switch (counterrules::serialCountState(m_count, m_quantity)) {
    case SerialCount::Equal:
        return QStringLiteral("check_circle");
    case SerialCount::More:
        return QStringLiteral("warning");
    case SerialCount::Fewer:
        break;
    }
    return QStringLiteral("error");
}

void SerialNumberInput::_onTextChanged()
{
    // The whole text is parsed again on each edit, and the count is the size of the parsed list,
    // not the number of lines in the field.
    const QStringList serials = counterrules::serialNumbersFromText(m_field->toPlainText());
    m_count = serials.size();
    refresh();
    // The owner is told last, so that count() and the labels already match the list it receives.
    // The check is needed because calling an empty std::function throws.
    if (m_onChanged)
        m_onChanged(serials);
}

void SerialNumberInput::refresh()
{
    // One colour serves the icon, the count and the note, so the three can't disagree about the
    // state.
    const QColor color = _countColor();
    m_countIconLabel->setPixmap(CustomIcons::materialIcon(_countIcon(), AppTheme::kIconSize, color));
    m_countLabel->setText(countText());
    AppTheme::setTextColor(m_countLabel, color);
    m_countNoteLabel->setText(countNote());
    // An empty note is hidden, which leaves the whole row to the count.
    m_countNoteLabel->setVisible(!countNote().isEmpty());
    AppTheme::setTextColor(m_countNoteLabel, color);
}

void SerialNumberInput::_showScannerDialog()
{
    questionkit::Question content;
    content.objectName = QStringLiteral("serialScannerNotice");
    content.icon = QStringLiteral("qr_code_scanner");
    content.iconColor = QColor(AppTheme::kPrimary);
    content.title = QStringLiteral("Scan Serial Number");
    content.text = QStringLiteral("ฟังก์ชัน Barcode Scanner สำหรับ Serial Number\nจะเชื่อมต่อกับ Camera/Scanner ในอนาคต");
    content.cancelLabel = QString();
    content.confirmLabel = QStringLiteral("ปิด");
    content.confirmVariant = QString();
    auto *notice = new QuestionDialog(content, this);
    notice->open();
}

// ---- The dialog ----

SerialNumberInputDialog::SerialNumberInputDialog(
    const QString &productName, qsizetype quantity, const QStringList &initialSerialNumbers, QWidget *parent)
    : QDialog(parent)
    , m_quantity(quantity)
    , m_serialNumbers(initialSerialNumbers)
{
    setObjectName(QStringLiteral("SerialNumberInputDialog"));
    // The dialog frees itself once closed, so a caller must take result() on acceptance and not
    // later.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("กรอก Serial Number"));
    setMaximumWidth(600);
    // The height is capped at 85% of the usable screen: 600 pixels give a cap of 510, which also
    // holds the resize to 520 below down to 510. Without a screen no cap is set.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setMaximumHeight(int(screen->availableGeometry().height() * 0.85));
    core::DialogFrame frame(this, QStringLiteral("กรอก Serial Number"));
    frame.setIcon(QStringLiteral("qr_code"), QColor(AppTheme::kPrimary), AppTheme::kBarIconSize);
    frame.addSubtitle(QStringLiteral("สินค้า: ") + productName);
    m_close = frame.addCloseButton(QStringLiteral("closeButton"), AppTheme::kIconSize, true);
    frame.header()->setAlignment(m_close, Qt::AlignTop);
    QVBoxLayout *column = frame.column();

    // The entry sits in a scroll area, so its content stays reachable when the height cap makes
    // the dialog shorter than the entry needs.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_input = new SerialNumberInput(
        m_serialNumbers, quantity,
        [this](const QStringList &serials) {
            // An edit replaces the stored list and removes the error of an earlier confirm, so the
            // message lasts only until the next change. Until the first edit the list stays
            // exactly as it was passed in.
            m_serialNumbers = serials;
            m_error.reset();
            refresh();
        },
        std::nullopt, productName, scroll);
    scroll->setWidget(m_input);
    column->addWidget(scroll, 1);

    m_cancel = frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("cancelButton"), QStringLiteral("secondary"));
    // Created without a label, because refresh() gives the button its text, icon and variant
    // according to the count.
    m_confirm = frame.addAction(QString(), QStringLiteral("confirmButton"));
    connect(m_confirm, &QPushButton::clicked, this, &SerialNumberInputDialog::confirm);
    // The first refresh has to wait until both m_input and m_confirm exist, as it uses them
    // without a null check.
    refresh();
    resize(560, 520);
}

// The button stays clickable with a wrong count; the click then shows the error instead of
// closing. With a quantity of 0 an empty list is valid and is returned as an empty list, which
// differs from no result.
void SerialNumberInputDialog::confirm()
{
    if (_isValid()) {
        // Set before accept(), because accept() emits the signal on which
        // showSerialNumberInputDialog reads result().
        m_result = m_serialNumbers;
        accept();
        return;
    }
    _validate();
}

void SerialNumberInputDialog::_validate()
{
    // The message is made from the needed quantity alone, so too few and too many numbers give the
    // same one.
    m_error = counterrules::serialCountError(m_quantity);
    refresh();
}

void SerialNumberInputDialog::refresh()
{
    m_input->setErrorText(m_error);
    // With a quantity of 3, two or four serial numbers give the warning button and exactly three
    // give the success one.
    const bool valid = _isValid();
    m_confirm->setText(valid ? QStringLiteral("ยืนยัน") : QStringLiteral("ตรวจสอบ"));
    m_confirm->setIcon(CustomIcons::materialIcon(valid ? QStringLiteral("check") : QStringLiteral("warning"),
        AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    AppTheme::setVariant(m_confirm, valid ? QStringLiteral("success") : QStringLiteral("warning"));
}

QCoro::Task<std::optional<QStringList>> showSerialNumberInputDialog(
    QWidget *parent, QString productName, qsizetype quantity, QStringList initialSerialNumbers)
{
    // A QPointer, because the dialog deletes itself on closing and a plain pointer would be left
    // dangling.
    QPointer<SerialNumberInputDialog> dialog
        = new SerialNumberInputDialog(productName, quantity, initialSerialNumbers, parent);
    dialog->open();
    std::optional<QStringList> chosen;
    // Copies the list while the dialog is alive. The captured reference points into this
    // coroutine's frame, which stays in place while it waits below; if the dialog ends without
    // being accepted, chosen stays empty.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&chosen, d = dialog.data()] { chosen = d->result(); });
    co_await core::dialogEnd(dialog);
    co_return chosen;
}
