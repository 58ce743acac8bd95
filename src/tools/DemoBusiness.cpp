// The kinds of documents the demo company makes, one at a time: orders, receipts and shipments against them,
// invoices for what moved, receipts and payments of what is owed, and other stock movements.
#include <algorithm>

#include "tools/DemoGenerator.h"

namespace demodata {

bool Generator::SalesOrder(Day day, bool inStockOnly) {
    // A few customers buy much more often than the rest.
    double u = rng_.Unit();
    // Squaring the draw favours low indices: u below 0.5 gives u*u below 0.25, so half of all
    // orders go to the first quarter of customers (index under 25 of 100).
    auto index = static_cast<int>(static_cast<double>(customers_.size()) * u * u);
    const auto& customer = customers_[index];
    double rate = Rate(customer.currency);
    OpenOrder order;
    order.date = day;
    // Ready the same day when urgent_ is set or with 30% chance; otherwise ready 1 to 4 days
    // later.
    order.ready = urgent_ || rng_.Chance(0.3) ? day : day + rng_.Int(1, 4);
    order.partner = index;
    double draw = rng_.Unit();
    // Number of lines: 1 with 35% chance, 2 with 30%, 3 with 18%, 4 with 10%, and 5 or 6 with the
    // remaining 7%.
    int wanted = draw < 0.35 ? 1 : draw < 0.65 ? 2 : draw < 0.83 ? 3 : draw < 0.93 ? 4 : rng_.Int(5, 6);
    // Four attempts per wanted line; picks that are skipped (no stock, already in the order) still
    // use an attempt, so an order can end up with fewer lines than wanted, or with none.
    for (int attempt = 0; attempt < wanted * 4 && static_cast<int>(order.lines.size()) < wanted; ++attempt) {
        int sku = rng_.Pick(sellable_);
        if (inStockOnly && onHand_[sku] <= 0) continue;
        if (std::any_of(order.lines.begin(), order.lines.end(),
                        [&](const OrderLine& l) { return l.sku == sku; }))
            continue;
        const auto& m = MaterialOf(sku);
        // A quantity of 4% to 25% of the material's lot, and at least 1: a lot of 200 gives 8 to
        // 50.
        Qty qty = std::max<Qty>(1, static_cast<Qty>(m.def->lot * rng_.Between(0.04, 0.25)));
        // At least one pack is needed, so that rounding down to whole packs never reaches 0; 60%
        // of such lines are rounded.
        if (qty >= m.pack && rng_.Chance(0.6)) qty = qty / m.pack * m.pack;
        // With inStockOnly the line never asks for more than is on hand, which is positive here
        // because of the earlier skip.
        if (inStockOnly) qty = std::min(qty, onHand_[sku]);
        Money basePrice = Scale(m.def->saleCents, rng_.Between(0.9, 1.03));
        OrderLine line;
        line.sku = sku;
        line.qty = qty;
        // priceFor is in the customer's currency: the base price divided by the rate, and at least
        // 1.
        line.priceFor = std::max<Money>(1, Scale(basePrice, 1.0 / rate));
        // Only base-currency partners are charged tax.
        line.taxRate = customer.currency == kBaseCurrency ? kVat : 0;
        order.lines.push_back(line);
    }
    // With no line there is no order and nothing is written.
    if (order.lines.empty()) return false;
    double style = rng_.Unit();
    // The last argument is one of three codes, picked with 85%, 12% and 3% chance.
    WriteOrder(kSales, order, day, style < 0.85 ? 20302 : style < 0.97 ? 20301 : 20304);
    return true;
}

// Buys what open sales orders and a reserve of one usual lot need beyond stock and open purchases, from the
// supplier of the most pressing material; with nothing short, a supplier's usual lot of a few materials.
bool Generator::PurchaseOrder(Day day) {
    auto shortfall = [&](int sku) {
        // Open sales demand plus a reserve of one lot, less what is on hand and on order; a
        // positive value means the material is short.
        return demand_[sku] + MaterialOf(sku).def->lot - onHand_[sku] - onOrder_[sku];
    };
    int worst = -1;
    // Starting at 0 means only a material with a positive shortfall can be picked, and worst stays
    // -1 when none is short. For example, demand 50, lot 100, on hand 80 and nothing on order give
    // a shortfall of 70 and a ratio of 0.7.
    double worstRatio = 0;
    for (int sku : sellable_) {
        double ratio = static_cast<double>(shortfall(sku)) / MaterialOf(sku).def->lot;
        if (ratio > worstRatio) {
            worst = sku;
            worstRatio = ratio;
        }
    }
    OpenOrder order;
    order.date = day;
    order.ready = urgent_ ? day : day + rng_.Int(2, 7);
    std::vector<std::pair<int, Qty>> wanted;
    if (worst >= 0) {
        const auto& m = MaterialOf(worst);
        // The preferred supplier of the most pressing material is chosen with 80% chance;
        // otherwise its other supplier.
        order.partner = rng_.Chance(0.8) ? m.preferredSupplier : m.otherSupplier;
        for (int sku : sellable_) {
            const auto& other = MaterialOf(sku);
            bool supplies = other.preferredSupplier == order.partner || other.otherSupplier == order.partner;
            // Every short material of this supplier joins, in sellable_ order up to six lines, for
            // its shortfall plus up to half a lot, rounded up to whole packs: a shortfall of 70,
            // lot 100 and draw 0.2 give 90, which becomes 96 with a pack of 12.
            if ((sku == worst || supplies) && shortfall(sku) > 0 && wanted.size() < 6)
                wanted.emplace_back(
                    sku, RoundUp(shortfall(sku) + static_cast<Qty>(other.def->lot * rng_.Between(0, 0.5)),
                                 other.pack));
        }
    } else {
        // With nothing short, a random supplier gets one to three materials of its own group, each
        // for 50% to 150% of a lot plus one, in whole packs.
        order.partner = rng_.Int(0, static_cast<int>(suppliers_.size()) - 1);
        int group = suppliers_[order.partner].group;
        int count = rng_.Int(1, 3);
        for (int attempt = 0; attempt < 20 && static_cast<int>(wanted.size()) < count; ++attempt) {
            int sku = rng_.Pick(sellable_);
            const auto& m = MaterialOf(sku);
            bool dup =
                std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first == sku; });
            if (m.def->group == group && !dup)
                wanted.emplace_back(
                    sku, RoundUp(static_cast<Qty>(m.def->lot * rng_.Between(0.5, 1.5)) + 1, m.pack));
        }
        // When 20 picks found nothing of that group, one lot of any material is ordered instead.
        if (wanted.empty()) {
            int sku = rng_.Pick(sellable_);
            wanted.emplace_back(sku, RoundUp(MaterialOf(sku).def->lot, MaterialOf(sku).pack));
        }
    }
    const auto& supplier = suppliers_[order.partner];
    for (auto [sku, qty] : wanted) {
        OrderLine line;
        line.sku = sku;
        line.qty = qty;
        Money basePrice = Scale(MaterialOf(sku).def->orderCents, rng_.Between(0.96, 1.04));
        line.priceFor = std::max<Money>(1, Scale(basePrice, 1.0 / Rate(supplier.currency)));
        line.taxRate = supplier.currency == kBaseCurrency ? kVat : 0;
        order.lines.push_back(line);
    }
    WriteOrder(kPurchase, order, day, 0);
    return true;
}

