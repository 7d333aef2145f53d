/*
 * Runs workbook uploads and template downloads as coroutines over the service, and publishes
 * progress, results and failures as state that listeners read after a notification. Each operation
 * clears the previous error and raises its busy flag, then lowers it at the end while the provider
 * still lives. Exceptions become error text instead of reaching the caller. A QPointer taken
 * before each await keeps a resumed coroutine from touching a destroyed provider.
 */
#include "providers/settings/workbook_import_provider.h"

#include "core/console_log.h"
#include "services/api/api_exceptions.h"
#include "utils/download_files.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

WorkbookImportProvider::WorkbookImportProvider(
    std::unique_ptr<WorkbookImportService> service, Texts texts, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_service(std::move(service))
    , m_texts(std::move(texts))
{
}

WorkbookImportProvider::~WorkbookImportProvider() = default;

QCoro::Task<bool> WorkbookImportProvider::uploadExcel(QString filePath)
{
    const QPointer<WorkbookImportProvider> alive(this);
    m_isUploading = true;
    m_uploadProgress = 0.0;
    m_errorMessage.reset();
    // The previous tally is dropped up front, so a failed upload never leaves an older result
    // beside its error.
    m_lastResult.reset();
    notifyListeners();
    bool accepted = false;
    // A named callback, not a lambda written inside the co_await: GCC 12 destroys such a
    // temporary twice, and the guard it holds then frees this object's pointer bookkeeping early.
    const std::function<void(double)> onProgress = [alive](double progress) {
        if (!alive)
            return;
        // Out-of-range reports are pinned: 1.2 is published as 1.0 and -0.1 as 0.0.
        alive->m_uploadProgress = std::clamp(progress, 0.0, 1.0);
        alive->notifyListeners();
    };
    try {
        const QJsonObject data = co_await m_service->uploadExcel(filePath, onProgress);
        if (!alive)
            co_return false;
        // Parsing stays inside the try, so a tally that throws ends as a failed upload, with
        // progress back at 0 and `accepted` still false.
        m_lastResult = m_texts.strictTally ? ImportResult::fromJsonStrict(data) : ImportResult::fromJson(data);
        m_uploadProgress = 1.0;
        accepted = true;
    } catch (...) {
        if (!alive)
            co_return false;
        const QString text = describeCurrentFailure(QStringLiteral("Unknown error"));
        m_errorMessage = _extractErrorMessage(text);
        core::Logger { m_texts.className }.failure(m_texts.uploadFailureLine + text);
        m_uploadProgress = 0.0;
    }
    notifyListeners();
    m_isUploading = false;
    notifyListeners();
    co_return accepted;
}

QCoro::Task<void> WorkbookImportProvider::downloadTemplate(std::function<void(QByteArray, QString)> save)
{
    const QPointer<WorkbookImportProvider> alive(this);
    m_isDownloading = true;
    m_errorMessage.reset();
    notifyListeners();
    try {
        const ApiResponse answer = co_await m_service->downloadTemplate();
        if (!alive)
            co_return;
        const QString name
            = downloadfiles::templateFileName(answer.header("content-disposition"), m_texts.templateFallback);
        // The save runs on its own; the holder does not wait for it.
        if (save)
            QTimer::singleShot(0, this, [save, bytes = answer.rawBody, name] { save(bytes, name); });
    } catch (...) {
        if (!alive)
            co_return;
        const QString text = describeCurrentFailure(QStringLiteral("Unknown error"));
        // Unlike an upload failure, this one keeps its whole text behind a fixed prefix and does
        // not go through _extractErrorMessage().
        m_errorMessage = QStringLiteral("เกิดข้อผิดพลาดในการดาวน์โหลด: ") + text;
        core::Logger { m_texts.className }.failure(m_texts.downloadFailureLine + text);
    }
    m_isDownloading = false;
    notifyListeners();
}

void WorkbookImportProvider::reset()
{
    m_isUploading = false;
    m_isDownloading = false;
    m_uploadProgress = 0.0;
    m_errorMessage.reset();
    m_lastResult.reset();
    notifyListeners();
}

QString WorkbookImportProvider::_extractErrorMessage(const QString &failure)
{
    static const QList<std::pair<QString, QString>> network {
        { QStringLiteral("Connection timeout"), QStringLiteral("หมดเวลาการเชื่อมต่อ กรุณาลองใหม่อีกครั้ง") },
        { QStringLiteral("Connection refused"), QStringLiteral("ไม่สามารถเชื่อมต่อกับเซิร์ฟเวอร์ได้") },
        { QStringLiteral("Failed host lookup"), QStringLiteral("ไม่สามารถเชื่อมต่อกับเซิร์ฟเวอร์ได้") },
        { QStringLiteral("Network is unreachable"), QStringLiteral("ไม่สามารถเชื่อมต่ออินเทอร์เน็ตได้") },
    };
    // These markers are tried before the pattern below and match case exactly, so "error:
    // Connection refused" yields the Thai sentence rather than the words after "error".
    for (const auto &[marker, answer] : network)
        if (failure.contains(marker))
            return answer;
    // In {"error":"Bad file"} the bracketed class consumes the quotes and colon after the word,
    // and the capture stops at the next quote, giving Bad file.
    static const QRegularExpression afterError(
        QStringLiteral("error[\"\\s:]+([^\"]*)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = afterError.match(failure);
    // A text that ends right after "error:" matches with an empty capture, so the whole text is
    // returned instead of a blank message.
    if (match.hasMatch() && !match.captured(1).isEmpty())
        return match.captured(1);
    return failure;
}
