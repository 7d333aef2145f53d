/*
 * Reads and writes one preference value, turning store exceptions into warnings so that the menu
 * works without a remembered section.
 */
#include "providers/shared/menu_section_memory.h"

#include "core/console_log.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

namespace {

const core::Logger kLog { QStringLiteral("FullScreenMenuOverlay") };

} // namespace

std::optional<QString> MenuSectionMemory::load()
{
    try {
        const std::optional<QString> stored = PreferenceStore::string(StorageService::Keys::lastSelectedMenuSection);
        // An empty stored key counts as nothing stored, so the caller has a single "none" case to
        // handle.
        if (stored && !stored->isEmpty())
            return stored;
    } catch (const std::exception &e) {
        kLog.warning(QStringLiteral("Could not read the last menu section: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

void MenuSectionMemory::save(const QString &key)
{
    // The failure stops here: the caller is not told, and the section is simply not remembered.
    try {
        PreferenceStore::setValue(StorageService::Keys::lastSelectedMenuSection, key);
    } catch (const std::exception &e) {
        kLog.warning(QStringLiteral("Could not save the menu section: ") + QString::fromUtf8(e.what()));
    }
}