bool Generator::PurchaseReceipt(Day day) {
    auto& orders = open_[kPurchase];
    // Takes the first order FirstReady finds for this day; with none, no receipt is made.
    auto found = orders.FirstReady(day);
    if (found == orders.end()) return false;
    auto& order = found->second;
    const auto& supplier = suppliers_[order.partner];
    double rate = Rate(supplier.currency);
    int bill = StockBill(kTranPurchaseReceipt, "WGRK", day, supplier.id, 0, supplier.dept, supplier.emp, "");
    int entry = 0;
    for (auto& line : order.lines) {
        if (line.Remaining() <= 0) continue;
        Qty qty = line.Remaining();
        // 15% of lines arrive in part, 40% to 80% of what remains and at least 1; the rest stays
        // open for a later receipt.
        if (rng_.Chance(0.15)) qty = std::max<Qty>(1, static_cast<Qty>(qty * rng_.Between(0.4, 0.8)));
        const auto& m = MaterialOf(line.sku);
        Location at = m.home;
        // Materials of groups 1, 2 and 4 go to the east stock with 20% chance and to the west
        // stock with 15%; otherwise they go to their home place.
        if (m.def->group == 1 || m.def->group == 2 || m.def->group == 4) {
            double draw = rng_.Unit();
            if (draw < 0.2)
                at = {kEastStock, 0};
            else if (draw < 0.35)
                at = {kWestStock, 0};
        }
        // The value is in the base currency: the quantity times the unit price in the supplier's
        // currency, scaled by the rate.
        Money value = Scale(qty * line.priceFor, rate);
        int bucket = Receive(line.sku, at.stock, at.place, day, bill, qty, value);
        StockEntry(bill, ++entry, buckets_[bucket], qty, value,
                   {kSourcePurchaseOrder, order.id, line.entry, 0, 0});
        line.done += qty;
        // Lowering onOrder_ by what arrived feeds back into PurchaseOrder's shortfall.
        onOrder_[line.sku] -= qty;
        CommitOrderLine(kPurchase, order, line);
        // The receipt line now waits in pending_ until Invoice bills it.
        pending_[kPurchase].Add(order.partner,
                                {bill, entry, line.sku, qty, value, line.priceFor, line.taxRate});
    }
    Count(entry);
    CloseIfDone(kPurchase, found);
    return true;
}

