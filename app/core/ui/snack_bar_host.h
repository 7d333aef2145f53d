#pragma once
// The one snack bar of a window: a bar over the bottom of its parent showing a short message,
// replaced by the next one and hidden after a while. Owned by the main window; screens tell
// through core::showSnack(this, ...), or reach the bar itself with SnackBarHost::of(this).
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

    // Shows `text` at once, replacing any message shown. After `durationMs` the bar hides
    // (never, for zero or less). With an action label, a button on the bar hides it and then
    // calls `action`.
    void show(const QString &text, Kind kind = Kind::Info, int durationMs = 4000,
        const QString &actionLabel = QString(), std::function<void()> action = {});
    void dismiss();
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QRect placeClearOf(QRect bar) const;
    void onActionClicked();

    QPointer<QWidget> m_window;
    QLabel *m_label = nullptr;
    QPushButton *m_actionButton = nullptr;
    QTimer m_hideTimer;
    std::function<void()> m_action;
    QList<QPointer<QWidget>> m_keepClear;
    Kind m_kind = Kind::Info;
    bool m_showing = false;
};

using SnackKind = SnackBarHost::Kind;

// The one way a page tells something in passing: shows `text` on the bar of the window holding
// `from` (as SnackBarHost::of finds it) for `durationMs` (never hiding for zero or less); nothing
// when that window has no bar.
void showSnack(const QWidget *from, const QString &text, SnackKind kind = SnackKind::Info, int durationMs = 4000);
// Hides the bar of the window holding `from`, when there is one.
void dismissSnack(const QWidget *from);

} // namespace core
