#include "screens/settings/settings_data_management_card.h"

#include "screens/settings/settings_card_widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

SettingsDataManagementCard::SettingsDataManagementCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("dataManagementCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#dataManagementCard { background: #FFEBEE; border: 1px solid #FFCDD2; "
                                 "border-radius: 12px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(settingsui::tintedIcon(QStringLiteral("storage"), QColor(0xD3, 0x2F, 0x2F), this));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsui::heading(QStringLiteral("จัดการข้อมูล"), 18, this));
    texts->addWidget(settingsui::note(QStringLiteral("สำรอง, กู้คืน และล้างข้อมูล\n⚠️ เฉพาะ Admin "
                                                     "เท่านั้น"),
        12, this));
    row->addLayout(texts, 1);
    row->addWidget(settingsui::iconLabel(QStringLiteral("arrow_forward_ios"), 20, QColor(0xD3, 0x2F, 0x2F), this));
}

void SettingsDataManagementCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated();
}

void SettingsDataManagementCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT activated();
        return;
    }
    QFrame::keyPressEvent(event);
}
