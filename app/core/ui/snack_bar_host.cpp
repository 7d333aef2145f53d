#include "core/ui/snack_bar_host.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace core {

namespace {

constexpr int kMargin = 16; // gap to the window's edges
constexpr int kMaxWidth = 640; // a bar wider than this is hard to read on a wide screen

} // namespace

SnackBarHost::SnackBarHost(QWidget *window)
    : QWidget(window)
    , m_window(window)
    , m_label(new QLabel(this))
    , m_actionButton(new QPushButton(this))
{
    setObjectName(u"snackBarHost"_s);
    setAttribute(Qt::WA_StyledBackground);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_actionButton->setFlat(true);
    m_actionButton->setCursor(Qt::PointingHandCursor);
    m_actionButton->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->setSpacing(12);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_actionButton, 0);

    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &SnackBarHost::dismiss);
    connect(m_actionButton, &QPushButton::clicked, this, &SnackBarHost::onActionClicked);

    if (m_window)
        m_window->installEventFilter(this);
    QWidget::hide();
}

SnackBarHost::~SnackBarHost()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

SnackBarHost *SnackBarHost::of(const QWidget *widget)
{
    for (const QWidget *w = widget ? widget->window() : nullptr; w;) {
        if (auto *host = w->findChild<SnackBarHost *>())
            return host;
        const QWidget *owner = w->parentWidget();
        w = owner ? owner->window() : nullptr;
    }
    return nullptr;
}

void SnackBarHost::show(
    const QString &text, Kind kind, int durationMs, const QString &actionLabel, std::function<void()> action)
{
    m_kind = kind;
    m_label->setText(text);
    const QString colour = background(kind).name();
    setStyleSheet(u"#snackBarHost { background-color: %1; border-radius: 4px; }"
                  "#snackBarHost QLabel { color: white; }"
                  "#snackBarHost QPushButton { color: white; font-weight: bold; border: none;"
                  " padding: 4px 8px; }"_s.arg(colour));
    m_action = actionLabel.isEmpty() ? std::function<void()>() : std::move(action);
    m_actionButton->setText(actionLabel);
    m_actionButton->setVisible(!actionLabel.isEmpty());

    m_showing = true;
    place();
    QWidget::show();
    raise();
    if (durationMs > 0)
        m_hideTimer.start(durationMs);
    else
        m_hideTimer.stop();
}

void SnackBarHost::dismiss()
{
    m_hideTimer.stop();
    m_showing = false;
    m_action = {};
    QWidget::hide();
}

QString SnackBarHost::currentText() const
{
    return m_showing ? m_label->text() : QString();
}

QString SnackBarHost::currentActionLabel() const
{
    return m_showing ? m_actionButton->text() : QString();
}

QColor SnackBarHost::background(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return QColor(0x4C, 0xAF, 0x50);
    case Kind::Error:
        return QColor(0xF4, 0x43, 0x36);
    case Kind::Warning:
        return QColor(0xFF, 0x98, 0x00);
    case Kind::Info:
        break;
    }
    return QColor(0x32, 0x32, 0x32);
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            if (m_showing)
                place();
            break;
        case QEvent::ChildAdded:
            // A child added later would cover the bar.
            if (m_showing && static_cast<QChildEvent *>(event)->child()->isWidgetType()
                && static_cast<QChildEvent *>(event)->child() != this) {
                QTimer::singleShot(0, this, [this] {
                    if (m_showing)
                        raise();
                });
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::place()
{
    if (!m_window)
        return;
    const int available = m_window->width() - 2 * kMargin;
    const int width = qMax(0, qMin(available, kMaxWidth));
    const int height = qMax(heightForWidth(width), sizeHint().height());
    const int x = (m_window->width() - width) / 2;
    const int y = m_window->height() - height - kMargin;
    setGeometry(x, qMax(0, y), width, height);
}

void SnackBarHost::onActionClicked()
{
    // The action may show the next message; the bar must already be gone by then.
    std::function<void()> action = std::move(m_action);
    dismiss();
    if (action)
        action();
}

} // namespace core
