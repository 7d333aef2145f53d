/*
 * Takes a number of points and a reason, sends them through the provider and closes with the
 * applied points as its answer. Two flags steer it: m_saving while a request is out, and m_locked
 * while an earlier adjustment of this customer is kept awaiting its answer. save() sends either
 * the typed values or the kept write, and every failure that returns to a living dialog ends in
 * lockToKept(), which reads the kept write afresh. refreshBusy() turns both flags into what is
 * enabled.
 */
#include "screens/customers/manual_points_dialog.h"

#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "models/customers/customer_form_rules.h"
#include "providers/customers/customer_provider.h"
#include "providers/shared/kept_write_text.h"
#include "screens/users/user_display.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/form_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
} // namespace

ManualPointsDialog::ManualPointsDialog(CustomerProvider &provider, qint64 customerId, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_provider(provider)
    , m_customerId(customerId)
{
    setObjectName(QStringLiteral("ManualPointsDialog"));
    setModal(true);
    setMinimumWidth(420);
    core::DialogFrame frame(this, QStringLiteral("ปรับแต้มแบบ Manual"));
    QVBoxLayout *column = frame.column();
    m_points = new FormField(FormField::Kind::Text, QStringLiteral("จำนวนแต้ม *"), this);
    m_points->setObjectName(QStringLiteral("manualPointsField"));
    m_points->setIcon(QStringLiteral("star"));
    m_points->lineEdit()->setPlaceholderText(QStringLiteral("ใส่เลขบวกเพื่อเพิ่ม, เลขลบเพื่อหัก"));
    m_points->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The key is the server's name for the field: a message stored under it in m_fieldErrors
    // belongs to this input. The reason is bound to "description" in the same way.
    m_points->bindServerErrors(&m_fieldErrors, QStringLiteral("points"));
    m_points->setRule(customerform::checkPoints);
    column->addWidget(m_points);
    m_reason = new FormField(FormField::Kind::Text, QStringLiteral("เหตุผล *"), this);
    m_reason->setObjectName(QStringLiteral("manualReasonField"));
    m_reason->setIcon(QStringLiteral("description"));
    m_reason->lineEdit()->setPlaceholderText(QStringLiteral("ระบุเหตุผลในการปรับแต้ม"));
    m_reason->bindServerErrors(&m_fieldErrors, QStringLiteral("description"));
    m_reason->setRule(customerform::checkReason);
    column->addWidget(m_reason);
    m_cancel = frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("manualPointsCancel"));
    m_save = frame.addAction(QStringLiteral("บันทึก"), QStringLiteral("manualPointsSave"));
    connect(m_save, &QPushButton::clicked, this,
        [this] { core::runDetached(save(), QStringLiteral("ManualPointsDialog")); });
    m_kept = new QLabel(this);
    m_kept->setObjectName(QStringLiteral("manualPointsKept"));
    m_kept->setTextFormat(Qt::PlainText);
    m_kept->setWordWrap(true);
    AppTheme::setVariant(m_kept, QStringLiteral("warning"));
    // Created last but inserted at index 0, so the notice stands above the fields.
    column->insertWidget(0, m_kept);
    // Must come last, since it fills and enables the fields, both buttons and the notice.
    lockToKept();
}

// Runs at construction and after a failed save, because a failure can leave a write kept. With
// nothing kept, the typed values stay and the fields unlock.
void ManualPointsDialog::lockToKept()
{
    const std::optional<PendingWrite> kept = CustomerProvider::keptPoints(m_customerId);
    m_locked = kept.has_value();
    m_kept->setVisible(m_locked);
    if (kept) {
        m_kept->setText(kept->awaitingText());
        // The kept number becomes field text, which save() parses back to report the applied
        // points after a resend.
        m_points->setText(numfmt::formatShortest(kept->body.value(u"points").toDouble()));
        m_reason->setText(kept->body.value(u"description").toString());
    }
    refreshBusy();
}

void ManualPointsDialog::refreshBusy()
{
    setBusy(m_saving);
    // A locked dialog keeps its save button enabled, since that is how the kept adjustment is sent
    // again.
    m_points->setEnabled(!m_saving && !m_locked);
    m_reason->setEnabled(!m_saving && !m_locked);
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? QStringLiteral("กำลังบันทึก...") : QStringLiteral("บันทึก"));
}

QCoro::Task<void> ManualPointsDialog::save()
{
    // A second call while a request is out does nothing, so one adjustment is not sent twice.
    if (m_saving)
        co_return;
    const QPointer<ManualPointsDialog> alive(this);
    m_fieldErrors.clear();
    // A kept adjustment goes again as it was kept, under its key.
    if (!m_locked) {
        // The points are checked into a variable first, so that both fields get validated; a plain
        // chain of conditions would stop at the first bad one.
        const bool pointsOk = m_points->validate();
        if (!m_reason->validate() || !pointsOk)
            co_return;
    }
    m_saving = true;
    refreshBusy();
    const double points = m_points->value().trimmed().toDouble();
    const QString reason = m_reason->value().trimmed();
    try {
        if (m_locked)
            co_await m_provider.resendKeptPoints(m_customerId);
        else
            co_await m_provider.adjustPointsKept(m_customerId, reason, points);
        if (!alive)
            co_return;
        // Set before accept(), so that answer() already has its value when the caller hears of the
        // closing.
        m_applied = points;
        m_saving = false;
        refreshBusy();
        accept();
        co_return;
    } catch (const ValidationException &refusal) {
        if (!alive)
            co_return;
        m_fieldErrors.set(refusal.fieldErrors());
        m_saving = false;
        // Refills the fields if a write is kept, so it runs before they are validated again.
        lockToKept();
        m_points->validate();
        m_reason->validate();
        core::showSnack(this, refusal.errorMessage(), core::SnackBarHost::Kind::Warning);
        co_return;
    } catch (...) {
        if (!alive)
            co_return;
        const std::optional<PendingWrite> kept = CustomerProvider::keptPoints(m_customerId);
        // The kept write's text, or an empty one if none is kept, goes into the message; a message
        // that says the answer is still awaited shows as a warning, not an error.
        const QString text = keptwrite::failureText(std::current_exception(), kept ? kept->awaitingText() : QString());
        core::showSnack(this, text,
            keptwrite::isAwaiting(text) ? core::SnackBarHost::Kind::Warning : core::SnackBarHost::Kind::Error);
    }
    // Cleared first, because lockToKept() ends in refreshBusy(), which reads it.
    m_saving = false;
    lockToKept();
}
