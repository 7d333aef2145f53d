#pragma once
// Base of the route guards: a page wrapper that holds the real page and shows either it or a
// stand-in screen (login, progress, access denied) in its place. Owned by the navigator's page.
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace core {

class GuardWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuardWidget)

public:
    // `page` (may be null: a guard that only redirects) is adopted and kept hidden until shown.
    explicit GuardWidget(QWidget *page = nullptr, QWidget *parent = nullptr);
    ~GuardWidget() override;

    QWidget *page() const { return m_page; }
    QWidget *currentChild() const { return m_current; }

    // Shows `child` alone, adopting it. The widget shown before is hidden; unless it is the
    // wrapped page it is released (deleteLater), since a guard builds its stand-in screens
    // afresh. Showing the widget already shown does nothing. Null shows nothing.
    void showChild(QWidget *child);
    // Shows the wrapped page (nothing when there is none).
    void showPage() { showChild(m_page); }

private:
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_current;
};

} // namespace core
