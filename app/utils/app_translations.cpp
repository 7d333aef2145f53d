#include "utils/app_translations.h"

#include "utils/app_translations_table.h"

#include <QHash>

namespace {

using TextTable = QHash<QString, QString>;

// The strings point at the constant rows, so building a language's index copies no text.
TextTable buildTable(std::span<const AppTranslationEntry> entries)
{
    TextTable table;
    table.reserve(qsizetype(entries.size()));
    for (const AppTranslationEntry &entry : entries) {
        table.insert(QString::fromRawData(entry.key.data(), entry.key.size()),
            QString::fromRawData(entry.text.data(), entry.text.size()));
    }
    return table;
}

const TextTable *tableFor(const QString &language)
{
    if (language == u"th") {
        static const TextTable thai = buildTable(appTranslationsThai());
        return &thai;
    }
    if (language == u"en") {
        static const TextTable english = buildTable(appTranslationsEnglish());
        return &english;
    }
    return nullptr;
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
