// Entry point of the application library: prepares what both windows need and puts the
// application into the window the host created.
#include "app_entry.h"

#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

extern "C" Q_DECL_EXPORT int ordelo_app_main(int argc, char **argv, QWidget *mainWindow)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    auto *window = qobject_cast<QMainWindow *>(mainWindow);
    if (!window)
        return 1;
    auto *placeholder = new QLabel(QStringLiteral("Ordelo"), window);
    placeholder->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(placeholder);
    return 0;
}
