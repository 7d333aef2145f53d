#pragma once
// The root of the customer display's window: the display's own shop settings and gateway QR
// holders, its state and its one screen. Started in a window of its own by the window facility
// (or alone with "multi_window"); everything it learns of the sale arrives as method calls.
#include <QWidget>

class BeamQRProvider;
class CustomerDisplayScreen;
class CustomerDisplayState;
class SettingsProvider;

class CustomerDisplayApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDisplayApp)

public:
    static inline const QString kTitle = QStringLiteral("Customer Display");
    explicit CustomerDisplayApp(QWidget *parent = nullptr);
    ~CustomerDisplayApp() override;

    // One call from the counter's window; throws when its argument is malformed.
    void handleMethodCall(const QString &method, const QString &argument);

    CustomerDisplayState &state() const { return *m_state; }
    CustomerDisplayScreen *screen() const { return m_screen; }
    SettingsProvider &settings() const { return *m_settings; }

private:
    SettingsProvider *m_settings = nullptr;
    BeamQRProvider *m_beam = nullptr;
    CustomerDisplayState *m_state = nullptr;
    CustomerDisplayScreen *m_screen = nullptr;
};
