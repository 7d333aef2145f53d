#pragma once
// Turns what a keyboard-wedge scanner typed while the Thai (Kedmanee) layout was active back into
// the Latin characters of the same keys, so a scanned "ABC-123" is found even on a Thai desktop.
#include <QString>

class ThaiToEnglishMapper final
{
public:
    ThaiToEnglishMapper() = delete;

    // The text with every mapped character replaced by its key's Latin character; other
    // characters stay. A text without a Thai character is returned unchanged, even when it holds
    // "/", "-", "+", "(" or ")". The result always has the input's length.
    static QString convert(const QString &text);

private:
    // True when at least one UTF-16 unit lies in the Thai block U+0E00..U+0E7F.
    static bool _containsThai(const QString &text);
};
