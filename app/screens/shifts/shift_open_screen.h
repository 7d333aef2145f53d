#pragma once
// The page of "/shift-open": the cashier counts the drawer's cash and opens a shift on the default
// terminal, then the page gives way to the selling screen. Users without a default terminal see
// a warning instead. Behind the shift owner guard; owned by its route's page.
#include "providers/shifts/shift_open_state.h"

#include <QCoroTask>
#include <QWidget>

class FormField;
class PageScaffold;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace core {
class AppScope;
}

class ShiftOpenScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftOpenScreen)

public:
    explicit ShiftOpenScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ShiftOpenScreen() override;

    using Body = ShiftOpenState::Body;
    Body body() const;
    bool isOpening() const { return m_opening; }

private:
    QWidget *buildWarning();
    QWidget *buildForm();
    void refresh();
    void setOpening(bool opening);
    QCoro::Task<void> _openShift();

    core::AppScope &m_scope;
    ShiftOpenState *m_state = nullptr;
    bool m_opening = false;

    PageScaffold *m_scaffold = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_warningPage = nullptr;
    QWidget *m_formPage = nullptr;
    FormField *m_amount = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_backButton = nullptr;
};
