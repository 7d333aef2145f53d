/*
 * Shows a bare page with a single "Login" label, ignoring the scope passed in.
 */
#include "screens/login_screen.h"
#include <QLabel>
#include <QVBoxLayout>
LoginScreen::LoginScreen(core::AppScope &, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginScreen"));
    (new QVBoxLayout(this))->addWidget(new QLabel(QStringLiteral("Login")));
}
