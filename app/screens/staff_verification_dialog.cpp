/*
 * Asks for a staff code in a modal dialog without judging it. The verify button and the Return key
 * both emit verifyRequested(); a handler can read code() and switch the busy look with
 * setVerifying(), which also locks the inputs. The dialog does not close itself on verification,
 * only cancelling is wired to close it.
 */
#include "screens/staff_verification_dialog.h"

#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Needed twice: for the first label and for restoring it when setVerifying(false) ends the busy
// state.
const QString kVerifyText = QStringLiteral("ตรวจสอบ");
}

StaffVerificationDialog::StaffVerificationDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("staffVerificationDialog"));
    setWindowTitle(QStringLiteral("Staff Verification"));
    setModal(true);
    setMinimumWidth(360);

    auto *title = new QLabel(QStringLiteral("Staff Verification"));
    AppTheme::setVariant(title, QStringLiteral("title"));
    auto *line = new QLabel(QStringLiteral("กรุณากรอกรหัสพนักงาน 15 หลัก"));
    line->setWordWrap(true);

    auto *label = new QLabel(QStringLiteral("Password"));
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("staff_code_field"));
    m_code->setPlaceholderText(QStringLiteral("รหัสพนักงาน 15 หลัก"));
    m_code->setEchoMode(QLineEdit::Password);
    // This caps the length but sets no minimum, so code() can return fewer than 15 characters, or
    // an empty string.
    m_code->setMaxLength(15);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    label->setBuddy(m_code);

    m_cancel = new QPushButton(QStringLiteral("ยกเลิก"));
    m_cancel->setObjectName(QStringLiteral("staff_cancel_button"));
    AppTheme::setVariant(m_cancel, QStringLiteral("text"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_verify = new QPushButton(kVerifyText);
    m_verify->setObjectName(QStringLiteral("staff_verify_button"));
    // An auto-default button would also be clicked by Return inside a QDialog, which would emit
    // verifyRequested() a second time beside the field's returnPressed handler.
    m_verify->setAutoDefault(false);
    // Keeps the button from collapsing when its text is cleared for the spinner.
    m_verify->setMinimumWidth(100);
    // A layout inside the button centres the spinner over the place of the text; the two are never
    // shown together.
    auto *inside = new QHBoxLayout(m_verify);
    inside->setContentsMargins(0, 0, 0, 0);
    m_spinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), 16);
    m_spinner->hide();
    inside->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_verify, &QPushButton::clicked, this, &StaffVerificationDialog::verifyRequested);
    // Return does not go through the button, so the button's disabled state would not stop it; the
    // flag guards against a second request.
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        if (!m_verifying)
            Q_EMIT verifyRequested();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_verify);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(line);
    layout->addSpacing(8);
    layout->addWidget(label);
    layout->addWidget(m_code);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

QString StaffVerificationDialog::code() const
{
    return m_code->text();
}

// Sets flag, inputs, label and spinner together so they cannot disagree. Each true needs a later
// false, otherwise the field and both buttons stay disabled.
void StaffVerificationDialog::setVerifying(bool verifying)
{
    m_verifying = verifying;
    m_code->setEnabled(!verifying);
    m_cancel->setEnabled(!verifying);
    m_verify->setEnabled(!verifying);
    m_verify->setText(verifying ? QString() : kVerifyText);
    m_spinner->setVisible(verifying);
}
