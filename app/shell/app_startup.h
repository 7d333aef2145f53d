#pragma once
// What the entry point does before a window shows anything: the theme, the stores and the server
// address, media playback, then either the customer display (a "multi_window" engine) or the main
// application with its environment asset.
#include <QCoroTask>
#include <QStringList>

class QMainWindow;

class AppStartup final
{
public:
    AppStartup() = delete;

    enum class Outcome { MainApp, CustomerDisplay, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QStringList steps; // the steps that ran, in order, for the record
        QString failure; // why start-up stopped (Failed only)
    };

    // `arguments` are the program's arguments without the program name. Fills `window` with the
    // chosen application; a media-playback failure starts neither.
    static QCoro::Task<Result> run(QStringList arguments, QMainWindow *window);

    // Where the environment asset is read from.
    static QString envAssetPath();
};
