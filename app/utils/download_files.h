#pragma once
// Workbooks the server hands out (the catalogue export, the import template) saved in the user's
// Downloads folder: the file name read from the answer's "content-disposition" header, reduced to
// one safe component, and the write that never lands outside that folder.
#include <QByteArray>
#include <QString>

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
// The folder saveToDownloads writes to; empty when there is none.
QString downloadsFolder(bool documentsFallback);

} // namespace downloadfiles
