/*
 * Holds at most one visible child in a layout without margins, keeping the wrapped page hidden for
 * reuse and deleting any other child once it is replaced.
 */
#include "core/ui/guard_widget.h"

#include <QVBoxLayout>

namespace core {

GuardWidget::GuardWidget(QWidget *page, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_page(page)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (m_page) {
        m_page->setParent(this);
        m_page->hide();
    }
}

GuardWidget::~GuardWidget() = default;

void GuardWidget::showChild(QWidget *child)
{
    if (child == m_current)
        return;
    QWidget *previous = m_current;
    // A child destroyed elsewhere has already cleared this pointer, leaving nothing to take out.
    if (previous) {
        m_layout->removeWidget(previous);
        previous->hide();
        if (previous != m_page)
            previous->deleteLater();
    }
    m_current = child;
    if (child) {
        if (child->parentWidget() != this)
            child->setParent(this);
        m_layout->addWidget(child);
        child->show();
    }
}

} // namespace core
