#pragma once
// The application-wide holder of the receipt layout (PrintSettings): the defaults until the
// stored "print_settings" text is read, then what it holds. A stored text that does not read
// leaves the settings in force. Created by the application root; lives as long as the
// application.
#include "core/change_notifier.h"
#include "models/settings/print_settings.h"

#include <QCoroTask>

class PrintSettingsProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintSettingsProvider)

public:
    // The address the first record carries; nothing prints to it.
    static inline const QString kInitialPrinterAddress = QStringLiteral("127.0.0.1:9100");

    explicit PrintSettingsProvider(QObject *parent = nullptr);

    const PrintSettings &settings() const { return m_settings; }

    // Reads "print_settings" and takes what it holds; notifies before and after. Never throws.
    QCoro::Task<void> loadSettings();
    // Stores the settings as the device's layout and takes them. False (logged) when the store
    // refused them.
    bool saveSettings(const PrintSettings &settings);
    // The current settings with the given fields replaced, stored through saveSettings; every
    // field not given (the summary fonts, logo path, printer fields, paper width and feed lines
    // among them) keeps its value. False (logged) when the store refused them.
    bool updateSettings(const PrintSettingsChanges &changes);
    // Stores and takes the defaults, the initial network printer address included.
    bool resetToDefault();

    // The record a new holder starts with: the defaults with a network printer address.
    static PrintSettings initialSettings();

private:
    PrintSettings m_settings;
};
