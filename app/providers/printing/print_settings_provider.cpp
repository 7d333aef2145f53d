/*
 * Holds the receipt layout in memory and moves it to and from the preference store as JSON text.
 * Saving writes the store first and takes the settings only when that worked, so memory does not
 * run ahead of the store; updating and resetting both go through saveSettings. Listeners are also
 * notified when nothing has changed, for example before a load or after a failed save.
 */
#include "providers/printing/print_settings_provider.h"

#include "core/console_log.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

#include <QJsonDocument>

namespace {
const core::Logger kLog { QStringLiteral("PrintSettingsProvider") };
} // namespace

PrintSettingsProvider::PrintSettingsProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_settings(initialSettings())
{
}

// Static, so the constructor can call it while m_settings is still being initialised.
PrintSettings PrintSettingsProvider::initialSettings()
{
    PrintSettings settings;
    settings.connectionType = PrinterConnectionType::lan;
    settings.printerAddress = kInitialPrinterAddress;
    return settings;
}

QCoro::Task<void> PrintSettingsProvider::loadSettings()
{
    notifyListeners();
    try {
        const std::optional<QString> text = PreferenceStore::string(StorageService::Keys::printSettings);
        if (text && !text->isEmpty()) {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
            // This catches malformed text and valid JSON of another kind. The text [1] parses
            // without error but is an array, so it gets the fixed message instead of the parser's.
            if (!document.isObject())
                throw std::runtime_error(parseError.error != QJsonParseError::NoError
                        ? parseError.errorString().toStdString()
                        : std::string("the stored print settings are not a JSON object"));
            m_settings = PrintSettings::fromJson(document.object());
            kLog.given(core::mark::check, QStringLiteral("Print settings loaded successfully"));
        } else {
            // m_settings is not reset: if settings were taken earlier, they stay in force.
            kLog.given(QStringLiteral("No saved print settings found, using defaults"));
        }
    } catch (const std::exception &error) {
        kLog.given(
            core::mark::cross, QStringLiteral("Error loading print settings: ") + QString::fromUtf8(error.what()));
    }
    notifyListeners();
    // Nothing is awaited; this statement is what makes the function a coroutine and so lets it
    // return a Task.
    co_return;
}

bool PrintSettingsProvider::saveSettings(const PrintSettings &settings)
{
    notifyListeners();
    try {
        PreferenceStore::setValue(StorageService::Keys::printSettings,
            QString::fromUtf8(QJsonDocument(settings.toJson()).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &error) {
        kLog.given(
            core::mark::cross, QStringLiteral("Error saving print settings: ") + QString::fromUtf8(error.what()));
        notifyListeners();
        return false;
    }
    m_settings = settings;
    kLog.given(core::mark::check, QStringLiteral("Print settings saved successfully"));
    notifyListeners();
    notifyListeners();
    return true;
}

bool PrintSettingsProvider::updateSettings(const PrintSettingsChanges &changes)
{
    // copyWith builds a separate record, so m_settings is untouched if the store refuses it.
    return saveSettings(m_settings.copyWith(changes));
}

bool PrintSettingsProvider::resetToDefault()
{
    return saveSettings(initialSettings());
}
