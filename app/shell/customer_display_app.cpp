/*
 * Builds the customer window's chain of settings, state and screen, and hands each incoming call
 * to the state that the screen reads.
 */
#include "shell/customer_display_app.h"

#include "providers/checkout/beam_qr_provider.h"
#include "providers/selling/customer_display_state.h"
#include "providers/settings/settings_provider.h"
#include "screens/selling/customer_display_screen.h"

#include <QVBoxLayout>

CustomerDisplayApp::CustomerDisplayApp(QWidget *parent)
    : QWidget(parent)
    , m_settings(new SettingsProvider(this))
    , m_beam(new BeamQRProvider(this))
    , m_state(new CustomerDisplayState(*m_settings, this))
{
    setObjectName(QStringLiteral("CustomerDisplayApp"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screen = new CustomerDisplayScreen(*m_state, m_beam, this);
    layout->addWidget(m_screen);
    // Runs last, once the screen has been constructed on the state.
    m_state->start();
}

CustomerDisplayApp::~CustomerDisplayApp()
{
    // The screen reads the state, and the state the settings: gone in that order.
    delete m_screen;
    // m_settings and m_beam are left to QObject's child cleanup, which follows this body, so both
    // outlive their users.
    delete m_state;
}

void CustomerDisplayApp::handleMethodCall(const QString &method, const QString &argument)
{
    m_state->handleMethodCall(method, argument);
}
