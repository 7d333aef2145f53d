#pragma once
// The dialog of the tool column that opens the cash drawer outside a sale: it asks for the reason,
// sends the drawer command through the receipt printer's channel and, once the drawer opened,
// records the opening in the dubious-operation log when the shop keeps one. The record is written
// even when the dialog was closed meanwhile; a drawer that did not open is never recorded.
// Opened with open() over the selling screen; deletes itself when closed.
#include <QCoroTask>
#include <QDialog>

namespace core {
class AppScope;
}
class DubiousLogProvider;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class SettingsProvider;
class ShiftProvider;

class OpenDrawerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenDrawerDialog)

public:
    OpenDrawerDialog(core::AppScope &scope, QWidget *parent);
    static OpenDrawerDialog *show(core::AppScope &scope, QWidget *parent);

    bool isOpening() const { return m_opening; }

private:
    // The open button's action, run to its end (the button does not wait for it).
    QCoro::Task<void> _openDrawer();

    void setOpening(bool opening);

    ShiftProvider &m_shifts;
    DubiousLogProvider &m_dubiousLogs;
    SettingsProvider &m_settings;
    bool m_opening = false;
    QPlainTextEdit *m_reason = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_cancel = nullptr;
};
