#pragma once
// The back office's debts ("/debts"): three tabs, every debt ("รายการทั้งหมด"), the overdue ones
// ("เลยกำหนดชำระ") and those due soon ("ใกล้ครบกำหนด"). Each tab loads when first shown and keeps
// its page, filters and selection while the user switches tabs.
#include <QWidget>

class DebtTab;
class PageScaffold;
class QTabWidget;

namespace core {
class AppScope;
}

class DebtListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtListScreen)

public:
    explicit DebtListScreen(core::AppScope &scope, QWidget *parent = nullptr);

private:
    PageScaffold *m_scaffold = nullptr;
    QTabWidget *m_tabs = nullptr;
    DebtTab *m_all = nullptr;
    DebtTab *m_overdue = nullptr;
    DebtTab *m_dueSoon = nullptr;
};
