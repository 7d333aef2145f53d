#pragma once
// The settings page's card for the loyalty-points rate ("points_per_unit"): one entry for a
// non-negative decimal number and a save button. Owned by the settings page.
#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class SettingsCardHost;

class SettingsPointsCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPointsCard)

public:
    explicit SettingsPointsCard(SettingsCardHost &host, QWidget *parent = nullptr);

    // Shows the stored "points_per_unit" text in the entry.
    void setStoredText(const QString &text);
    QString errorText() const;

    void redraw();
    void submit();

private:
    bool validate();

    SettingsCardHost &m_host;
    QLabel *m_heading = nullptr;
    QLabel *m_description = nullptr;
    QLineEdit *m_entry = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_save = nullptr;
};
