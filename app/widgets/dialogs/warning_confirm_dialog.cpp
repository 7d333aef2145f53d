/*
 * Lays out a question or notice from the given Content in a dialog frame and turns a click on the
 * confirm button into an accepted result.
 */
#include "widgets/dialogs/warning_confirm_dialog.h"

#include "core/ui/dialog_frame.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WarningConfirmDialog::WarningConfirmDialog(const Content &content, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(content.objectName);
    setWindowTitle(content.title);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(420);

    core::DialogFrame frame(this, content.title);
    frame.setIcon(content.iconName, content.iconColor, 32);
    frame.title()->setObjectName(QStringLiteral("dialogTitle"));
    frame.title()->setWordWrap(true);
    QVBoxLayout *layout = frame.column();
    layout->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapLarge);
    layout->setSpacing(AppTheme::kGapMedium);

    auto *text = new QLabel(content.text, this);
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    layout->addWidget(text);

    // Starts empty and sits below the text, so widgets a caller adds later land above the buttons.
    m_content = new QVBoxLayout;
    layout->addLayout(m_content);

    // Without a label m_cancel stays null, so cancelButton() must be checked before use. Escape
    // still rejects the dialog, even when it has only the confirm button.
    if (!content.cancelLabel.isEmpty())
        m_cancel = frame.addCancel(content.cancelLabel, QStringLiteral("cancelButton"));
    m_confirm = frame.addAction(content.confirmLabel, QStringLiteral("confirmButton"), content.confirmVariant);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
}
