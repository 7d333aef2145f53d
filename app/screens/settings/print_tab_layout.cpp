/*
 * Builds the column first and the cards after it: the content widget and the layout that
 * scrollingColumn hands out serve headedCard as the card's parent and its place.
 */
#include "screens/settings/print_tab_layout.h"

#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

QVBoxLayout *printtabs::scrollingColumn(QWidget *page, QWidget *&column)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    const PageScaffold::Column formColumn = PageScaffold::scrollingColumn(page);
    column = formColumn.content;
    outer->addWidget(formColumn.scroll);
    return formColumn.layout;
}

QVBoxLayout *printtabs::headedCard(
    QWidget *column, QVBoxLayout *columnLayout, const QString &title, const QString &objectName, QFrame **frame)
{
    QVBoxLayout *cardLayout = nullptr;
    QFrame *card = settingsui::makeCard(column, cardLayout, objectName);
    card->setMaximumWidth(800);
    if (!title.isEmpty())
        cardLayout->addWidget(settingsui::heading(title, AppTheme::kSubtitlePx, card));
    columnLayout->addWidget(card);
    // A caller that needs the card as parent for its own widgets passes `frame`; null leaves it
    // out.
    if (frame)
        *frame = card;
    return cardLayout;
}
