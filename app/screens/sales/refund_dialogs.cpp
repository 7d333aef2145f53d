// The refund screen's two dialogs: how much of a line comes back, and the confirmation that
// chooses the payment method and posts the refund.
#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "providers/sales/refund_state.h"
#include "providers/selling/cart_provider.h"
#include "screens/sales/refund_screen.h"
#include "screens/sales/sale_detail_sections.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

const QString kOwner = QStringLiteral("RefundScreen");

using saledetail::text;

} // namespace

// Asks how much of one bill line comes back, `line` being its position in the bill. The dialog
// doesn't block: this method returns as soon as it is open, and the Save handler does the rest,
// storing the quantity in the state and starting a new calculation.
void RefundScreen::_showRefundQuantityDialog(qsizetype line, double maximum)
{
    const CartItem *chosen = m_state->lineAt(line);
    if (!chosen)
        return;
    // Copied out now because the Save handler runs after this method has returned; it captures the
    // id and the position, not the pointer to the line.
    const qint64 productId = chosen->productId;
    const QString productName = RefundState::lineTitle(*chosen);
    const double price = chosen->price;
    const bool weighed = m_state->isWeighed(productId);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("refundQuantityDialog"));
    // No one waits for this dialog or reads it afterwards, so it frees itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("คืน: ") + productName);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(text(QStringLiteral("คืน: ") + productName, dialog, QStringLiteral("dialogTitle")));
    layout->addWidget(text(QStringLiteral("ราคา: ฿") + numfmt::formatFixed(price, 2), dialog));
    layout->addWidget(text(QStringLiteral("จำนวนที่ซื้อ: ") + numfmt::formatQuantity(maximum, weighed), dialog));
    if (weighed)
        layout->addWidget(
            text(QStringLiteral("(สินค้าชั่งน้ำหนัก - รองรับทศนิยม 3 ตำแหน่ง)"), dialog, QStringLiteral("warning")));
    layout->addWidget(text(QStringLiteral("จำนวนที่ต้องการคืน (") + (weighed ? QStringLiteral("kg") : QStringLiteral("ชิ้น"))
            + QStringLiteral(")"),
        dialog, QStringLiteral("fieldLabel")));
    auto *field = new QLineEdit(m_state->quantityStartText(maximum, productId), dialog);
    field->setObjectName(QStringLiteral("refundQuantityField"));
    field->setPlaceholderText(QStringLiteral("สูงสุด ") + numfmt::formatQuantity(maximum, weighed));
    // Checks the shape of the text, not its size: weighed goods may have up to three decimals
    // (1.250 can be typed, 1.2505 can't), others digits alone. An empty field or a number above
    // the maximum also fits the pattern, so Save passes the text and the maximum to
    // acceptedQuantity().
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(weighed ? QStringLiteral("\\d*\\.?\\d{0,3}") : QStringLiteral("\\d*")), field));
    layout->addWidget(field);
    QLabel *error = text(QString(), dialog, QStringLiteral("error"));
    error->setObjectName(QStringLiteral("refundQuantityError"));
    error->hide();
    layout->addWidget(error);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("ยกเลิก"), QDialogButtonBox::RejectRole);
    QPushButton *save = buttons->addButton(QStringLiteral("บันทึก"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("refundQuantitySave"));
    layout->addWidget(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The message belongs to the refused text, so it goes as soon as the user types something
    // else.
    connect(field, &QLineEdit::textEdited, error, &QLabel::hide);
    // A refused value leaves the dialog open with the reason under the field and the state
    // unchanged. An accepted one is stored before the calculation starts, because calculate()
    // takes no arguments and works from what the state holds.
    connect(save, &QPushButton::clicked, dialog, [this, dialog, field, error, line, productId, maximum] {
        const std::optional<double> value = RefundState::acceptedQuantity(field->text(), maximum);
        if (!value) {
            error->setText(m_state->quantityError(maximum, productId));
            error->show();
            return;
        }
        m_state->setQuantity(line, *value);
        dialog->accept();
        core::runDetached(_calculateRefund(), kOwner);
    });
    dialog->open();
    field->setFocus();
    // The field starts filled in; with its text selected, the first key typed replaces it.
    field->selectAll();
}

// Asks how the money goes back, then hands the chosen method and the amount shown to
// _processRefund(). _submitRefund() calls it once no blocker is left; cancelling ends here with
// nothing posted.
QCoro::Task<void> RefundScreen::_showRefundConfirmationDialog()
{
    const QPointer<RefundScreen> alive(this);
    CartProvider &cart = m_scope.get<CartProvider>();
    // Loaded when the list is still empty. The screen can be closed during that wait, so it is
    // checked before a dialog is built on it.
    if (cart.paymentMethods().isEmpty())
        co_await cart.loadPaymentMethods();
    if (!alive)
        co_return;
    // A copy, because the radio buttons refer to methods by index and the indices must keep their
    // meaning while the dialog is open.
    const QList<PaymentMethod> methods = cart.paymentMethods();
    PaymentMethod chosen = m_state->preselectedMethod(methods);

    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("refundConfirmDialog"));
    dialog->setWindowTitle(QStringLiteral("ยืนยันการคืนเงิน"));
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(text(QStringLiteral("ยืนยันการคืนเงิน"), dialog, QStringLiteral("dialogTitle")));
    auto *panel = new QFrame(dialog);
    AppTheme::setVariant(panel, QStringLiteral("panel"), QStringLiteral("warning"));
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(text(QStringLiteral("ยอดเงินคืน:"), panel), 1);
    // The amount shown is the amount posted: the posting refuses any other.
    const double shownAmount = m_state->refundAmount();
    QLabel *amount = text(numfmt::formatBaht(shownAmount), panel, QStringLiteral("warningStrong"));
    amount->setObjectName(QStringLiteral("refundConfirmAmount"));
    panelLayout->addWidget(amount);
    layout->addWidget(panel);
    layout->addWidget(text(QStringLiteral("เลือกวิธีคืนเงิน:"), dialog, QStringLiteral("strong")));
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    // A long list scrolls inside this height instead of pushing the buttons down.
    scroll->setMaximumHeight(300);
    auto *list = new QWidget(scroll);
    auto *listLayout = new QVBoxLayout(list);
    auto *group = new QButtonGroup(dialog);
    for (qsizetype i = 0; i < methods.size(); ++i) {
        auto *radio = new QRadioButton(methods.at(i).name, list);
        // An inactive method stays listed but can't be clicked.
        radio->setEnabled(methods.at(i).isActive);
        radio->setChecked(methods.at(i).id == chosen.id);
        // The button's id is the method's index in `methods`, which is how the reader below finds
        // the method again.
        group->addButton(radio, int(i));
        listLayout->addWidget(radio);
    }
    scroll->setWidget(list);
    layout->addWidget(scroll);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("ยกเลิก"), QDialogButtonBox::RejectRole);
    QPushButton *confirm = buttons->addButton(QStringLiteral("ยืนยันคืนเงิน"), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("refundConfirmYes"));
    AppTheme::setVariant(confirm, QStringLiteral("warning"));
    layout->addWidget(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->setModal(true);
    // Turns the checked button back into a method: id 1 gives methods.at(1). With nothing checked,
    // checkedId() is -1, as when the preselected method isn't in the list, and the preselected one
    // is used.
    const std::function<std::optional<PaymentMethod>()> read = [group, methods, chosen] {
        const int id = group->checkedId();
        return std::optional<PaymentMethod>(id >= 0 && id < methods.size() ? methods.at(id) : chosen);
    };
    const std::optional<PaymentMethod> picked = co_await core::askDialog<PaymentMethod>(dialog, read);
    // No answer, or a screen closed in the meantime, ends the refund before it is posted.
    if (!alive || !picked)
        co_return;
    co_await _processRefund(*picked, shownAmount);
}

