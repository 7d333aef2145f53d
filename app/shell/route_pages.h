#pragma once
// The plain pages of the route table: the error page of a route whose required argument is
// missing, and the page of a screen this build does not have yet.
#include <QString>

class QWidget;

namespace route_pages {

// A page with the title bar "Error" (or none) and one centred message.
QWidget *errorPage(const QString &message, bool withTitleBar);
// A page titled `pageName` saying that its screen is not in this build.
QWidget *notInThisBuild(const QString &pageName, const QString &screenName);

} // namespace route_pages
