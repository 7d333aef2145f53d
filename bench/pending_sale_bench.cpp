// The record a checkout writes between the tap and the post: a 100-line sale with its body, its
// cart and its key, sealed into the encrypted store in one write.
#include "models/selling/pending_sale.h"
#include "models/selling/sale_request.h"
#include "services/selling/pending_sale_store.h"
#include "store_bench_main.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

void BM_PendingSaleWrite(benchmark::State &state)
{
    HeldBill cart;
    for (int i = 0; i < int(state.range(0)); ++i) {
        CartItem item;
        item.productId = i + 1;
        item.productName = QStringLiteral("สินค้าทดสอบ %1").arg(i + 1);
        item.quantity = 1 + i % 3;
        item.price = 10.5 + i;
        item.useTax = i % 2 == 0;
        cart.items.append(item);
        cart.total += item.total();
    }
    cart.payments.append(Payment { 1, QStringLiteral("เงินสด"), cart.total });
    SaleRequest request;
    request.items = cart.items;
    request.payments = cart.payments;
    request.total = cart.total;
    request.receivedAmount = cart.total;
    request.shiftId = 7;
    const QJsonObject body = request.toJson();
    for (auto _ : state) {
        const PendingSale pending = PendingSale::make(body, cart, 3, QDateTime::currentDateTimeUtc());
        PendingSaleStore::save(pending);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_PendingSaleWrite)->Arg(100)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runStoreBenchmarks(argc, argv);
}
