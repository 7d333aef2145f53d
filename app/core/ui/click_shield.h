#pragma once
// Keeps the second click of a double click off whatever took the first click's place. When a
// click changes what is shown under the pointer (a page pushed or uncovered, a dialog opened or
// closed), a press that repeats it (the same place, within the double-click interval of the
// input's own timestamps) is swallowed with everything up to its release; any other press passes and ends the watch.
// One for the application, made on first use and watching the application's mouse presses from then on.
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace core {

class ClickShield final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClickShield)

public:
    static ClickShield &instance();

    // What `area` shows has just changed: if a press came within the double-click interval, its
    // repeat inside `area` is swallowed.
    void arm(QWidget *area);
    // Whether a repeat would be swallowed now.
    bool isArmed() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ClickShield();

    bool isRepeat(QWidget *receiver, const QPoint &globalPos, quint64 stamp) const;

    QPoint m_pressAt;
    quint64 m_pressStamp = 0;
    QElapsedTimer m_pressTime;
    QPointer<QWidget> m_area;
    bool m_swallowing = false;
};

} // namespace core
