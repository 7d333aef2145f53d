#include "widgets/floating_button_anchor.h"

#include "theme/app_theme.h"

#include <QEvent>
#include <QTabWidget>
#include <QWidget>

namespace {

constexpr const char *kBandProperty = "_floatingButtonBand";

// Keeps a band of `band` pixels free at the bottom of `over` (replacing the band kept before):
// what `over` holds is laid out above it, so the button floating in the band covers none of it.
void keepBandFree(QWidget *over, int band)
{
    // A tab widget lays its pages out without its margins: each page keeps the band itself.
    if (auto *tabs = qobject_cast<QTabWidget *>(over)) {
        for (int i = 0; i < tabs->count(); ++i)
            keepBandFree(tabs->widget(i), band);
        return;
    }
    const int kept = over->property(kBandProperty).toInt();
    if (kept == band)
        return;
    // Noted first: the new margins lay `over` out again, and that may place the button anew.
    over->setProperty(kBandProperty, band);
    QMargins margins = over->contentsMargins();
    margins.setBottom(margins.bottom() - kept + band);
    over->setContentsMargins(margins);
}

} // namespace

FloatingButtonAnchor *FloatingButtonAnchor::attach(QWidget *button, QWidget *over)
{
    return new FloatingButtonAnchor(button, over);
}

FloatingButtonAnchor::FloatingButtonAnchor(QWidget *button, QWidget *over)
    : QObject(button)
    , m_button(button)
    , m_over(over)
{
    over->installEventFilter(this);
    button->installEventFilter(this);
    place();
}

void FloatingButtonAnchor::place()
{
    if (!m_button || !m_over || !m_button->parentWidget())
        return;
    const QPoint corner = m_over->mapTo(m_button->parentWidget(), QPoint(m_over->width(), m_over->height()));
    m_button->move(
        corner.x() - m_button->width() - AppTheme::kGapLarge, corner.y() - m_button->height() - AppTheme::kGapLarge);
    m_button->raise();
    const bool shown = m_button->isVisibleTo(m_button->parentWidget());
    keepBandFree(m_over, shown ? m_button->height() + 2 * AppTheme::kGapLarge : 0);
}

bool FloatingButtonAnchor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_over || watched == m_button)
            place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
