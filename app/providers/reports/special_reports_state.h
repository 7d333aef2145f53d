#pragma once
// The special-reports screen's state: the date range (the last 30 days at first, four presets),
// and the two downloads of the server's workbooks, each saved under the user's Downloads folder
// (the documents folder when the profile is not known) and handed to the opener. A body that is
// no workbook is refused. Owned by its screen; a download that outlives it still saves and opens.
#include "core/change_notifier.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class SpecialReportService;

class SpecialReportsState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpecialReportsState)

public:
    enum class Report { salesTransactions, discounts };
    // Opens a saved file with the program the desktop associates with it; throws on a failure.
    using Opener = std::function<void(const QString &path)>;

    explicit SpecialReportsState(QObject *parent = nullptr);
    ~SpecialReportsState() override;

    const QDateTime &startDate() const { return m_start; }
    const QDateTime &endDate() const { return m_end; }
    bool isDownloading(Report report) const;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    void setStartDate(QDate day);
    void setEndDate(QDate day);
    void setToday();
    void setLast7Days();
    void setLast30Days();
    void setThisMonth();

    // Downloads, saves and opens one report. Never throws.
    QCoro::Task<FileOutcome> download(Report report);

    // The folder the files go to: <USERPROFILE>/Downloads, else the documents folder.
    static QString saveFolder();
    QString fileName(Report report) const;

private:
    void setRange(const QDateTime &start, const QDateTime &end);

    std::shared_ptr<SpecialReportService> m_service;
    QDateTime m_start;
    QDateTime m_end;
    bool m_sales = false;
    bool m_discounts = false;
    Opener m_opener;
};
