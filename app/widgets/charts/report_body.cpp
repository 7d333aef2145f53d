#include "widgets/charts/report_body.h"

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
    delete m_content->layout()->replaceWidget(m_page, area);
    area->show();
    // Gone from lookups at once, deleted once its own signals have run.
    m_page->setObjectName(QString());
    m_page->hide();
    m_page->deleteLater();
    m_page = area;
}
