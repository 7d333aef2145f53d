/*
 * Builds a card with two exclusive radio rows and a percent entry, and saves both values through
 * the settings card host. A click on a row writes m_includes and asks the host to redraw; redraw()
 * puts m_includes back onto the radios, so that member and not the widgets holds the choice. The
 * rate lives only in its entry: typed text is cut to an allowed form at once, while its range is
 * checked on saving. submit() runs validate() first and then starts a detached coroutine that
 * sends the two settings one after the other.
 */
#include "screens/settings/settings_vat_card.h"

#include "core/coro.h"
#include "providers/settings/settings_provider.h"
#include "screens/settings/settings_card_host.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

using TE = TranslationExtension;

SettingsVatCard::SettingsVatCard(SettingsCardHost &host, QWidget *parent)
    : QFrame(parent)
    , m_host(host)
{
    auto *layout = settingsui::cardLayout(this, QStringLiteral("vatCard"));
    layout->setSpacing(6);

    m_heading = settingsui::heading(QString(), AppTheme::kSubtitlePx, this);
    layout->addWidget(m_heading);

    auto *group = new QButtonGroup(this);
    m_includesRow = new QRadioButton(this);
    m_includesRow->setObjectName(QStringLiteral("priceIncludesTaxRow"));
    m_includesDesc = settingsui::note(QString(), AppTheme::kSmallPx, this);
    m_excludesRow = new QRadioButton(this);
    m_excludesRow->setObjectName(QStringLiteral("priceExcludesTaxRow"));
    m_excludesDesc = settingsui::note(QString(), AppTheme::kSmallPx, this);
    m_includesDesc->setContentsMargins(24, 0, 0, 0);
    m_excludesDesc->setContentsMargins(24, 0, 0, 0);
    group->addButton(m_includesRow);
    group->addButton(m_excludesRow);
    // clicked comes from the user only, not from setChecked(), so the checks made in redraw() do
    // not lead back here.
    connect(m_includesRow, &QRadioButton::clicked, this, [this] {
        m_includes = true;
        m_host.redraw();
    });
    connect(m_excludesRow, &QRadioButton::clicked, this, [this] {
        m_includes = false;
        m_host.redraw();
    });
    layout->addWidget(m_includesRow);
    layout->addWidget(m_includesDesc);
    layout->addWidget(m_excludesRow);
    layout->addWidget(m_excludesDesc);

    m_rateLabel = settingsui::heading(QString(), AppTheme::kSmallPx, this, false);
    layout->addSpacing(6);
    layout->addWidget(m_rateLabel);
    m_rate = new QLineEdit(this);
    m_rate->setObjectName(QStringLiteral("vat_rateEntry"));
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited is not emitted by setText(), so the filter can replace the text without calling
    // itself again.
    connect(m_rate, &QLineEdit::textEdited, this, &SettingsVatCard::onRateEdited);
    connect(m_rate, &QLineEdit::returnPressed, this, &SettingsVatCard::submit);
    layout->addWidget(m_rate);
    m_message = settingsui::fieldMessage(this, QStringLiteral("vat_rateError"));
    layout->addWidget(m_message);

    m_save = settingsui::wideButton(QString(), QString(), this, QStringLiteral("vatSave"));
    connect(m_save, &QPushButton::clicked, this, &SettingsVatCard::submit);
    layout->addWidget(m_save);
    redraw();
}

void SettingsVatCard::setPriceIncludesTax(std::optional<bool> includes)
{
    m_includes = includes;
    redraw();
}

// A stored rate is shown unfiltered, since setText() does not emit textEdited; validate() still
// judges it on save.
void SettingsVatCard::setStoredRate(const QString &rate)
{
    m_rate->setText(rate);
}

QString SettingsVatCard::errorText() const
{
    return settingsui::shownMessage(m_message, this);
}

QString SettingsVatCard::filterRate(const QString &typed)
{
    // The match is greedy from the start: "12.345" gives "12.34", "7." stays whole so that
    // decimals can follow, and ".5" gives an empty text.
    static const QRegularExpression allowed(QStringLiteral("^\\d+\\.?\\d{0,2}"));
    const QRegularExpressionMatch match = allowed.match(typed);
    return match.hasMatch() ? match.captured(0) : QString();
}

void SettingsVatCard::onRateEdited(const QString &text)
{
    settingsui::setFieldError(m_rate, m_message, {});
    const QString kept = filterRate(text);
    if (kept == text)
        return;
    // setText() moves the cursor to the end, so its place is read first and limited to the shorter
    // text: with "12.345" and the cursor at 6, five characters are kept and it lands at 5.
    const int cursor = std::min(m_rate->cursorPosition(), static_cast<int>(kept.size()));
    m_rate->setText(kept);
    m_rate->setCursorPosition(cursor);
}

void SettingsVatCard::redraw()
{
    // The setting is read only while no choice is held, so later redraws keep a choice not yet
    // saved, and the dereference below has a value.
    if (!m_includes)
        m_includes = m_host.settings().priceIncludesTax();
    m_heading->setText(TE::tr(QStringLiteral("vat_settings")));
    m_includesRow->setText(TE::tr(QStringLiteral("price_includes_tax")));
    m_includesDesc->setText(TE::tr(QStringLiteral("price_includes_tax_desc")));
    m_excludesRow->setText(TE::tr(QStringLiteral("price_excludes_tax")));
    m_excludesDesc->setText(TE::tr(QStringLiteral("price_excludes_tax_desc")));
    {
        const QSignalBlocker quietIncludes(m_includesRow);
        const QSignalBlocker quietExcludes(m_excludesRow);
        if (*m_includes)
            m_includesRow->setChecked(true);
        else
            m_excludesRow->setChecked(true);
    }
    m_rateLabel->setText(TE::tr(QStringLiteral("vat_rate_label")));
    m_rate->setPlaceholderText(TE::tr(QStringLiteral("vat_rate_hint")));
    m_save->setText(TE::tr(QStringLiteral("save")));
}

bool SettingsVatCard::validate()
{
    const QString text = m_rate->text().trimmed();
    QString message;
    if (text.isEmpty()) {
        message = TE::tr(QStringLiteral("vat_rate_required"));
    } else if (!settingsui::isDecimalNumber(text)) {
        message = TE::tr(QStringLiteral("invalid_number"));
    } else {
        const double rate = text.toDouble();
        if (rate < 0 || rate > 100)
            message = TE::tr(QStringLiteral("vat_rate_range"));
    }
    settingsui::setFieldError(m_rate, m_message, message);
    return message.isEmpty();
}

void SettingsVatCard::submit()
{
    if (!validate())
        return;
    const bool includes = m_includes.value_or(m_host.settings().priceIncludesTax());
    core::runDetached(_saveVat(includes ? QStringLiteral("true") : QStringLiteral("false"), m_rate->text().trimmed()),
        QStringLiteral("SettingsScreen"));
}

// The texts are taken by value because the coroutine can outlive submit() and its temporaries.
QCoro::Task<void> SettingsVatCard::_saveVat(QString includes, QString rate)
{
    auto alive = core::aliveGuard(this);
    // The rate goes out even when the first update failed.
    co_await m_host.saveVariable(QStringLiteral("price_includes_tax"), includes);
    // The card may be deleted during the wait; m_host is reached through it, so the rate is then
    // not sent.
    if (!alive)
        co_return;
    co_await m_host.saveVariable(QStringLiteral("vat_rate"), rate);
}
