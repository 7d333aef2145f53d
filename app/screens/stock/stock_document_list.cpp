/*
 * Builds the shared list page from a set of texts and three callbacks, then hands back the parts
 * the caller goes on driving: chips, rows and faces. It keeps no state of its own; loading,
 * filtering and drawing cards stay with the calling screen.
 */
#include "screens/stock/stock_document_list.h"

#include "widgets/floating_button_anchor.h"
#include "widgets/page_scaffold.h"

#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace stocklook {

DocumentList makeDocumentList(QWidget *page, const DocumentListTexts &texts,
    std::function<void(std::optional<QString>)> onChoose, std::function<void()> onLoad, std::function<void()> onCreate)
{
    PageScaffold *scaffold = PageScaffold::fill(page, texts.title);
    listpage::addMenus(scaffold, page);
    QToolButton *refreshButton = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    refreshButton->setObjectName(texts.names + QStringLiteral("Refresh"));
    // The page is the context of each connection made here, so a callback that captures the screen
    // is not called once that page is destroyed.
    QObject::connect(refreshButton, &QToolButton::clicked, page, onLoad);
    // The count-sheet list passes an empty createTip, so its bar has no create action; the empty
    // page and the floating button still offer one.
    if (!texts.createTip.isEmpty()) {
        QToolButton *createButton = scaffold->addAction(QStringLiteral("add"), texts.createTip);
        createButton->setObjectName(texts.names + QStringLiteral("Create"));
        QObject::connect(createButton, &QToolButton::clicked, page, onCreate);
    }

    QWidget *body = scaffold->body();
    DocumentList list;
    list.chips = makeChips(body, texts.names + QStringLiteral("Chip"), texts.chips, std::move(onChoose));
    scaffold->bodyLayout()->addWidget(list.chips.bar);
    list.rows = listpage::makeRowsArea(body);
    list.rows.rows->setObjectName(texts.names + QStringLiteral("Rows"));
    const listpage::EmptyOffer empty
        = listpage::makeEmptyOffer(texts.emptyIcon, texts.emptyTitle, texts.names + QStringLiteral("EmptyText"),
            texts.emptyCreate, texts.names + QStringLiteral("EmptyCreate"), body);
    QObject::connect(empty.button, &QPushButton::clicked, page, onCreate);
    // Built after the rows and the empty page because it takes both as faces.
    list.faces = listpage::makeStateFaces(body, list.rows.scroll,
        listpage::StateTexts {
            texts.names + QStringLiteral("List"), texts.errorTitle, QStringLiteral("ลองใหม่"), {}, {} },
        empty.page);
    QObject::connect(list.faces.retry, &QPushButton::clicked, page, onLoad);
    scaffold->bodyLayout()->addWidget(list.faces.stack, 1);

    QPushButton *add
        = listpage::makeAddButton(page, QStringLiteral("add"), texts.addTip, texts.names + QStringLiteral("AddButton"));
    QObject::connect(add, &QPushButton::clicked, page, onCreate);
    // The button is in no layout of this function; the anchor ties it to the faces.
    FloatingButtonAnchor::attach(add, list.faces.stack);
    return list;
}

} // namespace stocklook
