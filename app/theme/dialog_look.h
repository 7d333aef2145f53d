#pragma once
// Every dialog's frame, title and backdrop, the same for all of them, so none draws its own:
// a dialog is a window of its own, and where no window manager frames it (a shop's kiosk screen)
// it would stand borderless on the page. Each dialog gets the theme's frame (the sheet's border,
// drawn over its layout's margin), a window title taken from its heading when it set none,
// and, while a modal dialog is open, the theme's scrim over the window it belongs to. Installed by
// AppTheme::apply; owned by the application.
#include <QObject>

class QApplication;

class DialogLook final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogLook)

public:
    static void install(QApplication &app);

    // The object name of the scrim over a window while one of its modal dialogs is open.
    static constexpr const char *kBackdropName = "dialogBackdrop";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DialogLook(QObject *parent);
};
