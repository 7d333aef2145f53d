#pragma once
// The plain page of the route table: the error page of a route whose required argument is missing.
#include <QString>

class QWidget;

namespace route_pages {

// A page with the title bar "Error" (or none) and one centred message.
QWidget *errorPage(const QString &message, bool withTitleBar);

} // namespace route_pages
