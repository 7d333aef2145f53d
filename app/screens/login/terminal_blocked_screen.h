#pragma once
// The page shown in place of a counter route when another user holds the open shift of the
// user's terminal: which terminal, who holds it and for how long, and what to do about it. It
// offers no button of its own; the side drawer leads elsewhere or logs out. Opened only by the
// shift owner guard, inside an authentication guard; owned by its route's page.
#include "core/app_scope.h"
#include "models/shifts/shift_ownership_result.h"

#include <QString>
#include <QWidget>
#include <chrono>
#include <optional>

class AppDrawer;

class TerminalBlockedScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminalBlockedScreen)

public:
    static inline const QString kTitle = QStringLiteral("เครื่อง POS ไม่พร้อมใช้งาน");
    static inline const QString kHeading = QStringLiteral("เครื่อง POS กำลังถูกใช้งาน");
    static inline const QString kTerminalLabel = QStringLiteral("เครื่อง POS");
    static inline const QString kUserLabel = QStringLiteral("กำลังใช้งานโดย");
    static inline const QString kDurationLabel = QStringLiteral("เวลาที่ใช้งาน");
    static inline const QString kUnknown = QStringLiteral("ไม่ระบุ");
    static inline const QString kNote
        = QStringLiteral("เครื่อง POS นี้กำลังถูกใช้งานโดยผู้ใช้คนอื่น หากต้องการใช้งาน กรุณาออกจากระบบและเข้าสู่ระบบใหม่");

    TerminalBlockedScreen(core::AppScope &scope, ShiftOwnershipResult ownershipResult, QWidget *parent = nullptr);
    ~TerminalBlockedScreen() override;

    const ShiftOwnershipResult &currentStatus() const { return _currentStatus; }

private:
    // "HH:MM" of whole hours (not limited to 24) and the minutes left over; "--:--" for none.
    static QString _formatDuration(const std::optional<std::chrono::milliseconds> &duration);

    QWidget *buildRow(const QString &icon, const QString &label, const QString &value, const QString &name,
        bool highlight, QWidget *parent);

    core::AppScope &m_scope;
    const ShiftOwnershipResult _currentStatus;
    AppDrawer *m_drawer = nullptr;
};
