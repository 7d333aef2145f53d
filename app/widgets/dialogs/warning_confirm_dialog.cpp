#include "widgets/dialogs/warning_confirm_dialog.h"

#include "icons/custom_icons.h"

#include <QHBoxLayout>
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

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapLarge);
    layout->setSpacing(AppTheme::kGapMedium);

    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(CustomIcons::materialIcon(content.iconName, 32, content.iconColor));
    head->addWidget(icon);
    auto *title = new QLabel(content.title, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    AppTheme::setVariant(title, QStringLiteral("title"));
    title->setWordWrap(true);
    head->addWidget(title, 1);
    layout->addLayout(head);

    auto *text = new QLabel(content.text, this);
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    layout->addWidget(text);

    m_content = new QVBoxLayout;
    layout->addLayout(m_content);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (!content.cancelLabel.isEmpty()) {
        m_cancel = new QPushButton(content.cancelLabel, this);
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        AppTheme::setVariant(m_cancel, QStringLiteral("text"));
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(m_cancel);
    }
    m_confirm = new QPushButton(content.confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    AppTheme::setVariant(m_confirm, content.confirmVariant);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
}
