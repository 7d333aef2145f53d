#include "widgets/wrappers/guard_stack.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

GuardStack::GuardStack(QWidget *owner)
    : m_owner(owner)
    , m_layout(new QStackedLayout(owner))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void GuardStack::show(QWidget *widget)
{
    if (!widget)
        return;
    if (m_layout->indexOf(widget) < 0) {
        widget->setParent(m_owner);
        m_layout->addWidget(widget);
    }
    m_layout->setCurrentWidget(widget);
}

QWidget *GuardStack::current() const
{
    return m_layout->currentWidget();
}

void GuardStack::discard(QPointer<QWidget> &widget)
{
    if (!widget)
        return;
    QWidget *doomed = widget.data();
    widget.clear();
    m_layout->removeWidget(doomed);
    doomed->hide();
    doomed->deleteLater();
}

QWidget *buildGuardProgressPage(const QString &objectName)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *indicator = new QProgressBar(page);
    indicator->setObjectName(QStringLiteral("guardProgressIndicator"));
    indicator->setRange(0, 0); // busy: no amount to show
    indicator->setTextVisible(false);
    indicator->setFixedSize(160, 6);
    row->addWidget(indicator);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}
