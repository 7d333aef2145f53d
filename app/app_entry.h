#pragma once
// The one symbol the host looks up in libapp.so. The host owns the QApplication and the main
// window; the application fills the window and returns 0, or non-zero when it could not start.
class QWidget;

extern "C" {
using OrdeloAppMainFn = int (*)(int argc, char **argv, QWidget *mainWindow);
#define ORDELO_APP_MAIN_SYMBOL "ordelo_app_main"
}
