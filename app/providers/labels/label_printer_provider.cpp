/*
 * Holds the label printer settings and the list of installed printers, and moves them between
 * storage, the barcode service and the listeners. Loading, refreshing, saving and test printing
 * each raise the loading flag, do their work, then drop the flag and notify. Errors are kept as
 * text for the page, and a test print also throws to its caller. Work that awaits checks an alive
 * guard before touching members again, because the provider may be gone by then.
 */
#include "providers/labels/label_printer_provider.h"

#include "core/coro.h"
#include "services/labels/label_barcode_service.h"
#include "services/storage/storage_service.h"

namespace {

const core::Logger kLog { QStringLiteral("LabelPrinterProvider") };

} // namespace

LabelPrinterProvider::LabelPrinterProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

void LabelPrinterProvider::notifySoon()
{
    // Queued, so listeners run from the event loop after the current code has returned and read
    // the state as it is by then. Qt drops the call if the object is destroyed first.
    QMetaObject::invokeMethod(this, &LabelPrinterProvider::notifyListeners, Qt::QueuedConnection);
}

LabelPrinterSettings LabelPrinterProvider::_getDefaultSettingsForPlatform() const
{
    LabelPrinterSettings defaults = LabelPrinterSettings::defaultSettings();
    // Uses the list as held at this moment, so the name stays empty while no printers are known.
    defaults.printerName = m_availablePrinters.isEmpty() ? QString() : m_availablePrinters.first();
    return defaults;
}

QCoro::Task<void> LabelPrinterProvider::_loadAvailablePrinters()
{
    auto alive = core::aliveGuard(this);
    try {
        QStringList names = co_await LabelBarcodeService::getWindowsPrinters();
        if (!alive)
            co_return;
        // The placeholder keeps the list from being empty after a load, so there is a first entry
        // to choose.
        if (names.isEmpty())
            names = QStringList { kNoPrinter };
        m_availablePrinters = names;
        notifySoon();
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        kLog.failure(QStringLiteral("Error loading available printers: ") + LabelBarcodeService::failureText(error));
        // A failed listing ends here with the placeholder and leaves m_error alone, so a caller's
        // load still counts as successful. Both callers notify once they drop the loading flag.
        m_availablePrinters = QStringList { kNoPrinter };
    }
}

QCoro::Task<void> LabelPrinterProvider::loadSettings()
{
    auto alive = core::aliveGuard(this);
    m_isLoading = true;
    m_error.reset();
    notifySoon();
    std::optional<QString> failure;
    try {
        const auto stored = StorageService::loadLabelPrinterSettings<LabelPrinterSettings>();
        // If reading storage throws, the printer listing below is skipped and the failure branch
        // puts defaults in place.
        m_settings = stored ? *stored : _getDefaultSettingsForPlatform();
        co_await _loadAvailablePrinters();
        if (!alive)
            co_return;
    } catch (const std::exception &error) {
        // Only recorded here; the members are changed after the guard has been checked.
        failure = LabelBarcodeService::failureText(error);
    }
    if (!alive)
        co_return;
    if (failure) {
        m_error = QStringLiteral("โหลดการตั้งค่าล้มเหลว: ") + *failure;
        m_settings = _getDefaultSettingsForPlatform();
        kLog.failure(QStringLiteral("Error loading label printer settings: ") + *failure);
    }
    m_isLoading = false;
    notifySoon();
}

void LabelPrinterProvider::updateSettings(const LabelPrinterSettings &settings)
{
    // Replaces the record in memory without storing it, and notifies at once rather than through
    // the queue.
    m_settings = settings;
    notifyListeners();
}

QCoro::Task<void> LabelPrinterProvider::refreshPrinters()
{
    auto alive = core::aliveGuard(this);
    m_isLoading = true;
    notifySoon();
    co_await _loadAvailablePrinters();
    if (!alive)
        co_return;
    // Settings and any earlier error text are left as they were; a refresh concerns the printer
    // list alone.
    m_isLoading = false;
    notifySoon();
}

QCoro::Task<bool> LabelPrinterProvider::saveSettings(LabelPrinterSettings settings)
{
    // Nothing in this method is awaited, so it needs no alive guard, unlike the others that raise
    // the flag.
    m_isLoading = true;
    m_error.reset();
    notifySoon();
    try {
        if (!settings.isValid())
            LabelBarcodeService::fail(QStringLiteral("การตั้งค่าไม่ถูกต้อง"));
        StorageService::saveLabelPrinterSettings(settings);
    } catch (const std::exception &error) {
        const QString text = LabelBarcodeService::failureText(error);
        m_error = QStringLiteral("บันทึกการตั้งค่าล้มเหลว: ") + text;
        m_isLoading = false;
        notifySoon();
        kLog.failure(QStringLiteral("Error saving label printer settings: ") + text);
        co_return false;
    }
    // Reached only after the write went through, so a failed save leaves the previously held
    // settings in use.
    m_settings = settings;
    m_isLoading = false;
    notifySoon();
    co_return true;
}

QCoro::Task<void> LabelPrinterProvider::testPrint()
{
    if (!hasSettings())
        LabelBarcodeService::fail(QStringLiteral("กรุณาตั้งค่าเครื่องพิมพ์ก่อน"));
    auto alive = core::aliveGuard(this);
    // A copy in this coroutine's frame, so updateSettings() during the print cannot change the
    // record being printed.
    const LabelPrinterSettings settings = *m_settings;
    m_isLoading = true;
    m_error.reset();
    notifySoon();
    std::optional<QString> failure;
    std::exception_ptr raised;
    try {
        QCoro::Task<void> print = LabelBarcodeService::printTest(settings);
        co_await std::move(print);
    } catch (const std::exception &error) {
        failure = LabelBarcodeService::failureText(error);
        // Kept until the flag and error text are updated, so the caller sees the exception only
        // after the provider's state is settled.
        raised = std::current_exception();
    }
    if (alive) {
        // Also clears the error when the print succeeded, since the failure is then empty.
        m_error = failure;
        m_isLoading = false;
        notifySoon();
    }
    // Outside the guard on purpose of order: the caller gets the exception even if the provider
    // was destroyed during the print.
    if (raised)
        std::rethrow_exception(raised);
}

QString LabelPrinterProvider::getValidPrinterName(const QString &name) const
{
    // A name that is still listed is kept; otherwise the first entry stands in. With A and B
    // listed, "B" stays B and "C" becomes A.
    if (!name.isEmpty() && m_availablePrinters.contains(name))
        return name;
    return m_availablePrinters.isEmpty() ? QString() : m_availablePrinters.first();
}
