#pragma once
// The title bar of a report page shown as a chart or as a table: the section menus, "ดาวน์โหลด
// Excel" (named "reportDownloadButton", shown with the table only) and the switch between the two
// views ("reportViewButton"). Shared by the sales, payment-method, terminal and grouped report
// pages; the start of a report page's first load as it is first shown serves every report page.
#include <QString>

#include <functional>

class PageScaffold;
class QToolButton;
class QWidget;

namespace reportkit {

struct ViewBar
{
    PageScaffold *scaffold = nullptr;
    QToolButton *download = nullptr;
    QToolButton *toggle = nullptr;

    // Follows the view shown: the switch leads to the table under a chart, to the chart (drawn
    // as `chartIcon`) under the table.
    void show(bool chart, const QString &chartIcon) const;
};

// Fills `page` with its scaffold titled `title` and the bar's buttons; the caller connects them.
ViewBar makeViewBar(QWidget *page, const QString &title);

// Runs `start` once, as `page` is shown for the first time.
void onFirstShow(QWidget *page, std::function<void()> start);

} // namespace reportkit
