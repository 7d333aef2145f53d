/*
 * Writes a PDF's bytes to a path taken from a preset answer or from a file dialog. Both routes end
 * in writeTo(), where an empty path stands for a cancel and reports neither a path nor an error. A
 * preset serves one save() only.
 */
#include "widgets/dialogs/pdf_save_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The outer optional tells whether an answer is waiting; the inner one is that answer, with
// nothing meaning a cancel.
std::optional<std::optional<QString>> &pdfSaveNextAnswer()
{
    static std::optional<std::optional<QString>> answer;
    return answer;
}

void writeTo(
    const QString &path, const QByteArray &pdf, const std::function<void(std::optional<QString>, QString)> &done)
{
    if (path.isEmpty()) {
        done(std::nullopt, QString());
        return;
    }
    // QSaveFile replaces the target only on commit(), so a failed or short write leaves an
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        done(std::nullopt, file.errorString());
        return;
    }
    done(path, QString());
}

} // namespace

void PdfSaveDialog::setNextAnswer(std::optional<QString> path)
{
    pdfSaveNextAnswer() = std::move(path);
}

void PdfSaveDialog::save(QWidget *parent, const QByteArray &pdf, const QString &fileName,
    std::function<void(std::optional<QString> path, QString error)> done)
{
    if (pdfSaveNextAnswer()) {
        const std::optional<QString> answer = *std::exchange(pdfSaveNextAnswer(), std::nullopt);
        writeTo(answer.value_or(QString()), pdf, done);
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto *dialog = new QFileDialog(
        parent, QStringLiteral("บันทึกไฟล์ PDF"), QDir(folder).filePath(fileName), QStringLiteral("PDF (*.pdf)"));
    dialog->setObjectName(QStringLiteral("pdfSaveDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    // The bytes and the callback are captured by value because save() has returned long before the
    // dialog finishes.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, pdf, done](int result) {
        const QStringList chosen = dialog->selectedFiles();
        writeTo(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.constFirst() : QString(), pdf, done);
    });
    dialog->open();
}
