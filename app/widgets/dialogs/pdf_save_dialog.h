#pragma once
// Hands a finished PDF document to the user: a save dialog opened on the Documents folder with
// the document's suggested file name, and the bytes written to the file chosen. Tests answer the
// dialog with setNextAnswer (the path, or an empty text for a cancel) instead of showing it.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

class PdfSaveDialog final
{
public:
    PdfSaveDialog() = delete;

    // Asks where to save `pdf` (suggested as `fileName`, one safe file-name component) and writes
    // it there; `done` gets the path written, or nothing when the user cancelled or the file
    // could not be written (then `error` says why).
    static void save(QWidget *parent, const QByteArray &pdf, const QString &fileName,
        std::function<void(std::optional<QString> path, QString error)> done);

    static void setNextAnswer(std::optional<QString> path);
};
