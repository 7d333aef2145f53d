/*
 * Records one cash movement against the open shift from a form with a direction, an amount and a
 * reason. The radio buttons lead to setOperation(), which keeps m_operation and the checked button
 * in step and has refreshOperation() redo the wording. The submit button runs _submit(), which
 * validates, disables the form through setSubmitting(), posts the movement, hands it to the
 * dubious log and accepts. After a failure lockToKept() looks for a movement kept for the shift
 * and, if there is one, fills and freezes the fields; the constructor makes the same check.
 */
#include "widgets/drawer_cash_dialog.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_form_rules.h"
#include "providers/shifts/shift_provider.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/form_field.h"
#include "widgets/shift_widgets.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const core::Logger kLog { QStringLiteral("DrawerCashDialog") };

} // namespace

DrawerCashDialog::DrawerCashDialog(core::AppScope &scope, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_shifts(scope.get<ShiftProvider>())
    , m_dubiousLogs(scope.get<DubiousLogProvider>())
    , m_settings(scope.get<SettingsProvider>())
{
    setObjectName(QStringLiteral("DrawerCashDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("จัดการเงินในลิ้นชัก"));
    setMinimumWidth(440);
    core::DialogFrame frame(this, QStringLiteral("จัดการเงินในลิ้นชัก"));
    frame.setIcon(QStringLiteral("account_balance_wallet"), QColor(AppTheme::kPrimary), AppTheme::kBarIconSize);
    QVBoxLayout *column = frame.column();
    column->setSpacing(AppTheme::kGapMedium);

    column->addWidget(shiftui::label(QStringLiteral("ประเภทการดำเนินการ"), QStringLiteral("fieldLabel"), this));
    auto *choices = new QFrame(this);
    AppTheme::setVariant(choices, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *choiceColumn = new QVBoxLayout(choices);
    m_in = new QRadioButton(QStringLiteral("เอาเงินเข้าลิ้นชัก"), choices);
    m_in->setObjectName(QStringLiteral("cashInChoice"));
    m_out = new QRadioButton(QStringLiteral("ดึงเงินออกจากลิ้นชัก"), choices);
    m_out->setObjectName(QStringLiteral("cashOutChoice"));
    choiceColumn->addWidget(buildChoice(
        m_in, QStringLiteral("add_circle"), QColor(AppTheme::kSuccess), QStringLiteral("เติมเงินทอน, นำเงินเข้าลิ้นชัก")));
    choiceColumn->addWidget(buildChoice(
        m_out, QStringLiteral("remove_circle"), QColor(AppTheme::kDanger), QStringLiteral("นำเงินไปฝาก, จ่ายเงินสด")));
    // buildChoice() moves each radio button into a row widget of its own. Radio buttons exclude
    // each other by themselves only under a common parent, so the group is what keeps a single one
    // checked.
    auto *group = new QButtonGroup(this);
    group->addButton(m_in);
    group->addButton(m_out);
    // Checked before the signals are connected: setOperation() would otherwise run now and reach
    // m_amount and m_submit, which do not exist yet.
    m_in->setChecked(true);
    connect(m_in, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setOperation(QStringLiteral("in"));
    });
    connect(m_out, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setOperation(QStringLiteral("out"));
    });
    column->addWidget(choices);

    m_amount = new FormField(FormField::Kind::Text, QStringLiteral("จำนวนเงิน (บาท)"), this);
    m_amount->setObjectName(QStringLiteral("drawerAmountField"));
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Opened over the selling screen, whose scanner listener would take "1000.00" for a code.
    BarcodeKeyboardWidget::keepKeysFrom(m_amount->lineEdit());
    m_amount->setRule(&shiftrules::drawerAmountError);
    column->addWidget(m_amount);

    m_reason
        = frame.addReason(core::ReasonField::Options { QStringLiteral("เหตุผล"), QStringLiteral("ระบุเหตุผลในการดำเนินการ"),
            QStringLiteral("drawerReason"), kReasonLimit, &shiftrules::drawerReasonError });

    // A kept movement's words, in those every screen uses for a kept write (shown when locked to it).
    m_keptText = new QLabel(this);
    m_keptText->setObjectName(QStringLiteral("drawerKeptText"));
    m_keptText->setTextFormat(Qt::PlainText);
    m_keptText->setWordWrap(true);
    AppTheme::setVariant(m_keptText, QStringLiteral("warning"));
    m_keptText->setVisible(false);
    column->addWidget(m_keptText);

    m_cancel = frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("cancelButton"), QStringLiteral("secondary"));
    // Created without a label; refreshOperation() gives it the text, icon and colour of the
    // current direction.
    m_submit = frame.addAction(QString(), QStringLiteral("submitButton"));
    connect(m_submit, &QPushButton::clicked, this, [this] { core::runDetached(_submit(), kLog.className()); });
    refreshOperation();
    // Comes after all widgets are built, since locking writes to the kept text, the amount, the
    // reason and the buttons. Without an open shift nothing is looked up here, and _submit() deals
    // with that case.
    if (const std::optional<Shift> shift = m_shifts.currentShift())
        lockToKept(shift->id);
}

void DrawerCashDialog::lockToKept(qint64 shiftId)
{
    // A movement whose answer was not definite is sent again as it was: the form shows it and
    // cannot change it until the server has answered it.
    const std::optional<QJsonObject> kept = ShiftProvider::pendingDrawerCash(shiftId);
    // Nothing is kept for this shift, so the form stays editable.
    if (!kept)
        return;
    m_locked = true;
    m_keptText->setText(ShiftProvider::pendingDrawerCashText(shiftId));
    m_keptText->setVisible(true);
    setOperation(kept->value(u"operation").toString());
    m_amount->setText(numfmt::formatShortest(kept->value(u"amount").toDouble()));
    m_reason->edit()->setPlainText(kept->value(u"reason").toString());
    // Runs with the unchanged submitting state just to apply m_locked to the fields; the submit
    // and cancel buttons stay usable, so the kept movement can be sent again.
    setSubmitting(m_submitting);
}

DrawerCashDialog *DrawerCashDialog::show(core::AppScope &scope, QWidget *parent)
{
    auto *dialog = new DrawerCashDialog(scope, parent);
    dialog->open();
    return dialog;
}

// Adding the button to the row's layout makes the row its parent. The row itself starts under the
// button's former parent, and the caller places it in the column.
QWidget *DrawerCashDialog::buildChoice(
    QRadioButton *button, const QString &icon, const QColor &color, const QString &subtitle)
{
    auto *row = new QWidget(button->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *mark = new QLabel(row);
    mark->setPixmap(CustomIcons::materialIcon(icon, AppTheme::kIconSize, color));
    layout->addWidget(button);
    layout->addWidget(mark);
    auto *texts = new QVBoxLayout;
    texts->addWidget(shiftui::label(subtitle, QStringLiteral("caption"), row));
    layout->addLayout(texts, 1);
    return row;
}

// Checking a button that was unchecked fires toggled, which calls this method once more with the
// same direction. That inner call finds the button already checked, so no further signal follows
// and the recursion ends.
void DrawerCashDialog::setOperation(const QString &operation)
{
    // Anything but "out" counts as "in", so an empty or unknown value gives a cash-in movement and
    // m_operation only holds one of the two words.
    m_operation = operation == u"out" ? QStringLiteral("out") : QStringLiteral("in");
    (m_operation == u"in" ? m_in : m_out)->setChecked(true);
    refreshOperation();
}

void DrawerCashDialog::refreshOperation()
{
    const bool in = m_operation == u"in";
    m_amount->setNote(QStringLiteral("กรอกจำนวนเงินที่ต้องการ") + (in ? QStringLiteral("เข้า") : QStringLiteral("ออก")));
    m_amount->setIcon(QStringLiteral("payments"));
    m_submit->setText(in ? QStringLiteral("เงินเข้า") : QStringLiteral("เงินออก"));
    m_submit->setIcon(CustomIcons::materialIcon(
        in ? QStringLiteral("add") : QStringLiteral("remove"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    AppTheme::setVariant(m_submit, in ? QStringLiteral("success") : QStringLiteral("danger"));
}

// Takes the form in and out of its recording state. It is also the one place that combines
// m_submitting with m_locked, so a change to either has to pass through here to reach the widgets.
void DrawerCashDialog::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    setBusy(submitting);
    for (QWidget *widget :
        { static_cast<QWidget *>(m_in), static_cast<QWidget *>(m_out), static_cast<QWidget *>(m_amount),
            static_cast<QWidget *>(m_reason), static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_submit) })
        widget->setEnabled(!submitting);
    // Narrows the first loop for the four input fields: when locked they stay disabled even though
    // no recording is running, while cancel and submit keep the state set above.
    for (QWidget *widget : { static_cast<QWidget *>(m_in), static_cast<QWidget *>(m_out),
             static_cast<QWidget *>(m_amount), static_cast<QWidget *>(m_reason) })
        widget->setEnabled(!submitting && !m_locked);
    if (submitting)
        m_submit->setText(QStringLiteral("กำลังบันทึก..."));
    else
        refreshOperation();
}

QCoro::Task<void> DrawerCashDialog::_submit()
{
    // A second click while the first request is under way must not post the movement twice.
    if (m_submitting)
        co_return;
    // The amount is checked first and its result kept, so that the reason is validated as well and
    // both fields can show their errors after one click.
    const bool amountOk = m_amount->validate();
    if (!m_reason->validate() || !amountOk)
        co_return;
    core::SnackBarHost *snack = core::SnackBarHost::of(this);
    const std::optional<Shift> shift = m_shifts.currentShift();
    // The shift is read again at submit time, since it may have ended after the dialog opened. The
    // message is shown only if a snack bar host was found, but the dialog is rejected either way.
    if (!shift) {
        if (snack)
            snack->show(QStringLiteral("ไม่พบข้อมูลกะที่เปิดอยู่"), core::SnackBarHost::Kind::Error, 4000);
        reject();
        co_return;
    }
    setSubmitting(true);
    // Copied into the coroutine's own variables, because the log entry and the final message need
    // them after the wait, when the dialog and its fields may be gone.
    const QString operation = m_operation;
    const double amount = shiftrules::parseAmount(m_amount->value()).value_or(0.0);
    const QString reason = m_reason->text().trimmed();
    const qint64 shiftId = shift->id;
    // Only these are touched after the first wait: the dialog refuses to close while it records,
    // but its window may still go, and a recorded movement must be reported all the same.
    const QPointer<DrawerCashDialog> alive(this);
    const QPointer<core::SnackBarHost> bar(snack);
    const QPointer<DubiousLogProvider> logs(&m_dubiousLogs);
    const QPointer<SettingsProvider> settings(&m_settings);
    try {
        co_await m_shifts.addDrawerCashRecord(operation, reason, shiftId, amount);
    } catch (...) {
        const QString text = describeCurrentFailure();
        if (alive) {
            // The form is enabled again first; lockToKept() then disables the fields only if the
            // failed movement was kept. Otherwise the user can correct the input and submit again.
            // Either way the dialog stays open.
            setSubmitting(false);
            lockToKept(shiftId);
        }
        if (bar)
            bar->show(QStringLiteral("เกิดข้อผิดพลาด: ") + text, core::SnackBarHost::Kind::Error);
        co_return;
    }
    // The movement is recorded; the log entry that follows never undoes or blocks it.
    // Named before the await: GCC 12 destroys a conditional's temporary inside a co_await twice.
    const QString logKind = operation == u"in" ? QStringLiteral("cash_in") : QStringLiteral("cash_out");
    // Either provider may have been destroyed during the wait; the entry is then skipped, and the
    // success message below still appears.
    if (logs && settings)
        co_await logs->logIfEnabled(settings.data(),
            QStringLiteral("จำนวนเงิน ") + numfmt::formatFixed(amount, 2) + QStringLiteral(" บาท"), logKind, shiftId,
            amount, std::nullopt, QStringLiteral("Failed to log drawer cash: "));
    if (alive) {
        // The recording state must be cleared before accept(), as the dialog refuses to close
        // while it is set.
        setSubmitting(false);
        accept();
    }
    // Stands outside the check for the dialog, so the recording is reported even when its window
    // has gone. The wording uses the copied direction and the amount with two decimals.
    if (bar)
        bar->show((operation == u"in" ? QStringLiteral("✅ บันทึกเงินเข้าลิ้นชัก ") : QStringLiteral("✅ บันทึกเงินออกจากลิ้นชัก "))
                + numfmt::formatFixed(amount, 2) + QStringLiteral(" บาท สำเร็จ"),
            core::SnackBarHost::Kind::Success);
}
