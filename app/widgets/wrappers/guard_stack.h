#pragma once
// The screens one route guard switches between (the wrapped screen, the login, progress,
// access-denied or error screen), laid one over the other in the guard so only one shows. The
// guard decides which ones it keeps while hidden and which it discards. Owned by its guard.
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;

namespace core {
class Navigator;
}

class GuardStack final
{
public:
    // Lays the stack into `owner`, which must not have a layout yet.
    explicit GuardStack(QWidget *owner);
    GuardStack(const GuardStack &) = delete;
    GuardStack &operator=(const GuardStack &) = delete;

    // Shows `widget` alone, adopting it; the widget shown before stays, hidden. Null shows nothing.
    void show(QWidget *widget);
    QWidget *current() const;

    // Takes `widget` off the stack and deletes it once the current event is handled (it may be
    // what called the guard); clears the pointer. Does nothing for null.
    void discard(QPointer<QWidget> &widget);

private:
    QWidget *m_owner;
    QStackedLayout *m_layout;
};

// The guards' full-screen progress page: a busy indicator in the middle of an empty page.
QWidget *buildGuardProgressPage(const QString &objectName);

// The frame of a guard's full page (the access-denied and error pages): `page` takes the theme's
// background, a title bar named `barName` whose row keeps `barMargin` from the sides, and under
// it a body whose column (items `spacing` apart) starts with a stretch and a centred icon named
// `iconObjectName`. The caller fills the bar's row and the column, and ends the column with a
// stretch.
struct GuardPage
{
    QHBoxLayout *barRow = nullptr;
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;
};
struct GuardIcon
{
    QString name;
    int size = 0;
    QRgb color = 0;
    QString objectName;
};
GuardPage buildGuardPage(QWidget *page, const QString &barName, int barMargin, int spacing, const GuardIcon &icon);

// A guard's redirect replaces the page the guard stands on, never a page the user opened over it
// while the guard was still deciding: with the guard's page on top `redirect` runs at once, else
// once that page is on top again. Nothing runs after the guard has gone or when no navigator
// shows it.
void redirectWhenOwnPageOnTop(QWidget *guard, std::function<void(core::Navigator &)> redirect);
