#include "utils/download_files.h"

#include "services/api/api_exceptions.h"
#include "services/settings/database_management_service.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace downloadfiles {

QString exportFileName(const QByteArray &contentDisposition, const QString &fallback)
{
    static const QRegularExpression pattern(QStringLiteral("filename=\"?([^\"]+)\"?"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(contentDisposition));
    return match.hasMatch() ? match.captured(1) : fallback;
}

QString templateFileName(const QByteArray &contentDisposition, const QString &fallback)
{
    const QString header = QString::fromUtf8(contentDisposition);
    const QString key = QStringLiteral("filename=");
    qsizetype start = header.indexOf(key);
    if (start < 0)
        return fallback;
    start += key.size();
    if (start < header.size() && header.at(start) == u'"')
        ++start;
    qsizetype end = header.indexOf(u'"', start);
    if (end < 0)
        end = header.size();
    const QString name = header.mid(start, end - start);
    return name.isEmpty() ? fallback : name;
}

QString downloadsFolder(bool documentsFallback)
{
    const QString downloads = DatabaseManagementService::downloadsFolder();
    if (!downloads.isEmpty() || !documentsFallback)
        return downloads;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString saveToDownloads(
    const QByteArray &bytes, const QString &fileName, const QString &fallback, bool documentsFallback)
{
    const QString folder = downloadsFolder(documentsFallback);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw AppError(QStringLiteral("ไม่สามารถหาโฟลเดอร์สำหรับบันทึกไฟล์ได้"));
    QString name = DatabaseManagementService::safeFileName(fileName);
    if (name.isEmpty())
        name = DatabaseManagementService::safeFileName(fallback);
    const QDir dir(folder);
    const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
    if (name.isEmpty() || QFileInfo(path).absolutePath() != QDir::cleanPath(dir.absolutePath()))
        throw AppError(QStringLiteral("ชื่อไฟล์ไม่ถูกต้อง"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("ไม่สามารถเขียนไฟล์ ") + path + QStringLiteral(": ") + file.errorString());
    return path;
}

} // namespace downloadfiles
