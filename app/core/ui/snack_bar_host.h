#pragma once
// The one snack bar of a window: a bar over the bottom of its parent showing a short message for
// a while. Messages queue: a new one waits until the shown one has gone, then shows for its own
// duration, so a warning followed at once by a success is read as both. A message told by a page
// belongs to that page: while it waits, the page's leaving the navigator hands it to the page shown
// in its place (beneath after a pop, pushed after a replacement), and a page destroyed otherwise
// takes its waiting messages with it.
// Owned by the main window; screens tell through core::showSnack(this, ...), or reach the bar
// itself with SnackBarHost::of(this).
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace core {

class Navigator;

class SnackBarHost final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SnackBarHost)

public:
    enum class Kind { Info, Success, Error, Warning };
    Q_ENUM(Kind)

    // `window` is the widget the bar floats over; it follows its size and stays above its
    // other children.
    explicit SnackBarHost(QWidget *window);
    ~SnackBarHost() override;

    // The host of the window that holds `widget`, looking through parent windows (a dialog's
    // owner) when that window has none; null when there is none at all.
    static SnackBarHost *of(const QWidget *widget);

    // Shows `text` once the messages before it have gone (at once when none is shown), for the
    // window rather than for a page: it waits through any navigation. After `durationMs` the bar
    // hides (never, for zero or less) and the next message shows. With an action label, a button
    // on the bar hides it and then calls `action`.
    void show(const QString &text, Kind kind = Kind::Info, int durationMs = 4000,
        const QString &actionLabel = QString(), std::function<void()> action = {});
    // The same for the page that holds `from` (the navigator's page, or `from`'s window outside
    // one): dropped when that page has gone by its turn. Nothing when `from` is null.
    void tell(const QWidget *from, const QString &text, Kind kind = Kind::Info, int durationMs = 4000,
        const QString &actionLabel = QString(), std::function<void()> action = {});
    // Hides the shown message at once; the next waiting one, if any, shows in its place.
    void dismiss();
    // The waiting messages of `page` (a page leaving the navigator) now belong to `revealed`, the
    // page shown in its place; to the window when there is none.
    void handOver(const QWidget *page, const QWidget *revealed);
    // Hands messages over as `navigator`'s pages leave it (the window's navigator).
    void follow(const Navigator *navigator);
    int waitingCount() const { return int(m_waiting.size()); }
    // A part of the window the bar must not cover while it is shown (the counter's total and pay
    // button): the bar moves beside it, or above it when there is no room beside. Kept until
    // the part goes.
    void keepClearOf(QWidget *area);

    bool isShowing() const { return m_showing; }
    QString currentText() const;
    Kind currentKind() const { return m_kind; }
    QString currentActionLabel() const;
    // The action button, for tests that press it; hidden when the message has no action.
    QPushButton *actionButton() const { return m_actionButton; }

    static QColor background(Kind kind);

Q_SIGNALS:
    // A message came up on the bar (tests follow the order of what was seen).
    void messageShown(const QString &text, core::SnackBarHost::Kind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Message
    {
        QString text;
        Kind kind = Kind::Info;
        int durationMs = 0;
        QString actionLabel;
        std::function<void()> action;
        QPointer<const QWidget> page; // the page it was told for, while `forPage`
        bool forPage = false;
    };

    void enqueue(Message message);
    // Shows the first waiting message whose page is still there; nothing when none is left.
    void showNext();
    void showNow(Message message);
    void place();
    QRect placeClearOf(QRect bar) const;
    void onActionClicked();

    QPointer<QWidget> m_window;
    QLabel *m_label = nullptr;
    QPushButton *m_actionButton = nullptr;
    QTimer m_hideTimer;
    std::function<void()> m_action;
    QList<QPointer<QWidget>> m_keepClear;
    QList<Message> m_waiting;
    Kind m_kind = Kind::Info;
    bool m_showing = false;
};

using SnackKind = SnackBarHost::Kind;

// The one way a page tells something in passing: shows `text` on the bar of the window holding
// `from` (as SnackBarHost::of finds it) for `durationMs` (never hiding for zero or less), after the
// messages already waiting there (SnackBarHost::tell); nothing when that window has no bar.
void showSnack(const QWidget *from, const QString &text, SnackKind kind = SnackKind::Info, int durationMs = 4000);
// Hides the shown message of the window holding `from`, when there is one; the next waiting
// message comes up.
void dismissSnack(const QWidget *from);

} // namespace core
