#pragma once
// The built-in, read-only text table: for the language codes "th" and "en", the text of each
// text key. Texts may hold placeholders such as "{points}" and line breaks.
#include <QString>

class AppTranslations final
{
public:
    AppTranslations() = delete;

    // The text of `key` in `language` ("th" or "en", compared exactly). The key itself when the
    // language is not in the table or the key is not in that language.
    static QString translate(const QString &key, const QString &language);
};
