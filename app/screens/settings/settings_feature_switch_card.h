#pragma once
// One card of the settings page holding an on/off switch for a shop setting stored as "enabled"
// or "disabled"; the table of every switch and its texts is kept here too. Only an admin or a
// manager can move a switch. Owned by the settings page.
#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <optional>

class QLabel;
class SettingsCardHost;
class ToggleSwitch;

// What one switch card shows and saves.
struct FeatureSwitchDef final
{
    QString name;
    QString title;
    QString onLine;
    QString offLine;
    QString icon; // a Material icon name
    QColor onColour;
    QString defaultValue; // what a missing value becomes
    QString shownWhileEnabled; // the switch whose "enabled" value shows this one; empty: always
};

class SettingsFeatureSwitchCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsFeatureSwitchCard)

public:
    static inline const QString kEnabled = QStringLiteral("enabled");
    static inline const QString kDisabled = QStringLiteral("disabled");

    // The eleven switches in their order on the page.
    static const QList<FeatureSwitchDef> &definitions();

    SettingsFeatureSwitchCard(SettingsCardHost &host, FeatureSwitchDef def, QWidget *parent = nullptr);

    const FeatureSwitchDef &definition() const { return m_def; }
    // The value as loaded or last chosen ("enabled", "disabled" or any stored text); none before
    // the first drawing.
    const std::optional<QString> &value() const { return m_value; }
    void setValue(const std::optional<QString> &value);
    bool isOn() const { return m_value == kEnabled; }
    QString stateLine() const;

    void redraw();

private:
    void onToggled(bool on);

    SettingsCardHost &m_host;
    FeatureSwitchDef m_def;
    std::optional<QString> m_value;
    QLabel *m_icon = nullptr;
    QLabel *m_line = nullptr;
    ToggleSwitch *m_switch = nullptr;
};
