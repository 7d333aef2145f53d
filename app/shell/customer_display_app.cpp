#include "shell/customer_display_app.h"

CustomerDisplayApp::CustomerDisplayApp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomerDisplayApp"));
    setAutoFillBackground(true);
}
