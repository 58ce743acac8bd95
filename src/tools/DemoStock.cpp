// Stock of the demo company: balances per material, warehouse, place and batch, received and issued oldest
// batch first.
#include <algorithm>

#include "tools/DemoGenerator.h"

namespace demodata {

int Generator::Receive(int sku, int stock, int place, Day day, int billId, Qty qty, Money value) {
    const auto& m = MaterialOf(sku);
    std::string batch, kfDate;
    int kfPeriod = 0;
    if (m.def->shelfLifeDays > 0) {
        auto ymd = FromDay(day);
        char text[32];
        std::snprintf(text, sizeof text, "%04d%02u%02u-%03d", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), billId % 1000);
        batch = text;
        kfDate = DateText(day - rng_.Int(10, 90));
        kfPeriod = m.def->shelfLifeDays;
    }
    auto key = std::make_tuple(sku, stock, place, batch);
    auto [it, added] = bucketIndex_.try_emplace(key, static_cast<int>(buckets_.size()));
    if (added) buckets_.push_back({sku, stock, place, batch, kfDate, kfPeriod, 0, 0, false});
    int index = it->second;
    auto& b = buckets_[index];
    b.qty += qty;
    b.value += value;
    if (!b.active) {
        b.active = true;
        fifo_[sku][stock].push_back(index);
    }
    avail_[sku][stock] += qty;
    if (Stocks()[stock - 1].type == 500) onHand_[sku] += qty;
    return index;
}

// Oldest batches leave first; the last unit of a batch takes the rest of its value, so none is left behind.
std::vector<Generator::Piece> Generator::Issue(int sku, int stock, Qty qty) {
    std::vector<Piece> pieces;
    auto& queue = fifo_[sku][stock];
    while (qty > 0 && !queue.empty()) {
        auto& b = buckets_[queue.front()];
        Qty take = std::min(qty, b.qty);
        Money cost = take == b.qty ? b.value : RoundDiv(b.value * take, b.qty);
        b.qty -= take;
        b.value -= cost;
        pieces.push_back({queue.front(), take, cost});
        qty -= take;
        avail_[sku][stock] -= take;
        if (Stocks()[stock - 1].type == 500) onHand_[sku] -= take;
        if (b.qty == 0) {
            b.active = false;
            queue.pop_front();
        }
    }
    return pieces;
}

// The ordinary warehouse holding most of a material; 0 when none holds any.
int Generator::BestStock(int sku) const {
    int best = 0;
    for (const auto& s : Stocks())
        if (s.type == 500 && avail_[sku][s.id] > 0 && (best == 0 || avail_[sku][s.id] > avail_[sku][best]))
            best = s.id;
    return best;
}

}  // namespace demodata
