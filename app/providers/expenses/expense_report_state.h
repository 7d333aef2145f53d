#pragma once
// What the expense report screen decides: its period (the last 30 days when it opens), the chart's
// grouping (by category, day or month, in the order each label first comes), chart or category
// summary, the totals worked out from the listed expenses, and the workbook saved in the documents
// folder. The report itself is the application-wide ExpenseProvider's. Owned by its screen.
#include "core/change_notifier.h"
#include "models/expenses/expense_report.h"
#include "providers/expenses/expense_provider.h"
#include "providers/shared/outcome.h"
#include "utils/workbook_writer.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <utility>

class ExpenseReportState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseReportState)

public:
    enum class Face { loading, failed, none, shown };
    using Bars = QList<std::pair<QString, double>>;
    enum class ExportEnding { noReport, saved, failed };
    struct ExportOutcome : EndedOutcome<ExportEnding, ExportEnding::saved, ExportEnding::noReport>
    {
        ExportOutcome(ExportEnding ending, QString message, QString path = {})
            : EndedOutcome(ending, std::move(message))
            , path(std::move(path))
        {
        }

        QString path; // the file written, when saved
    };

    explicit ExpenseReportState(ExpenseProvider &expenses, QObject *parent = nullptr);

    Face face() const;
    const std::optional<ExpenseReport> &report() const;
    // The holder's failure text, empty without one.
    QString errorText() const;
    QDateTime startDate() const { return m_start; }
    QDateTime endDate() const { return m_end; }
    // "dd/MM/yyyy - dd/MM/yyyy" of the screen's period.
    QString periodText() const;
    // "category", "date" or "month", and the captions of the picker in its order.
    const QString &grouping() const { return m_grouping; }
    static QStringList groupings();
    static QString groupingLabel(const QString &grouping);
    bool showChart() const { return m_showChart; }
    // The sum of the report's listed expenses and their number (not the server's own totals).
    double totalAmount() const;
    qsizetype count() const;

    void setGrouping(const QString &grouping); // regroups, never reloads
    void toggleView();
    QCoro::Task<void> load();
    QCoro::Task<void> setPeriod(QDate first, QDate last);

    // The bars of the report under a grouping: one per label in first-seen order; none for an
    // unknown grouping.
    static Bars groupedData(const ExpenseReport &report, const QString &grouping);
    Bars groupedData() const;
    // "มี.ค. 2025": the Thai abbreviated month and the four-digit year of the common era.
    static QString monthLabel(QDate day);

    // The workbook's sheets: the empty "Sheet1", then "รายงานรายจ่าย".
    static QList<workbook::Sheet> workbookSheets(const ExpenseReport &report);
    // "<folder>/รายงานรายจ่าย_yyyyMMdd_HHmmss.xlsx", replacing a file of that name whole.
    ExportOutcome exportWorkbook(const QString &folder) const;
    // The documents folder of the operating system; empty when there is none.
    static QString documentsFolder();

private:
    QPointer<ExpenseProvider> m_expenses;
    QDateTime m_start;
    QDateTime m_end;
    QString m_grouping = QStringLiteral("category");
    bool m_showChart = true;
};
