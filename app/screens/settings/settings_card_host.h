#pragma once
// What the cards of the settings page reach of the page: the shared save step with its snack
// bars, the application-wide holders, the page's own state for the logo and the idle picture and a redraw of the page.
// The settings page implements it and owns every card, so a card may use it while it lives.
#include <QCoroTask>
#include <QString>

class AuthProvider;
class SettingsProvider;
class SettingsPageState;

class SettingsCardHost
{
public:
    virtual ~SettingsCardHost() = default;

    // Updates the setting through the settings holder and shows a green or red snack bar; true
    // when the update succeeded. Never throws.
    virtual QCoro::Task<bool> saveVariable(QString name, QString value) = 0;
    virtual AuthProvider &auth() = 0;
    virtual SettingsProvider &settings() = 0;
    // The page's own state (the logo and the idle picture bypass the holder).
    virtual SettingsPageState &pageState() = 0;
    // Redraws every card (a value other cards depend on changed).
    virtual void redraw() = 0;

    // An admin or a manager: the roles that may change the guarded cards.
    bool canManage();

protected:
    SettingsCardHost() = default;
    SettingsCardHost(const SettingsCardHost &) = default;
    SettingsCardHost &operator=(const SettingsCardHost &) = default;
};
