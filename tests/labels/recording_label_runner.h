#pragma once
// The label printers as the tests see them: a runner that lists the names it is given, records
// every job (image path, printer, paper in hundredths of an inch, a copy of the picture) and the
// time each started, and answers the exit code and error text the test set. While `hold` is set a
// job waits before it answers, as a slow spooler would.
#include "services/label_job_runner.h"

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
    bool hold = false;
    int answered = 0;
    QString errorText;
    QList<RecordedJob> jobs;
    QElapsedTimer clock;

    QCoro::Task<std::optional<QStringList>> listPrinters() override
    {
        if (listingThrows)
            throw std::runtime_error("the printer listing could not start");
        co_return names;
    }

    QCoro::Task<LabelJobOutcome> printImage(LabelPrintJob job) override
    {
        RecordedJob recorded { job, QImage(job.imagePath), QFile::exists(job.imagePath), clock.elapsed() };
        jobs.append(recorded);
        while (hold)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ++answered;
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
