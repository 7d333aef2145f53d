/*
 * Builds the bundle's paths from the program's folder by joining names alone: nothing checks that
 * they exist, and entryPointArguments is left empty.
 */
#include "engine_project.h"

#include <QDir>

EngineProject EngineProject::fromProgramFolder(const QString &programFolder)
{
    const QDir data(QDir(programFolder).filePath(QStringLiteral("data")));
    EngineProject project;
    project.dataPath = data.path();
    project.assetsPath = data.filePath(QStringLiteral("assets"));
#ifdef Q_OS_WIN
    project.appLibraryPath = data.filePath(QStringLiteral("app.dll"));
#else
    project.appLibraryPath = data.filePath(QStringLiteral("libapp.so"));
#endif
    return project;
}
