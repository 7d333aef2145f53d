/*
 * Builds an error page around one wrapped, centred message, either inside a PageScaffold or as a
 * bare widget without a parent, which the caller must place or delete; both carry the object name
 * routeErrorPage, so they are found alike.
 */
#include "shell/route_pages.h"

#include "widgets/page_scaffold.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *centred(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

QWidget *route_pages::errorPage(const QString &message, bool withTitleBar)
{
    if (withTitleBar) {
        auto *page = new PageScaffold(QStringLiteral("Error"), PageScaffold::Options { true, false });
        page->setObjectName(QStringLiteral("routeErrorPage"));
        page->bodyLayout()->addWidget(centred(message, page->body()), 1);
        return page;
    }
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("routeErrorPage"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(centred(message, page), 1);
    return page;
}
