#pragma once
// The generic card of one plain text setting on the settings page: a bold label, one entry (or a
// few lines), an optional note and a save button. Empty text is refused; anything else is saved
// trimmed. Owned by the settings page.
#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SettingsCardHost;

// How one text card looks: its setting, its label (a translation key, or a fixed text when the
// key is empty), the note under the entry and the entry's kind.
struct SettingsTextCardOptions final
{
    QString name;
    QString labelKey;
    QString label;
    QString note;
    bool numeric = false;
    int maxLength = 0; // 0: no limit
    int lines = 1;
};

class SettingsTextCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsTextCard)

public:
    SettingsTextCard(SettingsCardHost &host, SettingsTextCardOptions options, QWidget *parent = nullptr);

    const QString &settingName() const { return m_options.name; }
    QString labelText() const;
    QString text() const;
    void setText(const QString &text);
    QString errorText() const;

    // Redraws the texts in the current language.
    void redraw();
    // The save button: validates and, when valid, saves the trimmed text without waiting.
    void submit();

private:
    bool validate();
    // The entry the user types in (a QLineEdit, or a QPlainTextEdit for several lines).
    QWidget *entry() const;

    SettingsCardHost &m_host;
    SettingsTextCardOptions m_options;
    QLabel *m_label = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_lines = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_save = nullptr;
};
