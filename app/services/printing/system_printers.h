#pragma once
// The operating system's printers as the core sees them: their names and one print job of pages
// painted on a paged device. The program installs the Qt Print Support implementation at
// start-up (QtSystemPrinters); without one there are no printers and every job is refused.
#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class SystemPrinters
{
public:
    // Paints every page of a job on the device (turning pages itself); false stops the job.
    using PagePainter = std::function<bool(QPagedPaintDevice &device)>;

    virtual ~SystemPrinters() = default;

    virtual QStringList printerNames() const = 0;
    // The system's default printer; empty when it has none.
    virtual QString defaultPrinterName() const { return QString(); }
    // One job named `jobName` on the printer of exactly that name, without a dialog; true when the
    // printer accepted it.
    virtual bool print(const QString &printerName, const QString &jobName, const PagePainter &pages) = 0;
    // True when the printers apply one page size to a whole job (CUPS sends the job's last page
    // size as its paper), so a document of pages of differing sizes must be sent as one page.
    virtual bool onePageSizePerJob() const { return false; }

    static void install(std::shared_ptr<SystemPrinters> printers);
    static std::shared_ptr<SystemPrinters> installed();

    // The installed printers' names; empty without an implementation.
    static QStringList names();
    static QString defaultName();
};
