/*
 * Edits one plain text setting, described wholly by the options given to the constructor: its
 * name, label, note, and either a single-line or a multi-line entry. Just one of m_line and
 * m_lines is created, and the other methods choose their path by whether m_line is null. Saving
 * goes from submit() through validate() to the host, which stores the value and announces the
 * result.
 */
#include "screens/settings/settings_text_card.h"

#include "core/coro.h"
#include "screens/settings/settings_card_host.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using TE = TranslationExtension;

SettingsTextCard::SettingsTextCard(SettingsCardHost &host, SettingsTextCardOptions options, QWidget *parent)
    : QFrame(parent)
    , m_host(host)
    , m_options(std::move(options))
{
    // Reads m_options, not the parameter, whose contents have been moved away. The setting's name
    // also prefixes the object names of the card, entry, message and button.
    auto *layout = settingsui::cardLayout(this, m_options.name + QStringLiteral("Card"));

    m_label = settingsui::heading(QString(), AppTheme::kSubtitlePx, this);
    layout->addWidget(m_label);

    if (m_options.lines > 1) {
        m_lines = new QPlainTextEdit(this);
        // Tab moves on to the next widget instead of typing a tab character into the value.
        m_lines->setTabChangesFocus(true);
        const int lineHeight = QFontMetrics(m_lines->font()).lineSpacing();
        // Height follows the font: with a line spacing of 20 and 3 lines it is 20 * 3 + 16 = 76
        // pixels.
        m_lines->setFixedHeight(lineHeight * m_options.lines + 16);
        connect(
            m_lines, &QPlainTextEdit::textChanged, this, [this] { settingsui::setFieldError(entry(), m_message, {}); });
        layout->addWidget(m_lines);
    } else {
        m_line = new QLineEdit(this);
        if (m_options.maxLength > 0)
            m_line->setMaxLength(m_options.maxLength);
        // Only a hint for on-screen keyboards; it does not filter what a hardware keyboard or a
        // paste puts in.
        if (m_options.numeric)
            m_line->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(m_line, &QLineEdit::textEdited, this, [this] { settingsui::setFieldError(entry(), m_message, {}); });
        connect(m_line, &QLineEdit::returnPressed, this, &SettingsTextCard::submit);
        layout->addWidget(m_line);
    }
    entry()->setObjectName(m_options.name + QStringLiteral("Entry"));

    m_message = settingsui::fieldMessage(this, m_options.name + QStringLiteral("Error"));
    layout->addWidget(m_message);
    if (!m_options.note.isEmpty())
        layout->addWidget(settingsui::note(m_options.note, AppTheme::kSmallPx, this));

    m_save = settingsui::wideButton(QString(), QString(), this, m_options.name + QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, &SettingsTextCard::submit);
    layout->addWidget(m_save);
    // The label and button were created with empty texts; this fills them in along with the
    // placeholder.
    redraw();
}

QString SettingsTextCard::labelText() const
{
    return m_options.labelKey.isEmpty() ? m_options.label : TE::tr(m_options.labelKey);
}

QString SettingsTextCard::text() const
{
    return m_line ? m_line->text() : m_lines->toPlainText();
}

void SettingsTextCard::setText(const QString &text)
{
    if (m_line)
        m_line->setText(text);
    else
        m_lines->setPlainText(text);
}

QWidget *SettingsTextCard::entry() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_lines);
}

QString SettingsTextCard::errorText() const
{
    return settingsui::shownMessage(m_message, this);
}

// Looks the translations up afresh, so it has to run again after a language change. The entered
// text and a message already shown stay untouched.
void SettingsTextCard::redraw()
{
    const QString label = labelText();
    m_label->setText(label);
    const QString hint = TE::tr(QStringLiteral("please_enter"), { { QStringLiteral("field"), label } });
    if (m_line)
        m_line->setPlaceholderText(hint);
    else
        m_lines->setPlaceholderText(hint);
    m_save->setText(TE::tr(QStringLiteral("save")));
}

// Text made only of spaces counts as empty, matching the trimmed value that submit() sends.
bool SettingsTextCard::validate()
{
    if (text().trimmed().isEmpty()) {
        settingsui::setFieldError(
            entry(), m_message, TE::tr(QStringLiteral("field_required"), { { QStringLiteral("field"), labelText() } }));
        return false;
    }
    settingsui::setFieldError(entry(), m_message, {});
    return true;
}

void SettingsTextCard::submit()
{
    if (!validate())
        return;
    // "  Shop " is stored as "Shop", while the entry keeps what was typed. The result is not
    // awaited: the host shows success or failure itself, and the card has nothing to do
    // afterwards.
    core::runDetached(m_host.saveVariable(m_options.name, text().trimmed()), QStringLiteral("SettingsScreen"));
}
