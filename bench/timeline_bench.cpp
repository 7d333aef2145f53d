// The day timeline of 100 resources and 100 bookings laid out and painted at 1366×768, as the
// screen's first paint after a load does.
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
        booking.startTime = QDateTime(day, QTime(8 + i % 10, (i % 2) * 30));
        booking.endTime = booking.startTime.addSecs(90 * 60);
        booking.status = i % 3 ? QStringLiteral("confirmed") : QStringLiteral("pending");
        booking.services.append(BookingServiceItem { std::nullopt, QStringLiteral("ร้องเพลง 2 ชั่วโมง") });
        bookings.append(booking);
    }
    ResourceTimelineView view;
    view.setVisiblePart(QRect(0, 0, 1366, 768));
    QImage canvas(1366, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.show(resources, bookings, timeline::WorkingSpan {});
        view.render(&canvas, QPoint(), QRegion(0, 0, 1366, 768));
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_ResourceTimeline)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
