#include "utils/font_files.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>

namespace FontFiles {

void loadOnce(const QString &root, const QStringList &relativePaths)
{
    if (!qGuiApp)
        return;
    // Every caller shares one record, so a file two font sets name is still added only once.
    static QSet<QString> loaded;
    for (const QString &relative : relativePaths) {
        const QString file = root + u'/' + relative;
        if (loaded.contains(file) || !QFileInfo::exists(file))
            continue;
        if (QFontDatabase::addApplicationFont(file) >= 0)
            loaded.insert(file);
    }
}

} // namespace FontFiles
