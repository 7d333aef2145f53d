#include "providers/settings/workbook_import_state.h"

#include "providers/settings/workbook_import_provider.h"
#include "utils/workbook_rows.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A workbook's rows as counted on a worker thread: the count, or why the file cannot be read.
WorkbookImportState::Count countImportRows(const QString &path)
{
    try {
        return { true, workbook::countDataRows(path), {} };
    } catch (...) {
        return { true, std::nullopt, std::current_exception() };
    }
}

} // namespace

WorkbookImportState::WorkbookImportState(WorkbookImportProvider &import, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_import(import)
{
}

void WorkbookImportState::choose(const QString &path)
{
    m_filePath = path;
    m_fileName = QFileInfo(path).fileName();
    m_rows.reset();
}

QCoro::Task<WorkbookImportState::Count> WorkbookImportState::count(QString path)
{
    // A large workbook takes a while to read: it is read on a worker thread, and its count is
    // taken only while this state lives and the file is still the latest one chosen.
    const QPointer<WorkbookImportState> alive(this);
    const quint64 pick = m_pick.begin();
    m_checking = true;
    QFuture<Count> counting = QtConcurrent::run(countImportRows, path);
    const Count counted = co_await counting;
    if (!alive || !m_pick.isLatest(pick))
        co_return Count {};
    if (counted.rows)
        m_rows = *counted.rows;
    m_checking = false;
    co_return counted;
}

void WorkbookImportState::clear()
{
    m_pick.drop();
    m_checking = false;
    m_filePath.reset();
    m_fileName.reset();
    m_rows.reset();
}

QCoro::Task<bool> WorkbookImportState::upload()
{
    if (!m_filePath)
        co_return false;
    const bool accepted = co_await m_import.uploadExcel(*m_filePath);
    co_return accepted;
}
