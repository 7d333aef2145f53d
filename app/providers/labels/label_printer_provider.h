#pragma once
// The application-wide holder of this computer's label printer setting and of the names of the
// printers labels can go to: loads the stored record (the platform defaults when none is
// stored), saves a new one, holds an unsaved one for a test print, and runs the test print.
// Created by the application root, which starts loadSettings after every build of the root;
// every label print takes the settings held at that moment. Notifications of the awaited
// operations are queued (they reach listeners right after the current step); updateSettings
// notifies at once.
#include "core/change_notifier.h"
#include "models/labels/label_printer_settings.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

class LabelPrinterProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelPrinterProvider)

public:
    // The one entry of the printer list when no printer is known.
    static inline const QString kNoPrinter = QStringLiteral("ไม่พบเครื่องพิมพ์");

    explicit LabelPrinterProvider(QObject *parent = nullptr);

    const std::optional<LabelPrinterSettings> &settings() const { return m_settings; }
    const QStringList &availablePrinters() const { return m_availablePrinters; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    // Settings are held and valid.
    bool hasSettings() const { return m_settings && m_settings->isValid(); }

    // The stored record, else the platform defaults; then the printer list. Never fails.
    QCoro::Task<void> loadSettings();
    // Holds the record without saving it.
    void updateSettings(const LabelPrinterSettings &settings);
    // The printer list again; the held settings stay. Never fails.
    QCoro::Task<void> refreshPrinters();
    // Stores and holds a valid record; false (with error set, the held settings kept) otherwise.
    QCoro::Task<bool> saveSettings(LabelPrinterSettings settings);
    // One test job with the held settings; fails with "กรุณาตั้งค่าเครื่องพิมพ์ก่อน" when they are
    // missing or invalid, and passes a print failure on (also kept as error).
    QCoro::Task<void> testPrint();

    // `name` when it is listed and not empty; else the first listed printer, or empty.
    QString getValidPrinterName(const QString &name) const;
    bool isPrinterAvailable(const QString &name) const { return m_availablePrinters.contains(name); }

private:
    // The first listed printer (or none), 40 × 30 mm, image mode, one column.
    LabelPrinterSettings _getDefaultSettingsForPlatform() const;

    QCoro::Task<void> _loadAvailablePrinters();
    void notifySoon();

    std::optional<LabelPrinterSettings> m_settings;
    QStringList m_availablePrinters;
    bool m_isLoading = false;
    std::optional<QString> m_error;
};
