#include "screens/customers/manual_points_dialog.h"

#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "models/customers/customer_form_rules.h"
#include "providers/customers/customer_provider.h"
#include "screens/users/user_display.h"
#include "services/api/api_exceptions.h"
#include "widgets/form_field.h"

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
}

void ManualPointsDialog::refreshBusy()
{
    setBusy(m_saving);
    m_points->setEnabled(!m_saving && !m_key.isUnclear());
    m_reason->setEnabled(!m_saving && !m_key.isUnclear());
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? QStringLiteral("กำลังบันทึก...") : QStringLiteral("บันทึก"));
}

QCoro::Task<void> ManualPointsDialog::save()
{
    if (m_saving)
        co_return;
    const QPointer<ManualPointsDialog> alive(this);
    m_fieldErrors.clear();
    // An adjustment whose answer was lost goes again as it was sent, under its key.
    if (!m_key.isUnclear()) {
        const bool pointsOk = m_points->validate();
        if (!m_reason->validate() || !pointsOk)
            co_return;
        m_sentPoints = m_points->value().trimmed().toDouble();
        m_sentReason = m_reason->value().trimmed();
    }
    const QString key = m_key.begin();
    m_saving = true;
    refreshBusy();
    const double points = m_sentPoints;
    const QString reason = m_sentReason;
    try {
        co_await m_provider.adjustPointsManuallyStateless(m_customerId, reason, points, key);
        if (!alive)
            co_return;
        m_key.succeeded();
        m_applied = points;
        m_saving = false;
        refreshBusy();
        accept();
        co_return;
    } catch (const ValidationException &refusal) {
        if (!alive)
            co_return;
        m_key.failed(std::current_exception());
        m_fieldErrors.set(refusal.fieldErrors());
        m_saving = false;
        refreshBusy();
        m_points->validate();
        m_reason->validate();
        core::showSnack(this, refusal.errorMessage(), core::SnackBarHost::Kind::Warning);
        co_return;
    } catch (...) {
        if (!alive)
            co_return;
        m_key.failed(std::current_exception());
        core::showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + userdisplay::failureText(std::current_exception()),
            core::SnackBarHost::Kind::Error);
    }
    m_saving = false;
    refreshBusy();
}
