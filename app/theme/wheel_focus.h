#pragma once
// The mouse wheel over a form scrolls the page: a combo box or a spin box under the pointer
// takes the wheel only once it has the focus (a click or a tab into it), so scrolling past one
// never silently changes a product's category or an amount. Installed by AppTheme::apply; owned
// by the application.
#include <QObject>

class QApplication;

class WheelFocus final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WheelFocus)

public:
    static void install(QApplication &app);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelFocus(QObject *parent);
};
