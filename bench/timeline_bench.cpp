// The booking views painted at 1366×768 as their screens' paint after a load does: the day
// timeline of 100 resources and 100 bookings, and one resource's month of 500 bookings.
#include "screens/bookings/resource_month_view.h"
#include "screens/bookings/resource_timeline_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void BM_ResourceTimeline(benchmark::State &state)
{
    const int count = int(state.range(0));
    QList<Resource> resources;
    QList<Booking> bookings;
    // A fixed date keeps the painted day the same whenever the benchmark runs.
    const QDate day(2026, 12, 16);
    for (int i = 0; i < count; ++i) {
        Resource resource;
        resource.id = i + 1;
        resource.name = QStringLiteral("ห้องคาราโอเกะหมายเลข %1").arg(i + 1);
        resource.description = QStringLiteral("ชั้น %1 ฝั่งทิศเหนือ").arg(i % 4 + 1);
        resources.append(resource);
        Booking booking;
        booking.resourceId = i + 1;
        booking.customer = BookingCustomer { i, QStringLiteral("คุณลูกค้า %1").arg(i), std::nullopt };
        // Starts run from 08:00 to 17:30, with odd indexes on the half hour: index 13 starts at
        // 11:30 and ends at 13:00. The latest booking ends at 19:00, so none crosses midnight.
        booking.startTime = QDateTime(day, QTime(8 + i % 10, (i % 2) * 30));
        booking.endTime = booking.startTime.addSecs(90 * 60);
        // Indexes 0, 3, 6 and so on are pending, so both statuses are painted.
        booking.status = i % 3 ? QStringLiteral("confirmed") : QStringLiteral("pending");
        booking.services.append(BookingServiceItem { std::nullopt, QStringLiteral("ร้องเพลง 2 ชั่วโมง") });
        bookings.append(booking);
    }
    ResourceTimelineView view;
    view.setVisiblePart(QRect(0, 0, 1366, 768));
    QImage canvas(1366, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Handing over the data is timed together with the painting; the lists and the canvas are
        // made once, outside the loop.
        view.show(resources, bookings, timeline::WorkingSpan {});
        view.render(&canvas, QPoint(), QRegion(0, 0, 1366, 768));
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_ResourceTimeline)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_MonthlySchedule(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QDate month(2026, 12, 1);
    QList<Booking> bookings;
    for (int i = 0; i < count; ++i) {
        Booking booking;
        booking.id = i + 1;
        booking.resourceId = 1;
        booking.customer = BookingCustomer { i, QStringLiteral("คุณลูกค้าประจำ %1").arg(i), std::nullopt };
        // The day moves on with each index and the hour after each full pass of 31: index 100
        // falls on 8 December at 11:00 local time. The hour wraps after 12 passes, so index 372
        // shares its day and start with index 0. The conversion to UTC comes last, so these hours
        // are local ones.
        booking.startTime = QDateTime(month.addDays(i % 31), QTime(8 + i / 31 % 12, (i % 2) * 30)).toUTC();
        booking.endTime = booking.startTime.addSecs(45 * 60);
        booking.status = i % 3 ? QStringLiteral("confirmed") : QStringLiteral("pending");
        bookings.append(booking);
    }
    ResourceMonthView view;
    // The view is never shown in a window, so its size is set here to match the canvas.
    view.resize(1366, 768);
    QImage canvas(1366, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.show(month, bookings, QDate(2026, 12, 16));
        view.render(&canvas, QPoint(), QRegion(0, 0, 1366, 768));
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_MonthlySchedule)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, whose constructor picks the platform plug-in. A value already
    // in the environment wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
