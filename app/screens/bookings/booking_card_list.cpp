/*
 * Builds the shared list body from top to bottom: the chip row, then the faces, which take the
 * remaining height, with the add button anchored over them. The cards go into m_rows, the layout
 * of the scroll area handed to the faces. The header's templates work on the members filled here.
 */
#include "screens/bookings/booking_card_list.h"

#include "screens/bookings/booking_look.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace bookinglook {

CardList::CardList(PageScaffold *scaffold, QWidget *page, const CardListLook &look,
    std::function<void(std::optional<QString>)> onChip, std::function<void()> onAdd)
{
    QVBoxLayout *body = scaffold->bodyLayout();
    auto *chipRow = new QHBoxLayout;
    m_chips = addFilterChips(scaffold->body(), chipRow, look.chipName, look.chips, page, std::move(onChip));
    body->addLayout(chipRow);

    const listpage::RowsArea rows = listpage::makeRowsArea(scaffold->body());
    m_rows = rows.layout;
    m_faces = listpage::makeStateFaces(scaffold->body(), rows.scroll, look.faces);
    body->addWidget(m_faces.stack, 1);

    QPushButton *add = listpage::makeAddButton(page, QStringLiteral("add"), look.addTip, look.addName);
    // With `page` as the connection's context, `onAdd` is no longer called once the page is
    // destroyed.
    QObject::connect(add, &QPushButton::clicked, page, std::move(onAdd));
    FloatingButtonAnchor::attach(add, m_faces.stack);
}

void CardList::showChosen(const std::optional<QString> &chosen) const
{
    showChosenChip(m_chips, chosen);
}

} // namespace bookinglook
