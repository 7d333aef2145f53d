#pragma once
// Workbooks the server hands out (the catalogue export, the import template) saved in the user's
// Downloads folder: the file name read from the answer's "content-disposition" header, reduced to
// one safe component, and the write that never lands outside that folder.
#include <QByteArray>
#include <QString>
#include <functional>

namespace downloadfiles {

// The catalogue export's rule: the first `filename="?([^"]+)"?`; `fallback` without a match.
QString exportFileName(const QByteArray &contentDisposition, const QString &fallback);
// The import template's rule: after the first "filename=", one optional double quote, then the
// text up to the next double quote or the end; `fallback` when that is empty.
QString templateFileName(const QByteArray &contentDisposition, const QString &fallback);

// Writes the bytes whole as <Downloads>/<safe name> (replacing a file of that name only once all
// bytes are written) and answers the path. A name with nothing usable left becomes `fallback`.
// Without a Downloads folder the user's documents folder is used when `documentsFallback` is set.
// Throws AppError: without a folder "ไม่สามารถหาโฟลเดอร์สำหรับบันทึกไฟล์ได้", else the write's failure.
QString saveToDownloads(
    const QByteArray &bytes, const QString &fileName, const QString &fallback, bool documentsFallback = false);
// The folder saveToDownloads writes to: the user's downloads folder, else (with
// `documentsFallback`) the documents folder; empty when there is none.
QString downloadsFolder(bool documentsFallback);
// Tests: where downloadsFolder looks instead of the platform's downloads folder (an empty answer
// means none); an empty function returns to the platform.
void setDownloadsFolderProvider(std::function<QString()> provider);

// One file-name component of `name`: the part after the last "/" or "\", without control
// characters or characters Windows refuses (each becomes "_"), trimmed, without trailing dots and
// blanks, a Windows device name ("CON", "lpt1.txt") prefixed with "_"; empty for "", "." and ".."
// (or any name of dots only). Marks that reorder text (right-to-left override and the like) are
// removed, and a name over kMaxFileNameBytes in UTF-8 is shortened between two characters,
// keeping its extension.
QString safeFileName(const QString &name);
inline constexpr qsizetype kMaxFileNameBytes = 255;

} // namespace downloadfiles