// Posts the refund behind a progress box and reports how it went. The method is taken by value so
// that the coroutine has its own copy across the wait.
QCoro::Task<void> RefundScreen::_processRefund(PaymentMethod method, double shownAmount)
{
    const QPointer<RefundScreen> alive(this);
    // A range of 0 to 0 shows a busy bar, as the progress of the posting isn't known.
    auto *progress = new QProgressDialog(QStringLiteral("กำลังคืนเงิน..."), QString(), 0, 0, this);
    progress->setObjectName(QStringLiteral("refundProgress"));
    progress->setCancelButton(nullptr);
    progress->setWindowModality(Qt::WindowModal);
    // QProgressDialog otherwise holds itself back for a few seconds; 0 lets it appear at once.
    progress->setMinimumDuration(0);
    progress->show();
    // The box is a child of the screen and is deleted with it, so it has a guard of its own: after
    // the wait it may already be gone.
    const QPointer<QProgressDialog> shown(progress);
    const RefundState::RefundOutcome outcome = co_await m_state->process(method, shownAmount);
    if (shown)
        shown->deleteLater();
    // A failure with an empty message ends without a word to the user; one with a text is shown
    // below.
    if (!alive || (!outcome.ok && outcome.message.isEmpty()))
        co_return;
    if (!outcome.ok) {
        core::showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + outcome.message, Kind::Error);
        co_return;
    }
    // A refund recorded without its number is still done: say so rather than show an error.
    core::showSnack(this, outcome.successText(), Kind::Success);
    // No page before the refund (its detail, this screen) can be gone back to.
    if (auto *navigator = core::Navigator::of(this))
        navigator->removeAllAndPush(QStringLiteral("/sales"));
}
