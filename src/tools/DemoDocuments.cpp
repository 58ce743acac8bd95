// Rows of the demo set's documents: order, stock bill and ledger rows as the business makes them, and the
// orders held back until their state is final.
#include <algorithm>
#include <stdexcept>

#include "tools/DemoGenerator.h"

namespace demodata {

// Ids must arrive consecutively, because an order's place in held_ is its id minus first_, the id
// at the front.
void HeldOrders::Hold(int id, RowBatch rows) {
    if (id != first_ + static_cast<int>(held_.size())) throw std::logic_error("orders are held in id order");
    held_.push_back({std::move(rows), false});
}

// Overwrites the last cell of the entry's row, which WriteOrder wrote as 0, with the executed
// quantity. Row 0 is the header, so entry n is row n.
void HeldOrders::Commit(int id, int entry, Qty done) {
    held_[static_cast<std::size_t>(id - first_)].rows.LastOf(static_cast<std::size_t>(entry)) =
        RowBatch::Cell::Double(static_cast<double>(done));
}

// Marks the header's state cell, written as 0 by WriteOrder, as 1. It then writes every closed
// order at the front, so rows leave in id order. With orders 5, 6 and 7 held, closing 6 writes
// nothing; closing 5 then writes 5 and 6 and leaves first_ at 7.
void HeldOrders::Close(int id, RowWriter& out) {
    auto& order = held_[static_cast<std::size_t>(id - first_)];
    order.rows.LastOf(0) = RowBatch::Cell::Integer(1);
    order.closed = true;
    while (!held_.empty() && held_.front().closed) {
        out.Append(held_.front().rows);
        held_.pop_front();
        ++first_;
    }
}

// Writes every order still held, in id order and with its state as it stands, and moves first_
// past them.
void HeldOrders::Release(RowWriter& out) {
    for (const auto& order : held_) out.Append(order.rows);
    first_ += static_cast<int>(held_.size());
    held_.clear();
}

// An order waits in waiting_ until its ready day; Advance then moves its id into ready_.
void OpenOrders::Add(OpenOrder order) {
    waiting_.emplace(order.ready, order.id);
    orders_.emplace(order.id, std::move(order));
}

// Drops the id from ready_ only. An entry still in waiting_ is skipped later by Advance, because
// the id is no longer in orders_.
OpenOrders::Map::iterator OpenOrders::Erase(Map::iterator at) {
    ready_.erase(at->first);
    return orders_.erase(at);
}

// Moves each waiting id whose day is at most the given day into ready_. An id already moved stays
// ready even if a later call passes an earlier day.
void OpenOrders::Advance(Day day) {
    while (!waiting_.empty() && waiting_.top().first <= day) {
        const int id = waiting_.top().second;
        waiting_.pop();
        if (orders_.count(id)) ready_.insert(id);
    }
}

OpenOrders::Map::iterator OpenOrders::FirstReady(Day day) {
    Advance(day);
    return ready_.empty() ? orders_.end() : orders_.find(*ready_.begin());
}

std::size_t OpenOrders::ReadyCount(Day day) {
    Advance(day);
    return ready_.size();
}

// Documents older than a few days are checked; recent and future ones are often still waiting.
void Generator::PutCheck(RowBatch::Builder& row, Day day, int checker) {
    // Checked if the document is at least three days old, with even odds up to today, and with
    // chance 0.15 otherwise, future days included. The || short-circuits, so how many random draws
    // are taken depends on the day; changing the order changes every later draw and so the set a
    // seed gives.
    bool checked = day <= today_ - 3 || (day <= today_ && rng_.Chance(0.5)) || rng_.Chance(0.15);
    if (checked) {
        // The check comes 0 to 2 days after the document, but not after today unless the document
        // itself is later. For day = today − 1 plus 2, it is capped to today; for a future day,
        // the cap is the day itself.
        Day when = std::min(day + rng_.Int(0, 2), std::max(day, today_));
        row.Put(1).Put(checker).Put(DateText(when));
    } else {
        // An unchecked document has flag 0, checker 0 and no check date.
        row.Put(0).Put(0).Null();
    }
}

// A sales order carries its sale style (extra). The order's state and its lines' executed quantities start
// at nothing; the order's rows are held until it is done.
void Generator::WriteOrder(Side side, OpenOrder& order, Day day, int extra) {
    const auto& partner = Partners(side)[order.partner];
    double rate = Rate(partner.currency);
    // Order ids count separately for each side and fix the order's number: "XSDD" or "CGDD" and
    // the id to six digits.
    order.id = ++nextOrder_[side];
    RowBatch rows;
    auto header = rows.Add(side == kSales ? Table::SalesOrder : Table::PurchaseOrder);
    header.Put(order.id)
        .Put(Numbered(side == kSales ? "XSDD" : "CGDD", order.id, 6))
        .Put(DateText(day))
        .Put(partner.id)
        .Put(partner.currency)
        .Put(rate)
        .Put(partner.dept)
        .Put(partner.emp)
        .Put(side == kSales ? kSalesUser : kPurchaseUser);
    PutCheck(header, day, side == kSales ? 7 : 4);
    header.Put("");
    if (side == kSales) header.Put(extra);
    // The order's state, 0 until Close sets it to 1.
    header.Put(0);
    int n = 0;
    for (auto& line : order.lines) {
        // Entries are numbered from 1, matching their rows in the held batch; Commit relies on the
        // number stored in line.entry.
        line.entry = ++n;
        auto entry = rows.Add(side == kSales ? Table::SalesOrderEntry : Table::PurchaseOrderEntry);
        entry.Put(order.id).Put(line.entry);
        PutPricedLine(entry, line.sku, line.qty, line.priceFor, line.taxRate, rate);
        // Due 2 to 12 days after the order date. The trailing 0 is the executed quantity that
        // Commit later replaces.
        entry.Put(DateText(day + rng_.Int(2, 12))).Put(0);
        (side == kSales ? demand_ : onOrder_)[line.sku] += line.qty;
    }
    held_[side].Hold(order.id, std::move(rows));
    Count(static_cast<long>(order.lines.size()));
    // The order is moved into open_ last, after its id and entry numbers are set; the caller's
    // object is left moved-from.
    open_[side].Add(std::move(order));
}

// The material, quantity, price and amounts of an order or invoice line, in the columns both kinds share.
LineAmounts Generator::PutPricedLine(RowBatch::Builder& row, int sku, Qty qty, Money priceFor, int taxRate,
                                     double rate) {
    const auto& m = MaterialOf(sku);
    // Price works out the amounts in the partner's currency and, with the rate, the local amount.
    // It is returned so the caller can use the same figures elsewhere.
    auto a = Price(qty, priceFor, taxRate, rate);
    row.Put(m.id)
        .Put(skus_[sku].aux)
        .Put(m.def->unit)
        .Put(static_cast<double>(qty))
        .Put(Yuan(priceFor))
        .Put(Yuan(a.amountFor))
        .Put(taxRate)
        .Put(Yuan(a.taxFor))
        .Put(Yuan(a.allFor))
        .Put(Yuan(a.amount));
    return a;
}

void Generator::CommitOrderLine(Side side, const OpenOrder& order, const OrderLine& line) {
    held_[side].Commit(order.id, line.entry, line.done);
}

void Generator::CloseOrder(Side side, int id) {
    held_[side].Close(id, out_);
}

// An order whose every line is executed closes.
void Generator::CloseIfDone(Side side, OpenOrders::Map::iterator at) {
    const auto& lines = at->second.lines;
    // Closing happens before Erase because Erase invalidates at, whose key CloseOrder reads. After
    // closing, the caller's iterator is no longer usable.
    if (std::all_of(lines.begin(), lines.end(), [](const OrderLine& l) { return l.Remaining() == 0; })) {
        CloseOrder(side, at->first);
        open_[side].Erase(at);
    }
}

// A stock bill's row goes straight to out_, unlike orders, which are held. The id is returned so
// that its entries can refer to it.
int Generator::StockBill(int tranType, const char* prefix, Day day, int supplier, int customer, int dept,
                         int emp, const char* note) {
    int id = ++nextStockBill_;
    auto row = out_.Row(Table::StockBill);
    row.Put(id)
        .Put(Numbered(prefix, id, 6))
        .Put(tranType)
        .Put(DateText(day))
        .Put(supplier)
        .Put(customer)
        .Put(dept)
        .Put(emp)
        .Put(kWarehouseUser);
    PutCheck(row, day, 14);
    row.Put(note);
    return id;
}

void Generator::StockEntry(int bill, int entry, const Bucket& bucket, Qty qty, Money cost,
                           const EntryRef& ref) {
    const auto& m = MaterialOf(bucket.sku);
    // The unit cost is the total cost over the quantity. The source columns tie the entry to the
    // document line it executes.
    out_.Row(Table::StockBillEntry)
        .Put(bill)
        .Put(entry)
        .Put(m.id)
        .Put(skus_[bucket.sku].aux)
        .Put(bucket.batch)
        .Put(bucket.kfDate)
        .Put(bucket.kfPeriod)
        .Put(bucket.stock)
        .Put(bucket.place)
        .Put(m.def->unit)
        .Put(static_cast<double>(qty))
        .Put(Yuan(cost) / static_cast<double>(qty))
        .Put(Yuan(cost))
        .Put(Yuan(ref.salePrice))
        .Put(Yuan(ref.saleAmount))
        .Put(ref.sourceType)
        .Put(ref.sourceId)
        .Put(ref.sourceEntry);
}

void Generator::Contact(Side side, int type, int partner, Day day, int bill, const std::string& billNo,
                        Money amountFor, Money amount, Money settleFor, Money settle) {
    const auto& p = Partners(side)[partner];
    // Only one of the customer and supplier columns holds the partner, by side; the other is 0.
    out_.Row(Table::RpContact)
        .Put(++nextContact_)
        .Put(side == kSales ? 1 : 0)
        .Put(type)
        .Put(side == kSales ? p.id : 0)
        .Put(side == kSales ? 0 : p.id)
        .Put(DateText(day))
        .Put(bill)
        .Put(billNo)
        .Put(p.currency)
        .Put(Rate(p.currency))
        .Put(Yuan(amountFor))
        .Put(Yuan(amount))
        .Put(Yuan(settleFor))
        .Put(Yuan(settle))
        .Put(p.dept)
        .Put(p.emp);
    // The partner's balance grows by the amount less the settlement, in its own currency: a row of
    // 100 and 0 adds 100, and one of 0 and 100 takes it away.
    owed_[side].Add(partner, amountFor - settleFor);
}

}  // namespace demodata
