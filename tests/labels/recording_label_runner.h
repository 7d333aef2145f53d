#pragma once
// The label printers as the tests see them: a runner that lists the names it is given, records
// every job (image path, printer, paper in hundredths of an inch, a copy of the picture) and the
// time each started, and answers the exit code and error text the test set. While `hold` is set a
// job waits before it answers, as a slow spooler would.
#include "services/labels/label_job_runner.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QList>

namespace labeltest {

struct RecordedJob
{
    LabelPrintJob job;
    QImage image;
    bool fileExisted = false;
    qint64 endedMs = 0;
};

class RecordingLabelRunner final : public LabelJobRunner
{
public:
    RecordingLabelRunner() { clock.start(); }

    std::optional<QStringList> names = QStringList { QStringLiteral("Label Printer") };
    bool listingThrows = false;
    int exitCode = 0;
    int failFrom = 0; // the first job (1-based) that answers exit code 1; 0: none
    bool hold = false;
    bool holdListing = false;
    int listings = 0;
    int answered = 0;
    QString errorText;
    QList<RecordedJob> jobs;
    QElapsedTimer clock;

    QCoro::Task<std::optional<QStringList>> listPrinters() override
    {
        ++listings;
        if (listingThrows)
            throw std::runtime_error("the printer listing could not start");
        while (holdListing)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return std::optional<QStringList>(names); // a copy: a returned lvalue would be moved out
    }

    QCoro::Task<LabelJobOutcome> printImage(LabelPrintJob job) override
    {
        RecordedJob recorded { job, QImage(job.imagePath), QFile::exists(job.imagePath), clock.elapsed() };
        jobs.append(recorded);
        while (hold)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ++answered;
        if (failFrom > 0 && jobs.size() >= failFrom)
            co_return LabelJobOutcome { 1, QStringLiteral("paper out") };
        co_return LabelJobOutcome { exitCode, errorText };
    }
};

// Installs a fresh recording runner for one test and takes it away again.
struct RunnerScope
{
    std::shared_ptr<RecordingLabelRunner> runner = std::make_shared<RecordingLabelRunner>();
    RunnerScope() { LabelJobRunner::install(runner); }
    ~RunnerScope() { LabelJobRunner::install(nullptr); }
    RunnerScope(const RunnerScope &) = delete;
    RunnerScope &operator=(const RunnerScope &) = delete;
};

} // namespace labeltest
