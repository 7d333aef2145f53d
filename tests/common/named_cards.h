#pragma once
// How a test reads the cards a screen shows: those its rows column's layout holds, in their order
// (cards on their way out have left the layout), the column reached by its object name; and the
// rows of a picker that are shown.
#include "named_widget.h"
#include "widgets/list_page_kit.h"

#include <QFrame>
#include <QLayout>
#include <QList>
#include <QString>
#include <QWidget>

namespace testseam {

template <class Card = QFrame> QList<Card *> cardsIn(const QObject *root, const QString &rowsName)
{
    QList<Card *> found;
    const QWidget *rows = named<QWidget>(root, rowsName);
    if (!rows || !rows->layout())
        return found;
    for (QFrame *frame : listpage::framesIn(rows->layout()))
        if (auto *card = qobject_cast<Card *>(frame))
            found.append(card);
    return found;
}

// The widgets named `name` under `root` that are not hidden (a list's rows on their way out are),
// in the order they were made.
template <class W = QWidget> QList<W *> shownNamed(const QObject *root, const QString &name)
{
    QList<W *> shown;
    if (!root)
        return shown;
    for (W *widget : root->findChildren<W *>(name))
        if (!widget->isHidden())
            shown.append(widget);
    return shown;
}

} // namespace testseam
