#include "widgets/drawer_cash_dialog.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/dubious_log_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "services/api_exceptions.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/shift_form_rules.h"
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
    auto *column = new QVBoxLayout(this);
    column->setSpacing(AppTheme::kGapMedium);

    auto *title = new QHBoxLayout;
    auto *wallet = new QLabel(this);
    wallet->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("account_balance_wallet"), AppTheme::kBarIconSize, QColor(AppTheme::kPrimary)));
    title->addWidget(wallet);
    title->addWidget(shiftui::label(QStringLiteral("จัดการเงินในลิ้นชัก"), QStringLiteral("title"), this), 1);
    column->addLayout(title);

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
    auto *group = new QButtonGroup(this);
    group->addButton(m_in);
    group->addButton(m_out);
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
    m_amount->setRule(&shiftrules::drawerAmountError);
    column->addWidget(m_amount);

    column->addWidget(shiftui::label(QStringLiteral("เหตุผล"), QStringLiteral("fieldLabel"), this));
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("drawerReasonField"));
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 3 + 2 * AppTheme::kGapMedium);
    column->addWidget(m_reason);
    auto *reasonRow = new QHBoxLayout;
    reasonRow->addWidget(shiftui::label(QStringLiteral("ระบุเหตุผลในการดำเนินการ"), QStringLiteral("hint"), this), 1);
    m_counter = shiftui::label(QStringLiteral("0/200"), QStringLiteral("hint"), this);
    m_counter->setObjectName(QStringLiteral("drawerReasonCounter"));
    reasonRow->addWidget(m_counter);
    column->addLayout(reasonRow);
    m_reasonError = shiftui::label(QString(), QStringLiteral("error"), this);
    m_reasonError->setObjectName(QStringLiteral("drawerReasonError"));
    m_reasonError->hide();
    column->addWidget(m_reasonError);
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_reason->toPlainText();
        if (text.size() > kReasonLimit) {
            text.truncate(kReasonLimit);
            m_reason->setPlainText(text);
            m_reason->moveCursor(QTextCursor::End);
        }
        m_counter->setText(QString::number(text.size()) + u'/' + QString::number(kReasonLimit));
    });

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    AppTheme::setVariant(m_cancel, QStringLiteral("secondary"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    connect(m_submit, &QPushButton::clicked, this, [this] { core::runDetached(_submit(), kLog.className()); });
    actions->addWidget(m_submit);
    column->addLayout(actions);
    refreshOperation();
}

DrawerCashDialog *DrawerCashDialog::show(core::AppScope &scope, QWidget *parent)
{
    auto *dialog = new DrawerCashDialog(scope, parent);
    dialog->open();
    return dialog;
}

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

void DrawerCashDialog::setOperation(const QString &operation)
{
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

bool DrawerCashDialog::validateReason()
{
    const std::optional<QString> error = shiftrules::drawerReasonError(m_reason->toPlainText());
    m_reasonError->setText(error.value_or(QString()));
    m_reasonError->setVisible(error.has_value());
    AppTheme::setError(m_reason, error.has_value());
    return !error;
}

void DrawerCashDialog::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    setBusy(submitting);
    for (QWidget *widget :
        { static_cast<QWidget *>(m_in), static_cast<QWidget *>(m_out), static_cast<QWidget *>(m_amount),
            static_cast<QWidget *>(m_reason), static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_submit) })
        widget->setEnabled(!submitting);
    if (submitting)
        m_submit->setText(QStringLiteral("กำลังบันทึก..."));
    else
        refreshOperation();
}

QCoro::Task<void> DrawerCashDialog::_submit()
{
    if (m_submitting)
        co_return;
    const bool amountOk = m_amount->validate();
    if (!validateReason() || !amountOk)
        co_return;
    core::SnackBarHost *snack = core::SnackBarHost::of(this);
    const std::optional<Shift> shift = m_shifts.currentShift();
    if (!shift) {
        if (snack)
            snack->show(QStringLiteral("ไม่พบข้อมูลกะที่เปิดอยู่"), core::SnackBarHost::Kind::Error, 4000);
        reject();
        co_return;
    }
    setSubmitting(true);
    const QString operation = m_operation;
    const double amount = shiftrules::parseAmount(m_amount->value()).value_or(0.0);
    const QString reason = m_reason->toPlainText().trimmed();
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
        if (alive)
            setSubmitting(false);
        if (bar)
            bar->show(QStringLiteral("เกิดข้อผิดพลาด: ") + text, core::SnackBarHost::Kind::Error);
        co_return;
    }
    // The movement is recorded; the log entry that follows never undoes or blocks it.
    // Named before the await: GCC 12 destroys a conditional's temporary inside a co_await twice.
    const QString logKind = operation == u"in" ? QStringLiteral("cash_in") : QStringLiteral("cash_out");
    if (logs && settings)
        co_await logs->logIfEnabled(settings.data(),
            QStringLiteral("จำนวนเงิน ") + numfmt::formatFixed(amount, 2) + QStringLiteral(" บาท"), logKind, shiftId,
            amount, std::nullopt, QStringLiteral("Failed to log drawer cash: "));
    if (alive) {
        setSubmitting(false);
        accept();
    }
    if (bar)
        bar->show((operation == u"in" ? QStringLiteral("✅ บันทึกเงินเข้าลิ้นชัก ") : QStringLiteral("✅ บันทึกเงินออกจากลิ้นชัก "))
                + numfmt::formatFixed(amount, 2) + QStringLiteral(" บาท สำเร็จ"),
            core::SnackBarHost::Kind::Success);
}
