#pragma once
// The platform step behind label printing: the names of the printers labels can go to, and one
// print of a label image on a named printer at a paper size in hundredths of an inch. The
// program's own runner prints through SystemPrinters (the operating system's printers); tests
// install a recording runner. A job answers like a finished process: exit code 0 when the
// printer took the page, otherwise another code and the error text. Failures to start the
// step at all are thrown.
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct LabelPrintJob
{
    QString imagePath;
    QString printerName;
    int paperWidth = 0; // hundredths of an inch
    int paperHeight = 0;
};

struct LabelJobOutcome
{
    int exitCode = 0;
    QString errorText;
};

class LabelJobRunner
{
public:
    virtual ~LabelJobRunner() = default;

    // The printers' names in the system's order; none when the listing ended with a failure.
    virtual QCoro::Task<std::optional<QStringList>> listPrinters() = 0;
    virtual QCoro::Task<LabelJobOutcome> printImage(LabelPrintJob job) = 0;

    // The runner every label print uses: the installed one, else the system printers' runner.
    static void install(std::shared_ptr<LabelJobRunner> runner);
    static std::shared_ptr<LabelJobRunner> current();
};

// Prints through SystemPrinters: the picture fills a page of the paper size (the whole paper at
// 203 dots per inch); with a paper size of 0 it is drawn at its own size at 203 dots per inch.
class SystemLabelJobRunner final : public LabelJobRunner
{
public:
    QCoro::Task<std::optional<QStringList>> listPrinters() override;
    QCoro::Task<LabelJobOutcome> printImage(LabelPrintJob job) override;
};
