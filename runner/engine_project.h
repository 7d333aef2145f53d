#pragma once
// What the host hands the application's engine: the bundle's folders beside the program and the
// entry point's arguments.
#include <QString>

#include <string>
#include <vector>

struct EngineProject
{
    QString dataPath; // "data" in the program's folder
    QString assetsPath; // the asset bundle inside it
    QString appLibraryPath; // the application library inside it
    std::vector<std::string> entryPointArguments; // UTF-8, without the program's name

    // The bundle of the program in `programFolder`.
    static EngineProject fromProgramFolder(const QString &programFolder);
};
