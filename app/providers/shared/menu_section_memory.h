#pragma once
// Which section the full-screen menu showed last, kept in the preference store so the menu opens
// on it again. A store that cannot be read or written only costs a console line.
#include <QString>
#include <optional>

class MenuSectionMemory final
{
public:
    MenuSectionMemory() = delete;

    // The stored section's key; none when nothing (or an empty key) is stored.
    static std::optional<QString> load();
    static void save(const QString &key);
};
