/*
 * Builds the panel once, hidden, and then lets each call of show() replace its text, button state
 * and visibility together; a click on the button is passed on as a signal, nothing more.
 */
#include "widgets/kept_write_banner.h"

#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

KeptWriteBanner::KeptWriteBanner(const QString &name, QWidget *parent)
    : QFrame(parent)
    , m_text(new QLabel(this))
    , m_resend(new QPushButton(QStringLiteral("ส่งอีกครั้ง"), this))
{
    setObjectName(name + QStringLiteral("KeptBanner"));
    AppTheme::setVariant(this, QStringLiteral("panel"), QStringLiteral("warning"));
    auto *layout = new QHBoxLayout(this);
    m_text->setObjectName(name + QStringLiteral("KeptText"));
    // Markup characters in the lines appear as written instead of being interpreted.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    m_resend->setObjectName(name + QStringLiteral("Resend"));
    AppTheme::setVariant(m_resend, QStringLiteral("warning"));
    layout->addWidget(m_resend, 0, Qt::AlignVCenter);
    connect(m_resend, &QPushButton::clicked, this, &KeptWriteBanner::resendRequested);
    setVisible(false);
}

// Takes the place of QWidget::show() for callers holding this type.
void KeptWriteBanner::show(const QString &lines, bool busy)
{
    m_text->setText(lines);
    m_resend->setEnabled(!busy);
    setVisible(!lines.isEmpty());
}
