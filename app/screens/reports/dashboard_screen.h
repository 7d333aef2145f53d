#pragma once
// The sales dashboard ("/dashboard"): six tabs of server-computed figures (summary, low stock,
// by hour, by weekday, best sellers, by staff), each with its own period chips (the low-stock tab
// its threshold and limit) over a spinner, "ไม่มีข้อมูล", its empty text or its content. A view on
// DashboardState, which loads and decides.
#include "providers/reports/dashboard_state.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <array>
#include <optional>

class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace core {
class AppScope;
}

class DashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardScreen)

public:
    explicit DashboardScreen(core::AppScope &scope, QWidget *parent = nullptr);

    DashboardState &state() { return m_state; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct TabPage
    {
        QWidget *chips = nullptr;
        QStackedWidget *faces = nullptr;
        QWidget *content = nullptr;
        std::optional<QJsonObject> builtFor; // the answer the content shows
    };

    // A tab's page is made empty with the dashboard and built the first time it is shown.
    void addTab(DashboardState::Tab tab, const QString &title);
    void buildTab(DashboardState::Tab tab);
    void refresh();
    void refreshChips(DashboardState::Tab tab);
    QWidget *contentOf(DashboardState::Tab tab);
    QWidget *summaryContent();
    QWidget *lowStockContent();
    QWidget *barContent(DashboardState::Tab tab);
    QWidget *pieContent(DashboardState::Tab tab);
    QCoro::Task<void> _openLowStockSettings();

    DashboardState m_state;
    QTabWidget *m_tabs = nullptr;
    std::array<TabPage, DashboardState::kTabCount> m_pages;
    bool m_started = false;
};
