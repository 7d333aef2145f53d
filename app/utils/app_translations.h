#pragma once
// The built-in, read-only text table: for the language codes "th" and "en", the text of each
// text key. Texts may hold placeholders such as "{points}" and line breaks. The program's own
// texts (appOwnTexts*) answer the keys the built-in table does not hold.
#include <QString>

#include <initializer_list>
#include <utility>

class AppTranslations final
{
public:
    AppTranslations() = delete;

    // The text of `key` in `language` ("th" or "en", compared exactly). The key itself when the
    // language is not in the table or the key is not in that language.
    static QString translate(const QString &key, const QString &language);

    // The language the program shows now, for code below the language holder (services, utils):
    // the holder registers where it is read; "th" until one does, or when it answers nothing.
    using LanguageSource = QString (*)();
    static void setLanguageSource(LanguageSource source);
    static QString currentLanguage();
    // translate() in the current language, each "{name}" of `params` replaced by its value.
    static QString text(const QString &key, std::initializer_list<std::pair<QString, QString>> params = {});
};
