#pragma once
// The login screen's hidden staff entry: asks the maker's staff for their 15-digit code before
// the local-mode console opens. Only the entry and its busy state live here; the login screen
// checks the code. Opened with open() by the login screen, deleted when closed.
#include <QDialog>

class BusyIndicator;
class QLineEdit;
class QPushButton;

class StaffVerificationDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StaffVerificationDialog)

public:
    explicit StaffVerificationDialog(QWidget *parent = nullptr);

    QString code() const;
    // While a check runs the entry and both buttons are disabled and "ตรวจสอบ" shows a spinner.
    void setVerifying(bool verifying);
    bool isVerifying() const { return m_verifying; }

Q_SIGNALS:
    // "ตรวจสอบ" was pressed (or Enter in the entry).
    void verifyRequested();

private:
    QLineEdit *m_code = nullptr;
    QPushButton *m_verify = nullptr;
    QPushButton *m_cancel = nullptr;
    BusyIndicator *m_spinner = nullptr;
    bool m_verifying = false;
};
