#pragma once
// A pop-up menu stays inside the window it opens from: a menu of a button at the window's right
// or bottom edge (a page's "more" button) would otherwise run past the window onto whatever lies
// beside it. Installed by AppTheme::apply; owned by the application.
#include <QObject>

class QApplication;

class MenuInWindow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuInWindow)

public:
    static void install(QApplication &app);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit MenuInWindow(QObject *parent);
};
