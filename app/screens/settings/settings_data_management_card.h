#pragma once
// The settings page's entry to the shop database page (backup, restore, reset): a red-tinted
// card that opens it when clicked anywhere. The page shows it to admins only. Owned by the page.
#include <QFrame>

class SettingsDataManagementCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsDataManagementCard)

public:
    explicit SettingsDataManagementCard(QWidget *parent = nullptr);

Q_SIGNALS:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
