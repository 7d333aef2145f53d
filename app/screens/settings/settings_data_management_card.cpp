/*
 * Draws a card that behaves like one large button: a left click or a confirming key emits
 * activated(), and what follows is left to whoever is connected. It keeps no state and checks no
 * permission itself.
 */
#include "screens/settings/settings_data_management_card.h"

#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"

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
    // Lets the card take focus by Tab as well as by click; without focus keyPressEvent() would not
    // be reached.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::setVariant(this, QStringLiteral("card"), QStringLiteral("danger"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(
        AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding);
    row->setSpacing(AppTheme::kGapMedium);
    row->addWidget(
        settingsui::tintedIcon(QStringLiteral("storage"), QColor(AppTheme::kDanger), QStringLiteral("error"), this));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsui::heading(QStringLiteral("จัดการข้อมูล"), AppTheme::kTitlePx, this));
    texts->addWidget(settingsui::note(
        QStringLiteral(
            "สำรอง, กู้คืน และล้างข้อมูล\n⚠️ เฉพาะ Admin "
            "เท่านั้น"),
        AppTheme::kSmallPx, this));
    row->addLayout(texts, 1);
    row->addWidget(settingsui::iconLabel(
        QStringLiteral("arrow_forward_ios"), AppTheme::kIconSize, QColor(AppTheme::kDanger), this));
}

// Acts on release, as a button does: pressing on the card and letting go outside it cancels the
// click. Other mouse buttons are ignored.
void SettingsDataManagementCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated();
}

// Return is the main key and Enter the one on the keypad, so both are tested. Keys not handled
// here go to the base class, which lets them travel on to the parent widget.
void SettingsDataManagementCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT activated();
        return;
    }
    QFrame::keyPressEvent(event);
}
