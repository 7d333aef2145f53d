#pragma once
// The layer the application root lays over every page while the shop server cannot be reached:
// it blocks all input and offers only a hidden way (8 taps on its badge) to clear the device's
// data and return to the login. Owned by the root window it covers.
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

class ServerErrorOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerErrorOverlay)

public:
    static constexpr int kTapsToReveal = 8;

    // Covers `parent` (the window) and follows its size. `onDismiss` is called after a
    // successful clear; the root's action lowers the connection error.
    ServerErrorOverlay(const QString &message, std::function<void()> onDismiss, QWidget *parent);

    // The message shown; a later connection error replaces it, keeping the tap count.
    void setMessage(const QString &message);
    QString message() const;

    int tapCount() const { return m_tapCount; }
    bool isClearCacheButtonShown() const { return m_clearCacheShown; }
    bool isConfirmationShowing() const { return m_confirmationShowing; }

    // What the "ยืนยัน" button runs, one turn of the event loop later: keeps "local_mode_data",
    // empties both stores and dismisses; on a failure goes back to the error panel.
    void startClear();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;

private:
    QFrame *buildErrorPanel();
    QFrame *buildConfirmationPanel();
    void onBadgeTapped();
    void setConfirmationShowing(bool showing);
    void followParent();

    std::function<void()> m_onDismiss;
    QFrame *m_errorPanel = nullptr;
    QFrame *m_confirmationPanel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QPushButton *m_clearCacheButton = nullptr;
    int m_tapCount = 0;
    bool m_clearCacheShown = false;
    bool m_confirmationShowing = false;
};
