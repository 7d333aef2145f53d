/*
 * Prints a saved label picture on a named system printer and holds the runner the label service
 * uses. current returns the installed runner, or creates the system one on first use and keeps it.
 * printImage loads the picture, looks for the printer, then paints one page; a failed step becomes
 * an outcome with exit code 1 and a text.
 */
#include "services/labels/label_job_runner.h"

#include "core/clock.h"
#include "services/printing/system_printers.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>

namespace {

constexpr double kDotsPerInch = 203.0;

std::shared_ptr<LabelJobRunner> &slot()
{
    static std::shared_ptr<LabelJobRunner> runner;
    return runner;
}

bool paintLabel(QPagedPaintDevice &device, const QImage &image, const LabelPrintJob &job)
{
    // Without a usable paper size the picture sets its own at 203 dots per inch: 609 by 203 dots
    // make 3 by 1 inches. Otherwise 252 by 79 hundredths make 2.52 by 0.79 inches.
    const bool ownSize = job.paperWidth <= 0 || job.paperHeight <= 0;
    const QSizeF inches = ownSize ? QSizeF(image.width() / kDotsPerInch, image.height() / kDotsPerInch)
                                  : QSizeF(job.paperWidth / 100.0, job.paperHeight / 100.0);
    if (!device.setPageSize(QPageSize(inches, QPageSize::Inch, QStringLiteral("Custom"), QPageSize::ExactMatch)))
        return false;
    // Page size and margins are set before the painter begins, so the width and height read below
    // belong to this label's page. The picture is stretched to fill it, without keeping its
    // proportions.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The whole page, in the device's own dots.
    const QRectF page(0, 0, device.width(), device.height());
    painter.drawImage(page, image);
    return painter.end();
}

} // namespace

void LabelJobRunner::install(std::shared_ptr<LabelJobRunner> runner)
{
    slot() = std::move(runner);
}

std::shared_ptr<LabelJobRunner> LabelJobRunner::current()
{
    // Installing a null runner therefore brings the system one back at the next call.
    if (!slot())
        slot() = std::make_shared<SystemLabelJobRunner>();
    return slot();
}

QCoro::Task<std::optional<QStringList>> SystemLabelJobRunner::listPrinters()
{
    co_return SystemPrinters::names();
}

QCoro::Task<LabelJobOutcome> SystemLabelJobRunner::printImage(LabelPrintJob job)
{
    const QImage image(job.imagePath);
    if (image.isNull())
        co_return LabelJobOutcome { 1, QStringLiteral("Cannot read the label image ") + job.imagePath };
    if (!SystemPrinters::names().contains(job.printerName))
        co_return LabelJobOutcome { 1,
            QStringLiteral("Printer '") + job.printerName + QStringLiteral("' was not found") };
    const QString jobName = QStringLiteral("Label_") + QString::number(core::Clock::nowMsecsSinceEpoch());
    const auto printers = SystemPrinters::installed();
    // A missing printer list and a failed paint both end as a refused job.
    const bool printed = printers
        && printers->print(job.printerName, jobName,
            [&image, &job](QPagedPaintDevice &device) { return paintLabel(device, image, job); });
    if (!printed)
        co_return LabelJobOutcome { 1,
            QStringLiteral("The printer '") + job.printerName + QStringLiteral("' refused the job") };
    co_return LabelJobOutcome {};
}
