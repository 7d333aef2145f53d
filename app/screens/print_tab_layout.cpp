/*
 * Builds the scrolling page of a tab and the cards stacked in it: scrollingColumn hands out the
 * column widget and its layout, and headedCard takes both, appends one card and returns the layout
 * its contents go in.
 */
#include "screens/print_tab_layout.h"

#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

QVBoxLayout *printtabs::scrollingColumn(QWidget *page, QWidget *&column)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column = new QWidget(scroll);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(AppTheme::kGapLarge);
    scroll->setWidget(column);
    outer->addWidget(scroll);
    return layout;
}

QVBoxLayout *printtabs::headedCard(
    QWidget *column, QVBoxLayout *columnLayout, const QString &title, const QString &objectName, QFrame **frame)
{
    QVBoxLayout *cardLayout = nullptr;
    QFrame *card = settingsui::makeCard(column, cardLayout, objectName);
    // The scroll area stretches the column with the window; this cap stops the card at 800 pixels.
    card->setMaximumWidth(800);
    if (!title.isEmpty())
        cardLayout->addWidget(settingsui::heading(title, AppTheme::kSubtitlePx, card));
    columnLayout->addWidget(card);
    if (frame)
        *frame = card;
    return cardLayout;
}
