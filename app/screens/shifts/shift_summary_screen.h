#pragma once
// The page on which the cashier ends a shift: the shift's figures as the server reports them, the
// cash the drawer should hold, the amount actually counted with its shortage or surplus, and the
// close itself, after which the shift report and a stock alert go to Telegram and the opening
// page replaces every page below. Opened by the selling screen for the current shift; owned by the
// navigator.
#include "models/shifts/shift.h"
#include "models/shifts/shift_close_figures.h"

#include <QCoroTask>
#include <QFrame>
#include <QWidget>

class FormField;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SettingsProvider;
class ShiftProvider;

namespace core {
class AppScope;
}

class ShiftSummaryScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftSummaryScreen)

public:
    ShiftSummaryScreen(core::AppScope &scope, Shift shift, QWidget *parent = nullptr);
    ~ShiftSummaryScreen() override;

    // The selling screen's close-shift action: opens this page over `from` for the current shift,
    // or shows "ไม่พบข้อมูลกะที่เปิดอยู่" when there is none.
    static ShiftSummaryScreen *openForCurrentShift(core::AppScope &scope, QWidget *from);

    const Shift &shift() const { return m_shift; }
    const ShiftCloseReports &reports() const { return m_reports; }
    ShiftCloseFigures figures() const { return ShiftCloseFigures(m_shift, m_reports); }
    bool isLoading() const { return m_loading; }
    bool isClosing() const { return m_closing; }

private:
    QCoro::Task<void> _loadReports();
    QCoro::Task<void> _closeShift();
    void rebuildCards();
    QFrame *buildInfoCard();
    QFrame *buildPaymentsCard();
    QFrame *buildDrawerCard();
    QFrame *buildClosingCard();
    void refreshClosingCard();
    void setClosing(bool closing);

    core::AppScope &m_scope;
    ShiftProvider &m_shifts;
    SettingsProvider &m_settings;
    Shift m_shift;
    ShiftCloseReports m_reports;
    bool m_loading = false;
    bool m_closing = false;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QWidget *m_dataCards = nullptr;
    QFrame *m_drawerCard = nullptr;
    FormField *m_counted = nullptr;
    QLabel *m_openingValue = nullptr;
    QLabel *m_cashValue = nullptr;
    QWidget *m_drawerNetRow = nullptr;
    QLabel *m_drawerNetValue = nullptr;
    QLabel *m_expectedValue = nullptr;
    QFrame *m_differencePanel = nullptr;
    QLabel *m_differenceText = nullptr;
    QPushButton *m_closeButton = nullptr;
};
