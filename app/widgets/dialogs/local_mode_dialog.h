#pragma once
// The staff's local-mode console, opened from the login screen after a staff code check.
// Placeholder until the console itself lands: a line of text and a Close button.
#include <QDialog>

class LocalModeDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalModeDialog)

public:
    explicit LocalModeDialog(QWidget *parent = nullptr);
};
