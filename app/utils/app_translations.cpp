/*
 * Answers text keys from one hash per language, each built on the first look-up in that language
 * and kept until the program ends. A look-up by text() first asks the registered source for the
 * current language, then goes through translate() and fills in the placeholders. Whatever can't be
 * found comes back as its own key, so a gap shows on screen as the key.
 */
#include "utils/app_translations.h"

#include "utils/app_translations_table.h"

#include <QHash>
#include <atomic>

namespace {

using TextTable = QHash<QString, QString>;

// The strings point at the constant rows, so building a language's index copies no text.
// Rows of `later` fill only the keys the earlier rows leave open.
TextTable buildTable(std::span<const AppTranslationEntry> entries, std::span<const AppTranslationEntry> later)
{
    // Within `entries` a repeated key keeps its last text, as insert() replaces; within `later`
    // the first one stays.
    TextTable table;
    table.reserve(qsizetype(entries.size() + later.size()));
    for (const AppTranslationEntry &entry : entries) {
        table.insert(QString::fromRawData(entry.key.data(), entry.key.size()),
            QString::fromRawData(entry.text.data(), entry.text.size()));
    }
    for (const AppTranslationEntry &entry : later) {
        const QString key = QString::fromRawData(entry.key.data(), entry.key.size());
        if (!table.contains(key))
            table.insert(key, QString::fromRawData(entry.text.data(), entry.text.size()));
    }
    return table;
}

const TextTable *tableFor(const QString &language)
{
    if (language == u"th") {
        // A local static is initialised once even when threads race here, and the returned pointer
        // stays valid because the table is never changed afterwards.
        static const TextTable thai = buildTable(appTranslationsThai(), appOwnTextsThai());
        return &thai;
    }
    if (language == u"en") {
        static const TextTable english = buildTable(appTranslationsEnglish(), appOwnTextsEnglish());
        return &english;
    }
    return nullptr;
}

std::atomic<AppTranslations::LanguageSource> &languageSource()
{
    // Atomic, so the source may be registered on one thread while another reads it.
    static std::atomic<AppTranslations::LanguageSource> source { nullptr };
    return source;
}

} // namespace

QString AppTranslations::translate(const QString &key, const QString &language)
{
    const TextTable *table = tableFor(language);
    if (!table)
        return key;
    const auto it = table->constFind(key);
    return it == table->constEnd() ? key : it.value();
}

void AppTranslations::setLanguageSource(LanguageSource source)
{
    languageSource().store(source);
}

QString AppTranslations::currentLanguage()
{
    const LanguageSource source = languageSource().load();
    // The source is called on each look-up, so a language change takes effect with the next text.
    const QString language = source ? source() : QString();
    return language.isEmpty() ? QStringLiteral("th") : language;
}

QString AppTranslations::text(const QString &key, std::initializer_list<std::pair<QString, QString>> params)
{
    QString found = translate(key, currentLanguage());
    // With `status` given as 503, "The server failed ({status})" becomes "The server failed
    // (503)". A placeholder without a parameter stays in the text.
    for (const auto &[name, value] : params)
        found.replace(u'{' + name + u'}', value);
    return found;
}
