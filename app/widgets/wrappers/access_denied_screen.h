#pragma once
// The page a role guard shows in place of a screen the user's role may not open: what page it
// was, the roles it needs, the user's own role, a way back and a way to the selling screen.
// Owned by the role guard that shows it.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class AccessDeniedScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccessDeniedScreen)

public:
    static inline const QString kTitle = QStringLiteral("🚫 Access Denied");
    static inline const QString kHeading = QStringLiteral("ไม่มีสิทธิ์เข้าถึง");
    static inline const QString kPageLinePrefix = QStringLiteral("คุณไม่มีสิทธิ์เข้าถึงหน้า ");
    static inline const QString kRequiredPrefix = QStringLiteral("สิทธิ์ที่ต้องการ: ");
    static inline const QString kCurrentPrefix = QStringLiteral("สิทธิ์ปัจจุบัน: ");
    static inline const QString kBackLabel = QStringLiteral("กลับ");
    static inline const QString kHomeLabel = QStringLiteral("หน้าหลัก");
    static inline const QString kContactLine = QStringLiteral("กรุณาติดต่อผู้ดูแลระบบเพื่อขอสิทธิ์เข้าถึง");
    static inline const QString kHomeRoute = QStringLiteral("/pos");

    // `role` none: no signed-in user (the current-role line is left out).
    AccessDeniedScreen(const QString &pageName, const QStringList &allowedRoles, const std::optional<QString> &role,
        QWidget *parent = nullptr);
    ~AccessDeniedScreen() override;

private:
    void goBack();
    void goHome();
};
