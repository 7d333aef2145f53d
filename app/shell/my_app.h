#pragma once
// The root of the main window: the tree of application-wide objects, the page stack with the
// route generator and the initial route, the connection-error layer over every page, and the
// reloads after each rebuild of the frame. Lives as long as the main window.
#include <QPointer>
#include <QWidget>

#include <memory>

class CacheContext;
class KeptWriteSettler;
class QStackedWidget;
class ServerErrorOverlay;
namespace core {
class AppScope;
class Navigator;
class SnackBarHost;
} // namespace core

class MyApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyApp)

public:
    static inline const QString kTitle = QStringLiteral("Ordelo POS");

    // Builds the tree and the frame and opens `initialRoute` ("/" when empty).
    explicit MyApp(const QString &initialRoute = QString(), QWidget *parent = nullptr);
    ~MyApp() override;

    core::AppScope &scope() const { return *m_scope; }
    core::Navigator &navigator() const { return *m_navigator; }
    CacheContext &cacheContext() const { return *m_cache; }
    // The connection-error layer while it is shown, else null.
    ServerErrorOverlay *errorOverlay() const;
    int rebuildCount() const { return m_rebuilds; }

Q_SIGNALS:
    // The frame was rebuilt (one of the followed holders notified).
    void rebuilt();
    // The task after a rebuild ran its steps.
    void reloadTaskRan();

private:
    void rebuild();
    void afterRebuild();
    void updateErrorLayer();
    void bindMenus();
    void followMenuHolders();
    // Once per run, at the first login: the writes an earlier run kept awaiting the server's
    // answer, told and then settled by themselves.
    void noticeKeptWrites();
    // The kept writes sent again with their keys (after the login, and when the connection is back).
    void settleKeptWrites();

    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<core::AppScope> m_scope;
    QStackedWidget *m_stack = nullptr;
    core::Navigator *m_navigator = nullptr;
    core::SnackBarHost *m_snackBars = nullptr;
    QPointer<QWidget> m_overlay;
    int m_rebuilds = 0;
    bool m_keptNoticed = false;
    KeptWriteSettler *m_settler = nullptr;
    bool m_hadConnectionError = false;
};
