#pragma once
// TEMPORARY placeholder of the shop database page (backup, restore, reset), so the settings page
// can open it; the real page replaces this file pair.
#include <QWidget>

namespace core {
class AppScope;
}

class DatabaseManagementScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseManagementScreen)

public:
    explicit DatabaseManagementScreen(core::AppScope &scope, QWidget *parent = nullptr);
};
