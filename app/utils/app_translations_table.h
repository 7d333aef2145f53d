#pragma once
// The rows of the built-in text table, one array per language in table order. Only the look-up
// in AppTranslations and the table's own checks read them; screens go through translate().
#include <QStringView>

#include <span>

// One row of a language's table: a text key and its text.
struct AppTranslationEntry
{
    QStringView key;
    QStringView text;
};

std::span<const AppTranslationEntry> appTranslationsThai();
std::span<const AppTranslationEntry> appTranslationsEnglish();
// The program's own texts, looked up after the built-in table: the same keys in both languages.
std::span<const AppTranslationEntry> appOwnTextsThai();
std::span<const AppTranslationEntry> appOwnTextsEnglish();