// Ships the oldest ready sales order that has something in stock (then the newest, which today's in-stock
// order is), from the warehouse holding most of each material.
bool Generator::Shipment(Day day) {
    auto& orders = open_[kSales];
    // An order can ship when it is ready and at least one unfinished line has stock in some
    // warehouse.
    auto shippable = [&](const OpenOrder& o) {
        return o.ready <= day && std::any_of(o.lines.begin(), o.lines.end(), [&](const OrderLine& l) {
                   return l.Remaining() > 0 && BestStock(l.sku) > 0;
               });
    };
    auto pick = orders.end();
    auto at = orders.begin();
    // Looks at no more than the first 40 orders in their map order, then at the last order.
    for (int i = 0; i < 40 && at != orders.end() && pick == orders.end(); ++i, ++at)
        if (shippable(at->second)) pick = at;
    if (pick == orders.end() && !orders.empty() && shippable(std::prev(orders.end())->second))
        pick = std::prev(orders.end());
    if (pick == orders.end()) return false;

    auto& order = pick->second;
    const auto& customer = customers_[order.partner];
    double rate = Rate(customer.currency);
    int bill = StockBill(kTranShipment, "XSCK", day, 0, customer.id, customer.dept, customer.emp, "");
    int entry = 0;
    for (auto& line : order.lines) {
        int stock = line.Remaining() > 0 ? BestStock(line.sku) : 0;
        if (stock == 0) continue;
        // Never more than the line still needs, nor more than that warehouse holds.
        Qty qty = std::min(line.Remaining(), Available(line.sku, stock));
        if (rng_.Chance(0.15)) qty = std::max<Qty>(1, static_cast<Qty>(qty * rng_.Between(0.5, 0.9)));
        // Issue may take the quantity from several buckets; each piece becomes its own entry with
        // its own cost, and the sale values are converted to the base currency by the rate.
        for (const auto& piece : Issue(line.sku, stock, qty)) {
            Money salePrice = Scale(line.priceFor, rate);
            Money saleAmount = Scale(piece.qty * line.priceFor, rate);
            StockEntry(bill, ++entry, buckets_[piece.bucket], piece.qty, piece.cost,
                       {kSourceSalesOrder, order.id, line.entry, salePrice, saleAmount});
            pending_[kSales].Add(order.partner,
                                 {bill, entry, line.sku, piece.qty, piece.cost, line.priceFor, line.taxRate});
        }
        line.done += qty;
        // Lowering demand_ by what shipped feeds back into PurchaseOrder's shortfall.
        demand_[line.sku] -= qty;
        CommitOrderLine(kSales, order, line);
    }
    Count(entry);
    CloseIfDone(kSales, pick);
    return true;
}

