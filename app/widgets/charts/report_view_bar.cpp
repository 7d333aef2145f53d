/*
 * Builds the title bar shared by report pages and delays a page's first load until the page is
 * shown. makeViewBar creates the buttons without connecting them, and ViewBar::show must then be
 * called at each change of view to keep them in step.
 */
#include "widgets/charts/report_view_bar.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QEvent>
#include <QToolButton>

namespace reportkit {

namespace {

// Watches its page for the first show, runs the start and goes.
class FirstShowWatch final : public QObject
{
public:
    FirstShowWatch(QWidget *page, std::function<void()> start)
        : QObject(page)
        , m_start(std::move(start))
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The callable is moved into a local and the filter removed before the call, so a second
        // show during `start` can't run it again, and `start` may even delete the page that owns
        // this watcher.
        if (watched == parent() && event->type() == QEvent::Show && m_start) {
            watched->removeEventFilter(this);
            const std::function<void()> start = std::move(m_start);
            m_start = nullptr;
            deleteLater();
            start();
        }
        return false;
    }

private:
    std::function<void()> m_start;
};

} // namespace

void ViewBar::show(bool chart, const QString &chartIcon) const
{
    download->setVisible(!chart);
    toggle->setToolTip(chart ? QStringLiteral("แสดงตาราง") : QStringLiteral("แสดงกราฟ"));
    toggle->setIcon(CustomIcons::materialIcon(
        chart ? QStringLiteral("table_chart") : chartIcon, AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
}

ViewBar makeViewBar(QWidget *page, const QString &title)
{
    ViewBar bar;
    bar.scaffold = PageScaffold::fill(page, title);
    listpage::addMenus(bar.scaffold, page);
    bar.download = bar.scaffold->addAction(QStringLiteral("download"), QStringLiteral("ดาวน์โหลด Excel"));
    bar.download->setObjectName(QStringLiteral("reportDownloadButton"));
    // Begins in the look used under a chart; the download button stays visible until show(true)
    // hides it.
    bar.toggle = bar.scaffold->addAction(QStringLiteral("table_chart"), QStringLiteral("แสดงตาราง"));
    bar.toggle->setObjectName(QStringLiteral("reportViewButton"));
    return bar;
}

void onFirstShow(QWidget *page, std::function<void()> start)
{
    // The page owns the watcher, which therefore goes with it if never shown.
    new FirstShowWatch(page, std::move(start));
}

} // namespace reportkit
