#pragma once
// Keeps a floating button at the bottom right of the widget it floats over (a list), in a band
// kept free at that widget's bottom while the button shows: the list, its cards' menus and chips
// and its paging bar are laid out above the band, so the button never covers one of them at any
// scroll position. Follows the list as it moves or changes size. Owned by the button.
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