// Invoices what the longest-waiting partner received or was shipped, up to ten lines at a time.
bool Generator::Invoice(Side side, Day day) {
    auto& pending = pending_[side];
    if (pending.queue.empty()) return false;
    // The partner at the front of the queue is billed first, and it leaves the queue only when
    // nothing of it is left waiting.
    int partnerIndex = pending.queue.front();
    auto& waiting = pending.byPartner[partnerIndex];
    const auto& partner = Partners(side)[partnerIndex];
    double rate = Rate(partner.currency);
    // At most ten lines per invoice: 23 waiting lines take three invoices of 10, 10 and 3 lines.
    std::size_t count = std::min<std::size_t>(10, waiting.size());

    int id = ++nextInvoice_[side];
    std::string billNo = Numbered(side == kSales ? "XSFP" : "CGFP", id, 6);
    // Base-currency partners get invoice type 1 with 70% chance; foreign-currency partners always
    // get type 2.
    int invoiceType = partner.currency == kBaseCurrency && rng_.Chance(0.7) ? 1 : 2;
    auto header = out_.Row(side == kSales ? Table::SalesInvoice : Table::PurchaseInvoice);
    header.Put(id)
        .Put(billNo)
        .Put(DateText(day))
        .Put(partner.id)
        .Put(partner.currency)
        .Put(rate)
        .Put(invoiceType)
        .Put(partner.dept)
        .Put(partner.emp)
        .Put(side == kSales ? kSalesUser : kPurchaseUser);
    PutCheck(header, day, kFinanceUser);

    Money totalFor = 0, total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& line = waiting[i];
        auto entry = out_.Row(side == kSales ? Table::SalesInvoiceEntry : Table::PurchaseInvoiceEntry);
        entry.Put(id).Put(static_cast<int>(i) + 1);
        auto a = PutPricedLine(entry, line.sku, line.qty, line.priceFor, line.taxRate, rate);
        entry.Put(Yuan(a.allAmount)).Put(line.bill).Put(line.entry);
        // Sales invoice lines also carry the cost of what was shipped.
        if (side == kSales) entry.Put(Yuan(line.cost));
        totalFor += a.allFor;
        total += a.allAmount;
    }
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(count));
    if (waiting.empty()) {
        pending.queue.pop_front();
        // The queued mark is reset together with leaving the queue.
        pending.queued[partnerIndex] = 0;
    }
    Contact(side, 1, partnerIndex, day, id, billNo, totalFor, total, 0, 0);
    Count(static_cast<long>(count));
    return true;
}

// A receipt from a customer, or a payment to a supplier, of all or a round part of what is owed.
bool Generator::Settle(Side side, Day day) {
    auto& owed = owed_[side];
    if (owed.open.empty()) return false;
    // Any partner that has a balance open can be picked, each with the same chance.
    int partnerIndex = rng_.Pick(owed.open);
    const auto& partner = Partners(side)[partnerIndex];
    Money balance = owed.owed[partnerIndex];
    Money amountFor = balance;
    if (rng_.Chance(0.45)) {
        // In 45% of cases a part is settled: 30% to 90% of the balance, rounded down to whole
        // steps. A balance of 2,345,678 cents with a draw of 0.5 gives 1,172,839, which becomes
        // 1,000,000. When the part rounds to 0, the whole balance is settled.
        Money part = static_cast<Money>(static_cast<double>(balance) * rng_.Between(0.3, 0.9));
        Money step = part >= 1000000 ? 1000000 : part >= 100000 ? 10000 : 100;
        part = part / step * step;
        if (part > 0) amountFor = part;
    }
    double rate = Rate(partner.currency);
    Money amount = Scale(amountFor, rate);
    int settleType = 2, account = kBankAccounts[rng_.Int(0, 1)];
    // Foreign currency goes to the foreign bank account as type 2. Base-currency amounts under
    // 200,000 cents go in cash with 60% chance; otherwise type 2 with 65% chance, type 3 for draws
    // under 0.9 or any amount under 5,000,000 cents, and type 4 for the rest.
    if (partner.currency != kBaseCurrency) {
        account = kForeignBankAccount;
    } else if (amount < 200000 && rng_.Chance(0.6)) {
        settleType = 1;
        account = kCashAccount;
    } else {
        double draw = rng_.Unit();
        settleType = draw < 0.65 ? 2 : (draw < 0.9 || amount < 5000000) ? 3 : 4;
    }
    int id = ++nextRpBill_;
    std::string billNo = Numbered(side == kSales ? "SKD" : "FKD", id, 6);
    auto row = out_.Row(Table::RpBill);
    row.Put(id)
        .Put(billNo)
        .Put(side == kSales ? 1 : 0)
        .Put(DateText(day))
        .Put(side == kSales ? partner.id : 0)
        .Put(side == kSales ? 0 : partner.id)
        .Put(partner.currency)
        .Put(rate)
        .Put(Yuan(amountFor))
        .Put(Yuan(amount))
        .Put(settleType)
        .Put(account)
        .Put(partner.dept)
        .Put(partner.emp)
        .Put(kFinanceUser);
    PutCheck(row, day, 2);
    // Receipts raise cash_ and payments lower it, by the amount in the base currency.
    cash_ += side == kSales ? amount : -amount;
    Contact(side, 2, partnerIndex, day, id, billNo, 0, 0, amountFor, amount);
    Count(0);
    return true;
}

