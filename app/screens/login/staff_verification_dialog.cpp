/*
 * Builds a modal dialog with a masked code field and reports each request to check it through
 * verifyRequested(), from the button or from Enter. It decides nothing about the code: the
 * receiver reads code(), switches setVerifying() on for the check and off after it. The
 * m_verifying flag set there also holds back Enter while a check runs.
 */
#include "screens/login/staff_verification_dialog.h"

#include "core/ui/dialog_frame.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kVerifyText = QStringLiteral("ตรวจสอบ");
}

StaffVerificationDialog::StaffVerificationDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("staffVerificationDialog"));
    setWindowTitle(QStringLiteral("Staff Verification"));
    setModal(true);
    setMinimumWidth(360);

    core::DialogFrame frame(this, QStringLiteral("Staff Verification"));
    QVBoxLayout *layout = frame.column();
    auto *line = new QLabel(QStringLiteral("กรุณากรอกรหัสพนักงาน 15 หลัก"));
    line->setWordWrap(true);
    layout->addWidget(line);
    layout->addSpacing(8);

    auto *label = new QLabel(QStringLiteral("Password"));
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("staff_code_field"));
    m_code->setPlaceholderText(QStringLiteral("รหัสพนักงาน 15 หลัก"));
    m_code->setEchoMode(QLineEdit::Password);
    // The length is only capped, so code() may return fewer characters or none; the digits hint
    // below steers on-screen keyboards and rejects nothing.
    m_code->setMaxLength(15);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    label->setBuddy(m_code);
    layout->addWidget(label);
    layout->addWidget(m_code);
    layout->addSpacing(8);

    m_cancel = frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("staff_cancel_button"));
    m_cancel->setAutoDefault(false);

    m_verify = frame.addAction(kVerifyText, QStringLiteral("staff_verify_button"));
    // With auto-default on, Enter in the field could also click a button, on top of the field's
    // own returnPressed.
    m_verify->setAutoDefault(false);
    m_verify->setMinimumWidth(100);
    auto *inside = new QHBoxLayout(m_verify);
    inside->setContentsMargins(0, 0, 0, 0);
    m_spinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), 16);
    m_spinner->hide();
    inside->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_verify, &QPushButton::clicked, this, &StaffVerificationDialog::verifyRequested);
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        if (!m_verifying)
            Q_EMIT verifyRequested();
    });
}

QString StaffVerificationDialog::code() const
{
    return m_code->text();
}

void StaffVerificationDialog::setVerifying(bool verifying)
{
    m_verifying = verifying;
    m_code->setEnabled(!verifying);
    m_cancel->setEnabled(!verifying);
    m_verify->setEnabled(!verifying);
    // The label is emptied because the spinner sits centred in the same button and would be drawn
    // over it; the minimum width of 100 keeps the empty button from shrinking to nothing.
    m_verify->setText(verifying ? QString() : kVerifyText);
    m_spinner->setVisible(verifying);
}
