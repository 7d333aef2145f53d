/*
 * Edits the points_per_unit setting as text: the button and the Enter key both run submit(), which
 * validates the field and hands the trimmed text to the host's shared save step. Stored values
 * come in through setStoredText(), and redraw() renews only the texts around the entry.
 */
#include "screens/settings/settings_points_card.h"

#include "core/coro.h"
#include "screens/settings/settings_card_host.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using TE = TranslationExtension;

SettingsPointsCard::SettingsPointsCard(SettingsCardHost &host, QWidget *parent)
    : QFrame(parent)
    , m_host(host)
{
    auto *layout = settingsui::cardLayout(this, QStringLiteral("pointsPerUnitCard"));

    m_heading = settingsui::heading(QString(), AppTheme::kSubtitlePx, this);
    layout->addWidget(m_heading);
    m_description = settingsui::note(QString(), AppTheme::kSmallPx, this);
    layout->addWidget(m_description);

    auto *row = new QHBoxLayout;
    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("points_per_unitEntry"));
    m_entry->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires for typing but not for setText(), so a value filled in by setStoredText()
    // leaves a shown message in place.
    connect(m_entry, &QLineEdit::textEdited, this, [this] { settingsui::setFieldError(m_entry, m_message, {}); });
    connect(m_entry, &QLineEdit::returnPressed, this, &SettingsPointsCard::submit);
    row->addWidget(m_entry, 1);
    m_suffix = new QLabel(this);
    row->addWidget(m_suffix);
    layout->addLayout(row);

    m_message = settingsui::fieldMessage(this, QStringLiteral("points_per_unitError"));
    layout->addWidget(m_message);
    m_save = settingsui::wideButton(QString(), QString(), this, QStringLiteral("points_per_unitSave"));
    connect(m_save, &QPushButton::clicked, this, &SettingsPointsCard::submit);
    layout->addWidget(m_save);
    redraw();
}

void SettingsPointsCard::setStoredText(const QString &text)
{
    m_entry->setText(text);
}

QString SettingsPointsCard::errorText() const
{
    return settingsui::shownMessage(m_message, this);
}

// The entry's own text is not touched, so unsaved typing survives a redraw.
void SettingsPointsCard::redraw()
{
    m_heading->setText(TE::tr(QStringLiteral("points_per_unit_label")));
    m_description->setText(TE::tr(QStringLiteral("points_per_unit_description")));
    m_entry->setPlaceholderText(TE::tr(QStringLiteral("points_per_unit_hint")));
    m_suffix->setText(TE::tr(QStringLiteral("points_per_unit_suffix")));
    m_save->setText(TE::tr(QStringLiteral("save")));
}

// Zero is allowed: "0" and "7.25" pass. "-1" is a plain decimal but fails the sign test, and "1e3"
// is refused for its exponent. An empty message clears an earlier error.
bool SettingsPointsCard::validate()
{
    const QString text = m_entry->text().trimmed();
    QString message;
    if (text.isEmpty())
        message = TE::tr(QStringLiteral("points_per_unit_required"));
    else if (!settingsui::isDecimalNumber(text) || text.toDouble() < 0)
        message = TE::tr(QStringLiteral("invalid_number"));
    settingsui::setFieldError(m_entry, m_message, message);
    return message.isEmpty();
}

void SettingsPointsCard::submit()
{
    if (!validate())
        return;
    // Trimmed again because validate() leaves the entry as typed: " 7.25 " is saved as "7.25". The
    // result is not used here, since saveVariable() reports success or failure itself.
    core::runDetached(m_host.saveVariable(QStringLiteral("points_per_unit"), m_entry->text().trimmed()),
        QStringLiteral("SettingsScreen"));
}
