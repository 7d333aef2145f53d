#pragma once
// What a workbook import page holds and asks for besides the import's holder: the workbook
// chosen, its rows counted on a worker thread (only the latest file chosen has its count taken),
// and the upload of that workbook through the holder. Owned by the import page; lives as long as
// it.
#include "core/change_notifier.h"
#include "providers/shared/latest_request.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>

class WorkbookImportProvider;

class WorkbookImportState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkbookImportState)

public:
    // What a count came to: not taken (the page or the file went meanwhile), the rows, or why the
    // file cannot be read.
    struct Count
    {
        bool taken = false;
        std::optional<int> rows;
        std::exception_ptr failure; // described on the UI thread, in the chosen language
    };

    WorkbookImportState(WorkbookImportProvider &import, QObject *parent = nullptr);

    WorkbookImportProvider &import() const { return m_import; }
    const std::optional<QString> &chosenPath() const { return m_filePath; }
    const std::optional<QString> &fileName() const { return m_fileName; }
    const std::optional<int> &countedRows() const { return m_rows; }
    bool isChecking() const { return m_checking; }

    // Takes the workbook chosen; its rows are not known yet.
    void choose(const QString &path);
    // Counts the workbook's rows on a worker thread, checking until the count is in; a taken count
    // keeps its rows.
    QCoro::Task<Count> count(QString path);
    // Forgets the workbook; a count still running belongs to it and is not taken.
    void clear();
    // Uploads the chosen workbook: whether the server took it (false without one).
    QCoro::Task<bool> upload();

private:
    WorkbookImportProvider &m_import;
    std::optional<QString> m_filePath;
    std::optional<QString> m_fileName;
    std::optional<int> m_rows;
    bool m_checking = false;
    LatestRequest m_pick; // the latest file chosen (or forgotten): only its count is taken
};
