/*
 * Keeps one lasting content widget as the loaded face and swaps only the report page inside it, so
 * a rebuild leaves the other faces alone. A page calls show() on each change of state and, when
 * that returns true, buildPage() to fill a new page and put it in through setPage().
 */
#include "widgets/charts/report_body.h"

#include "widgets/charts/report_kit.h"
#include "widgets/page_scaffold.h"

#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

ReportBody::ReportBody(PageScaffold *scaffold, const QString &name)
{
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    m_page = new QWidget;
    column->addWidget(m_page);
    m_faces = listpage::makeStateFaces(scaffold->body(), m_content,
        { name, QString(), QStringLiteral("ลองใหม่"), QString(), QStringLiteral("ไม่มีข้อมูล") });
    scaffold->bodyLayout()->addWidget(m_faces.stack, 1);
}

bool ReportBody::show(bool loading, const std::optional<QString> &error, bool empty) const
{
    m_faces.show(loading, error, empty);
    return !loading && !error && !empty;
}

void ReportBody::setPage(QScrollArea *area)
{
    area->setObjectName(QStringLiteral("reportPage"));
    reportkit::replaceLayoutPage(m_content->layout(), m_page, area);
}

namespace reportkit {

void buildPage(ReportBody &body, const std::function<void(QVBoxLayout *)> &fill)
{
    QVBoxLayout *column = nullptr;
    QScrollArea *area = scrollingColumn(&column);
    // Filled before the swap, so the last page stays in place until the new one is complete.
    fill(column);
    column->addStretch();
    body.setPage(area);
}

} // namespace reportkit
