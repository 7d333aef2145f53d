#pragma once
// Loads bundled font files into the application's font database, each file once per process.
#include <QString>
#include <QStringList>

namespace FontFiles {

// Loads every file of `relativePaths` under `root` that is not loaded yet; a missing file is
// skipped, so the system's fonts stand in for it. Needs the GUI application.
void loadOnce(const QString &root, const QStringList &relativePaths);

} // namespace FontFiles
