#pragma once
// The application-wide holder of a workbook import: whether an upload or a template download
// runs, the upload's progress, the last failure text and the server's last tally. It outlives the
// import screen, so the last result is still shown when the screen opens again. The product and
// the customer imports are two of these, each with its own service and texts.
#include "core/change_notifier.h"
#include "core/test_access.h"
#include "models/shared/import_result.h"
#include "services/settings/workbook_import_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class WorkbookImportProvider : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkbookImportProvider)

public:
    struct Texts
    {
        QString className; // of the console lines
        QString templateFallback; // the template's name without a usable header
        QString uploadFailureLine; // "Upload Excel error: "
        QString downloadFailureLine;
        bool strictTally = false; // a count that is no whole number fails the upload
    };

    ~WorkbookImportProvider() override;

    bool isUploading() const { return m_isUploading; }
    bool isDownloading() const { return m_isDownloading; }
    double uploadProgress() const { return m_uploadProgress; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<ImportResult> &lastResult() const { return m_lastResult; }

    // True when the server took the workbook (its tally is then lastResult()); never fails.
    QCoro::Task<bool> uploadExcel(QString filePath);
    // Fetches the template and hands its bytes and file name to `save` (not awaited); a failure
    // becomes the failure text. Never fails.
    QCoro::Task<void> downloadTemplate(std::function<void(QByteArray, QString)> save);
    void reset();

protected:
    WorkbookImportProvider(std::unique_ptr<WorkbookImportService> service, Texts texts, QObject *parent);

private:
    friend struct testseam::Access<WorkbookImportProvider>;

    // The text shown for a failed upload: the client's own connection failures in Thai, else the
    // text after the word "error" and its quotes, blanks and colons, else the whole text.
    static QString _extractErrorMessage(const QString &failure);

    std::unique_ptr<WorkbookImportService> m_service;
    Texts m_texts;
    bool m_isUploading = false;
    bool m_isDownloading = false;
    double m_uploadProgress = 0.0;
    std::optional<QString> m_errorMessage;
    std::optional<ImportResult> m_lastResult;
};
