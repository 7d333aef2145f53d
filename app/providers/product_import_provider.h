#pragma once
// The application-wide holder of the product import: whether an upload or a template download
// runs, the upload's progress, the last failure text and the server's last tally. It outlives the
// import screen, so the last result is still shown when the screen opens again.
#include "core/change_notifier.h"
#include "models/import_result.h"
#include "services/product_import_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class ProductImportProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductImportProvider)

public:
    explicit ProductImportProvider(QObject *parent = nullptr);
    ~ProductImportProvider() override;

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

    // The text shown for a failed upload: the client's own connection failures in Thai, else the
    // text after the word "error" and its quotes, blanks and colons, else the whole text.
    static QString _extractErrorMessage(const QString &failure);

private:
    ProductImportService m_service;
    bool m_isUploading = false;
    bool m_isDownloading = false;
    double m_uploadProgress = 0.0;
    std::optional<QString> m_errorMessage;
    std::optional<ImportResult> m_lastResult;
};
