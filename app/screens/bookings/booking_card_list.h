#pragma once
// The card list the booking and resource pages share: a row of filter chips, the column of cards
// inside the list's faces (spinner, failure, empty text), the round add button over them, and
// the cards built anew whenever the records shown change. Owned by its page.
#include "widgets/list_page_kit.h"

#include <QList>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <utility>

class PageScaffold;
class QFrame;
class QPushButton;
class QWidget;

namespace bookinglook {

// The names and texts of one page's card list.
struct CardListLook
{
    QString chipName;
    QList<std::pair<QString, std::optional<QString>>> chips; // label and value, none for all
    listpage::StateTexts faces;
    QString addTip;
    QString addName;
};

class CardList final
{
public:
    // Adds the chip row and the faces over the cards to `scaffold`'s body and anchors the add
    // button (a child of `page`) over them; a chip's press runs `onChip` with its value and the
    // add button's runs `onAdd`, both in `page`.
    CardList(PageScaffold *scaffold, QWidget *page, const CardListLook &look,
        std::function<void(std::optional<QString>)> onChip, std::function<void()> onAdd);

    const listpage::StateFaces &faces() const { return m_faces; }

    // Shows the face for `face` (its failure reads "เกิดข้อผิดพลาด: " and `error`) and fills the
    // chip of `chosen`.
    template <typename Face>
    void show(Face face, const std::optional<QString> &error, const std::optional<QString> &chosen) const
    {
        m_faces.show(face == Face::loading,
            face == Face::failed ? std::optional<QString>(QStringLiteral("เกิดข้อผิดพลาด: ") + *error) : std::nullopt,
            face == Face::empty);
        showChosen(chosen);
    }

    // When `records` differ from `shown`, keeps them as shown and lays a card `make` builds for
    // each in their order, then a stretch.
    template <typename Record, typename Make>
    void showCards(const QList<Record> &records, QList<Record> &shown, Make make) const
    {
        if (shown == records)
            return;
        shown = records;
        listpage::clearLayout(m_rows);
        for (const Record &record : std::as_const(shown))
            m_rows->addWidget(make(record));
        m_rows->addStretch(1);
    }

private:
    void showChosen(const std::optional<QString> &chosen) const;

    QList<QPushButton *> m_chips;
    listpage::StateFaces m_faces;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace bookinglook