// Stocktaking gains, and samples put on show.
bool Generator::OtherIn(Day day) {
    bool sample = rng_.Chance(0.4);
    int sku = rng_.Pick(sellable_);
    // A sample must be of group 4 or above; up to 30 more picks look for such a material.
    for (int attempt = 0; sample && attempt < 30 && MaterialOf(sku).def->group < 4; ++attempt)
        sku = rng_.Pick(sellable_);
    const auto& m = MaterialOf(sku);
    // When no such material turned up, the movement becomes a stocktaking gain at the material's
    // home place.
    sample = sample && m.def->group >= 4;
    Location at = sample ? Location{kSampleStock, 0} : m.home;
    // A sample is one unit; a gain is 1 up to the pack size, where the upper bound is at least 3.
    Qty qty = sample ? 1 : rng_.Int(1, static_cast<int>(std::max<Qty>(3, m.pack)));
    int bill = StockBill(kTranOtherIn, "QTRK", day, 0, 0, kWarehouseDept, rng_.Pick(Storekeepers()),
                         sample ? "样品入库" : "盘盈入库");
    // Valued at the material's order price in cents, without a rate.
    Money value = qty * m.def->orderCents;
    int bucket = Receive(sku, at.stock, at.place, day, bill, qty, value);
    StockEntry(bill, 1, buckets_[bucket], qty, value, {});
    Count(1);
    return true;
}

// Office use and stocktaking losses from ordinary warehouses, or a sample taken off show.
bool Generator::OtherOut(Day day) {
    int sku = -1, stock = 0;
    const char* note = "办公领用";
    // With 30% chance the first material that has sample stock is taken off show.
    if (rng_.Chance(0.3)) {
        for (int s : sellable_)
            if (Available(s, kSampleStock) > 0) {
                sku = s;
                stock = kSampleStock;
                note = "样品领用";
                break;
            }
    }
    // Otherwise up to ten random picks look for a material with stock in some warehouse.
    for (int attempt = 0; sku < 0 && attempt < 10; ++attempt) {
        int s = rng_.Pick(sellable_);
        if (int best = BestStock(s); best > 0) {
            sku = s;
            stock = best;
            note = rng_.Chance(0.5) ? "办公领用" : "盘亏出库";
        }
    }
    // When nothing was found, no bill is written.
    if (sku < 0) return false;
    // One unit from sample stock, otherwise 1 to 3, and never more than that warehouse holds.
    Qty qty = std::min<Qty>(Available(sku, stock), stock == kSampleStock ? 1 : rng_.Int(1, 3));
    int bill = StockBill(kTranOtherOut, "QTCK", day, 0, 0, kWarehouseDept, rng_.Pick(Storekeepers()), note);
    int entry = 0;
    for (const auto& piece : Issue(sku, stock, qty))
        StockEntry(bill, ++entry, buckets_[piece.bucket], piece.qty, piece.cost, {});
    Count(entry);
    return true;
}

}  // namespace demodata
