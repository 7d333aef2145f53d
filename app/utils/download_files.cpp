#include "utils/download_files.h"

#include "core/app_error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

std::function<QString()> &downloadsFolderProvider()
{
    static std::function<QString()> provider;
    return provider;
}

bool isReservedWindowsFileName(const QString &name)
{
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"), QRegularExpression::CaseInsensitiveOption);
    return reserved.match(name.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

} // namespace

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
    const QString downloads = downloadsFolderProvider()
        ? downloadsFolderProvider()()
        : QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() || !documentsFallback)
        return downloads;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString safeFileName(const QString &name)
{
    QString component = name;
    const qsizetype cut = std::max(component.lastIndexOf(QLatin1Char('/')), component.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        component = component.mid(cut + 1);
    QString cleaned;
    cleaned.reserve(component.size());
    for (const QChar c : std::as_const(component)) {
        if (c.category() == QChar::Other_Control || QStringLiteral("<>:\"|?*").contains(c))
            cleaned.append(QLatin1Char('_'));
        else
            cleaned.append(c);
    }
    // Windows drops trailing dots and blanks; a name of dots only would name a folder.
    cleaned = cleaned.trimmed();
    while (cleaned.endsWith(QLatin1Char('.')) || cleaned.endsWith(QLatin1Char(' ')))
        cleaned.chop(1);
    if (cleaned.isEmpty())
        return {};
    if (isReservedWindowsFileName(cleaned))
        cleaned.prepend(QLatin1Char('_'));
    return cleaned;
}

void setDownloadsFolderProvider(std::function<QString()> provider)
{
    downloadsFolderProvider() = std::move(provider);
}

QString saveToDownloads(
    const QByteArray &bytes, const QString &fileName, const QString &fallback, bool documentsFallback)
{
    const QString folder = downloadsFolder(documentsFallback);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw AppError(QStringLiteral("ไม่สามารถหาโฟลเดอร์สำหรับบันทึกไฟล์ได้"));
    QString name = safeFileName(fileName);
    if (name.isEmpty())
        name = safeFileName(fallback);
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
