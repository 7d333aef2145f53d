#pragma once
// The shift guard of the two counter routes ("/pos", "/shift-open"), inside the authentication
// and role guards: asks (through its check in the core) the ownership service about the open shift of the user's
// terminal, hands every answer to the shift holder, then shows the wrapped screen, sends the user to the other counter
// route, or replaces the route by the terminal-blocked screen when another user holds the terminal. On "/pos" it also
// admits only one machine into a shift. Built by the route generator; owned by its route's page.
#include "core/app_scope.h"
#include "models/shifts/shift_ownership_result.h"
#include "providers/shifts/shift_owner_check.h"
#include "widgets/wrappers/child_factory.h"
#include "widgets/wrappers/guard_stack.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class ShiftOwnerWrapper final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftOwnerWrapper)

public:
    static inline const QString kPosRoute = QStringLiteral("/pos");
    static inline const QString kShiftOpenRoute = QStringLiteral("/shift-open");
    static inline const QString kBlockedRoute = QStringLiteral("/terminal-blocked");
    static inline const QString kNoTerminalMessage = QStringLiteral("ไม่มีจุดขายที่กำหนดให้กับผู้ใช้นี้ กรุณาติดต่อผู้ดูแลระบบ");
    static inline const QString kMachineDeniedHeading = QStringLiteral("ไม่สามารถเข้าใช้งานได้");
    static inline const QString kCheckFailedHeading = QStringLiteral("เกิดข้อผิดพลาดในการตรวจสอบสิทธิ์");
    static inline const QString kRetryLabel = QStringLiteral("ลองใหม่");
    static inline const QString kBackLabel = QStringLiteral("กลับ");
    static inline const QString kMenuToolTip = QStringLiteral("เมนูทั้งหมด");

    ShiftOwnerWrapper(core::AppScope &scope, ChildFactory child, QWidget *parent = nullptr);
    ~ShiftOwnerWrapper() override;

    const std::optional<ShiftOwnershipResult> &lastResult() const { return m_lastResult; }
    bool isChecking() const { return m_checking; }
    bool isRedirecting() const { return m_redirecting; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool isMachineAccessDenied() const { return m_machineAccessDenied; }

    // The application came to the foreground or went to the background. Back in the foreground
    // with no answer acted on yet, the guard checks again (bypassing the service's cache).
    void didChangeAppLifecycleState(Qt::ApplicationState state);

private:
    // One check; a check already running makes this do nothing. Never fails: a failure becomes
    // the error screen.
    QCoro::Task<void> _performOwnershipCheck(bool forceRefresh = false);
    void _startOwnershipCheck();
    void _handleOwnershipResult(const ShiftOwnershipResult &result);
    // Takes `result` as the answer acted on, ends the check and shows what follows from it.
    void settle(const ShiftOwnershipResult &result, bool redirecting);
    bool _checkMachineAccess(const ShiftOwnershipResult &result);
    void _navigateToBlockedScreen(const ShiftOwnershipResult &result);
    void loadStockQuantitiesLater(const ShiftOwnershipResult &result);
    void replaceRouteLater(const QString &route);
    QString routeName() const;
    void retry();
    void leaveForShiftOpen();
    void rebuild();
    void showProgress();
    QWidget *buildErrorScreen();

    core::AppScope &m_scope;
    ChildFactory m_childFactory;
    ShiftOwnerCheck m_check;

    std::optional<ShiftOwnershipResult> m_lastResult;
    bool m_checking = false;
    bool m_redirecting = false;
    std::optional<QString> m_errorMessage;
    bool m_machineAccessDenied = false;
    // Until a check has decided something the guard shows progress, so the counter screen is
    // never built for a user who may not use it.
    bool m_decided = false;

    GuardStack m_stack;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_progress;
    QPointer<QWidget> m_error;
};
