#pragma once
// The settings page's card for the interface language of the whole program: a choice of Thai or
// English and a save button. The settings holder passes a saved language on to the translations.
// Owned by the settings page.
#include <QFrame>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class SettingsCardHost;

class SettingsLanguageCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsLanguageCard)

public:
    static inline const QString kThai = QStringLiteral("thai");
    static inline const QString kEnglish = QStringLiteral("english");

    explicit SettingsLanguageCard(SettingsCardHost &host, QWidget *parent = nullptr);

    // The language chosen ("thai" or "english"), none before a choice or a stored value. A stored
    // "th" or "en" shows as its language and is saved in the long form.
    std::optional<QString> selectedLanguage() const { return m_selected; }
    void setSelectedLanguage(const std::optional<QString> &stored);
    QString errorText() const;

    void redraw();
    void submit();

private:
    void onChosen(int index);

    SettingsCardHost &m_host;
    std::optional<QString> m_selected;
    QLabel *m_label = nullptr;
    QComboBox *m_choice = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_save = nullptr;
};
