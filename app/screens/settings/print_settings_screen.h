#pragma once
// The page on which a manager sets up receipt printing on this computer, in three tabs: the
// printer and its path, the receipt's texts and fonts, and the raster and logo limits. Talks to
// no server: everything lives in the device's preference store through PrinterProvider and
// PrintSettingsProvider. Each tab is built anew whenever it is shown, so it starts from what is
// stored and unsaved changes on a tab left behind are dropped.
#include <QWidget>

namespace core {
class AppScope;
}
class QTabBar;
class QVBoxLayout;

class PrintSettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintSettingsScreen)

public:
    enum Tab { PrinterManagement, Content, Advanced };

    explicit PrintSettingsScreen(core::AppScope &scope, QWidget *parent = nullptr);

    void showTab(Tab tab);

private:
    core::AppScope &m_scope;
    QTabBar *m_tabs = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_current = nullptr;
};
