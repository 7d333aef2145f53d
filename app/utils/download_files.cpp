/*
 * Takes a file name from a response header, reduces it to one usable path component and writes the
 * bytes into the downloads folder. The two header readers return the name as sent; saveToDownloads
 * passes it through safeFileName, then checks that the finished path lies directly in the chosen
 * folder before it writes. The folder comes from a provider function when one is set, otherwise
 * from the platform.
 */
#include "utils/download_files.h"

#include "core/app_error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

std::function<QString()> &downloadsFolderProvider()
{
    // Returned by reference, so setDownloadsFolderProvider and downloadsFolder work on the same
    // object. While it is empty the platform's folder is used.
    static std::function<QString()> provider;
    return provider;
}

bool isReservedWindowsFileName(const QString &name)
{
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"), QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first dot counts, because Windows reserves a device name with an
    // extension as well: "con.tar.gz" is caught through "con".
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
    // The length is tested first, since the header may end right after "filename=".
    if (start < header.size() && header.at(start) == u'"')
        ++start;
    // For `filename=""` the closing quote is found at `start` itself, the name comes out empty and
    // the fallback is answered.
    qsizetype end = header.indexOf(u'"', start);
    if (end < 0)
        end = header.size();
    const QString name = header.mid(start, end - start);
    return name.isEmpty() ? fallback : name;
}

QString downloadsFolder(bool documentsFallback)
{
    // A provider's answer replaces the platform's folder even when it is empty; the documents
    // folder can then still step in below.
    const QString downloads = downloadsFolderProvider()
        ? downloadsFolderProvider()()
        : QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() || !documentsFallback)
        return downloads;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

namespace {

// The marks that reorder the text around them: a name such as "invoice\u202Efdp.exe" would show
// as "invoiceexe.pdf".
bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// The name cut to at most `bytes` UTF-8 bytes between two characters as a reader sees them (a
// Thai vowel stays with its consonant), keeping a short extension.
QString shortenedFileName(const QString &name, qsizetype bytes)
{
    if (name.toUtf8().size() <= bytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension includes its dot and counts only up to 16 characters. A dot in first place
    // starts no extension, so ".name" is all stem.
    const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    const QString stem = name.left(name.size() - extension.size());
    // The limit is in bytes, not characters: with 255 and ".xlsx" 250 remain, which hold 83 Thai
    // letters of three bytes each.
    const qsizetype room = bytes - extension.toUtf8().size();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, stem);
    qsizetype kept = 0;
    // toNextBoundary() answers -1 past the end, which stops the loop. `kept` is the last boundary
    // that still fitted.
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (stem.left(at).toUtf8().size() > room)
            break;
        kept = at;
    }
    return stem.left(kept) + extension;
}

} // namespace

QString safeFileName(const QString &name)
{
    QString component = name;
    // Both separators are cut on each platform, so "..\..\a.xlsx" becomes "a.xlsx" on Linux too.
    const qsizetype cut = std::max(component.lastIndexOf(QLatin1Char('/')), component.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        component = component.mid(cut + 1);
    QString cleaned;
    cleaned.reserve(component.size());
    for (const QChar c : std::as_const(component)) {
        if (isBidiControl(c))
            continue;
        if (c.category() == QChar::Other_Control || QStringLiteral("<>:\"|?*").contains(c))
            cleaned.append(QLatin1Char('_'));
        else
            cleaned.append(c);
    }
    // Longer names cannot be created (255 bytes on Linux, 255 characters on Windows).
    cleaned = shortenedFileName(cleaned.trimmed(), kMaxFileNameBytes);
    // Windows drops trailing dots and blanks; a name of dots only would name a folder.
    cleaned = cleaned.trimmed();
    // Dots and blanks may alternate, so they are removed one at a time until neither is last:
    // "report. ." becomes "report".
    while (cleaned.endsWith(QLatin1Char('.')) || cleaned.endsWith(QLatin1Char(' ')))
        cleaned.chop(1);
    if (cleaned.isEmpty())
        return {};
    // Tested after the trailing dots are gone, as their removal can leave a bare device name:
    // "con." becomes "con" and then "_con".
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
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // ends here.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw AppError(QStringLiteral("ไม่สามารถหาโฟลเดอร์สำหรับบันทึกไฟล์ได้"));
    QString name = safeFileName(fileName);
    if (name.isEmpty())
        name = safeFileName(fallback);
    const QDir dir(folder);
    const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
    // The file's parent must be exactly the folder. Both sides are cleaned first, so a doubled
    // slash or a "." in the folder's path does not make them differ.
    if (name.isEmpty() || QFileInfo(path).absolutePath() != QDir::cleanPath(dir.absolutePath()))
        throw AppError(QStringLiteral("ชื่อไฟล์ไม่ถูกต้อง"));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit() puts it in place. A short write stops
    // before commit(), which leaves an existing file of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("ไม่สามารถเขียนไฟล์ ") + path + QStringLiteral(": ") + file.errorString());
    return path;
}

} // namespace downloadfiles
