#pragma once
// The parts a report page's filters and its workbook download share: the "ตัวกรอง" card of
// grouping and period, the period button, the shop name a workbook is headed with and the snack
// bar that tells how the export ended. Shared by the sales, terminal, payment-method, worker and
// grouped report pages.
#include "providers/reports/report_state.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QPushButton;
class QWidget;

namespace core {
class AppScope;
}

namespace reportkit {

// A secondary button (named "reportPeriodButton") with the date-range icon showing `text`.
QPushButton *makePeriodButton(const QString &text, QWidget *parent = nullptr);

// The grouping box (named "reportGroupingBox") over `groupings`, captioned by `caption` and
// showing `current`. A chosen grouping reaches `setGroupBy` only once the box has finished its
// signal, queued on `state`: the state's change rebuilds the card that holds the box.
QComboBox *makeGroupingBox(const QStringList &groupings, const std::function<QString(const QString &)> &caption,
    const QString &current, QObject *state, std::function<void(const QString &)> setGroupBy);

// The filter card: its holder and the two controls on it.
struct FilterCard
{
    QWidget *holder = nullptr;
    QComboBox *grouping = nullptr;
    QPushButton *period = nullptr;
};
// The "ตัวกรอง" card: the grouping box, as makeGroupingBox makes it, beside the period button
// showing `periodText`, whose press runs `pickPeriod`.
FilterCard makeFilterCard(const QStringList &groupings, const std::function<QString(const QString &)> &caption,
    const QString &current, const QString &periodText, QObject *state, std::function<void(const QString &)> setGroupBy,
    std::function<void()> pickPeriod);

// The shop's name a workbook is headed with ("" when none is set).
QString workbookShopName(core::AppScope &scope);
// Shows how an export ended on `page`'s snack bar: 5 s as information, 4 s as an error. A saved
// file's message carries `savedAction` as a button that closes the bar, where the page has one.
void tellExport(QWidget *page, const FileOutcome &outcome, const QString &savedAction = {});
// Starts `exportWorkbook` (a workbook written on a worker) with `control` refusing a second start
// until it ends, then tells the outcome as tellExport does, if the page is still open.
void exportAside(QWidget *page, QWidget *control, std::function<QCoro::Task<FileOutcome>()> exportWorkbook,
    const QString &savedAction = {});

} // namespace reportkit
