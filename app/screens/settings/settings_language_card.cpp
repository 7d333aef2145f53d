/*
 * Lets the user choose the shop's language from two entries and saves the choice only when the
 * save button is pressed. A stored value is first mapped to an entry, and from then on the card
 * works with that entry's own data, so older or short spellings are saved back in one form. The
 * texts are set in redraw(), separately from the selection, so they can be refreshed without
 * losing the choice.
 */
#include "screens/settings/settings_language_card.h"

#include "core/coro.h"
#include "screens/settings/settings_card_host.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using TE = TranslationExtension;

namespace {

// The choice a stored value stands for: 0 Thai, 1 English, -1 none.
int indexOf(const std::optional<QString> &value)
{
    if (!value)
        return -1;
    // Case does not matter: "TH" gives 0 and "EN" gives 1, while an unknown text such as "fr"
    // gives -1, the same as no value.
    const QString lower = value->toLower();
    if (lower == SettingsLanguageCard::kThai || lower == u"th")
        return 0;
    if (lower == SettingsLanguageCard::kEnglish || lower == u"en")
        return 1;
    return -1;
}

} // namespace

SettingsLanguageCard::SettingsLanguageCard(SettingsCardHost &host, QWidget *parent)
    : QFrame(parent)
    , m_host(host)
{
    auto *layout = settingsui::cardLayout(this, QStringLiteral("languageCard"));

    m_label = settingsui::heading(QString(), AppTheme::kSubtitlePx, this);
    layout->addWidget(m_label);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("languageSelector"));
    // The order is fixed: indexOf() and redraw() rely on Thai at 0 and English at 1. The visible
    // texts are filled in later, and the item data holds the value to save.
    m_choice->addItem(QString(), kThai);
    m_choice->addItem(QString(), kEnglish);
    // A combo box selects its first item when one is added, so this undoes that; otherwise Thai
    // would look chosen while m_selected is still empty.
    m_choice->setCurrentIndex(-1);
    // activated is sent for the user's choice only, not when code sets the index.
    connect(m_choice, &QComboBox::activated, this, &SettingsLanguageCard::onChosen);
    layout->addWidget(m_choice);
    m_message = settingsui::fieldMessage(this, QStringLiteral("languageError"));
    layout->addWidget(m_message);
    m_save = settingsui::wideButton(QString(), QString(), this, QStringLiteral("languageSave"));
    connect(m_save, &QPushButton::clicked, this, &SettingsLanguageCard::submit);
    layout->addWidget(m_save);
    redraw();
}

// Replaces the stored spelling with the entry's data, so "TH" is held as kThai. A missing or
// unknown value clears the selection, and submit() then asks for a choice.
void SettingsLanguageCard::setSelectedLanguage(const std::optional<QString> &stored)
{
    const int index = indexOf(stored);
    m_selected = index < 0 ? std::nullopt : std::optional<QString>(m_choice->itemData(index).toString());
    const QSignalBlocker quiet(m_choice);
    m_choice->setCurrentIndex(index);
}

QString SettingsLanguageCard::errorText() const
{
    return settingsui::shownMessage(m_message, this);
}

void SettingsLanguageCard::redraw()
{
    m_label->setText(TE::tr(QStringLiteral("language")));
    m_choice->setPlaceholderText(TE::tr(QStringLiteral("select_language")));
    m_choice->setItemText(0, TE::tr(QStringLiteral("thai_language")));
    m_choice->setItemText(1, TE::tr(QStringLiteral("english_language")));
    m_save->setText(TE::tr(QStringLiteral("save")));
}

// Only remembers the choice and removes an earlier error; saving waits for submit().
void SettingsLanguageCard::onChosen(int index)
{
    m_selected = index < 0 ? std::nullopt : std::optional<QString>(m_choice->itemData(index).toString());
    settingsui::setFieldError(m_choice, m_message, {});
    m_host.redraw();
}

void SettingsLanguageCard::submit()
{
    // Nothing is saved without a choice; the message appears under the selector and goes away at
    // the next choice or a valid submit.
    if (!m_selected || m_selected->isEmpty()) {
        settingsui::setFieldError(m_choice, m_message, TE::tr(QStringLiteral("please_select_language")));
        return;
    }
    settingsui::setFieldError(m_choice, m_message, {});
    core::runDetached(m_host.saveVariable(QStringLiteral("language"), *m_selected), QStringLiteral("SettingsScreen"));
}
