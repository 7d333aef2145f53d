#pragma once
// Keeps a floating button at the bottom right of the widget it floats over (a list), so that it
// covers the list's corner and nothing below it (a paging bar), and ends the viewports of the
// scrolling lists under it above the button, so no card's menu or chip is ever under it. Follows
// the list as it moves or changes size. Owned by the button.
#include <QObject>
#include <QPointer>

class QWidget;

class FloatingButtonAnchor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloatingButtonAnchor)

public:
    // `button` is a child of an ancestor of `over`.
    static FloatingButtonAnchor *attach(QWidget *button, QWidget *over);

    // Moves the button to its place now.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FloatingButtonAnchor(QWidget *button, QWidget *over);

    QPointer<QWidget> m_button;
    QPointer<QWidget> m_over;
};
