// The demo company's year: opening stock and balances, then day by day a mix of documents that keeps orders,
// stock, invoices and what is owed moving, up to today and (orders only) a few weeks beyond.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "tools/DemoGenerator.h"

namespace demodata {
namespace {

// Share of each kind among the day's documents, per mille.
constexpr int kSalesOrderShare = 170;
constexpr int kPurchaseOrderShare = 115;
constexpr std::pair<Kind, int> kMix[] = {
    {Kind::SalesOrder, kSalesOrderShare},
    {Kind::Shipment, 200},
    {Kind::SalesInvoice, 130},
    {Kind::Receipt, 90},
    {Kind::PurchaseOrder, kPurchaseOrderShare},
    {Kind::PurchaseReceipt, 130},
    {Kind::PurchaseInvoice, 85},
    {Kind::Payment, 70},
    {Kind::OtherIn, 5},
    {Kind::OtherOut, 5},
};

// What is made instead when a kind has nothing to work on (no open order, no stock, nothing owed).
// Orders always succeed, so every chain ends.
std::span<const Kind> Chain(const Kind& kind) {
    static constexpr Kind shipment[] = {Kind::Shipment, Kind::PurchaseReceipt, Kind::PurchaseOrder};
    static constexpr Kind purchaseReceipt[] = {Kind::PurchaseReceipt, Kind::PurchaseOrder};
    static constexpr Kind salesInvoice[] = {Kind::SalesInvoice, Kind::SalesOrder};
    static constexpr Kind receipt[] = {Kind::Receipt, Kind::SalesInvoice, Kind::SalesOrder};
    static constexpr Kind purchaseInvoice[] = {Kind::PurchaseInvoice, Kind::PurchaseReceipt,
                                               Kind::PurchaseOrder};
    static constexpr Kind payment[] = {Kind::Payment, Kind::PurchaseInvoice, Kind::PurchaseReceipt,
                                       Kind::PurchaseOrder};
    static constexpr Kind otherOut[] = {Kind::OtherOut, Kind::OtherIn};
    switch (kind) {
        case Kind::Shipment:
            return shipment;
        case Kind::PurchaseReceipt:
            return purchaseReceipt;
        case Kind::SalesInvoice:
            return salesInvoice;
        case Kind::Receipt:
            return receipt;
        case Kind::PurchaseInvoice:
            return purchaseInvoice;
        case Kind::Payment:
            return payment;
        case Kind::OtherOut:
            return otherOut;
        default:
            return {&kind, 1};
    }
}

// Today always sees each main kind of document, so the board has figures to show.
constexpr Kind kTodaysDocuments[] = {Kind::PurchaseOrder, Kind::PurchaseReceipt, Kind::PurchaseInvoice,
                                     Kind::Payment,       Kind::SalesOrder,      Kind::Shipment,
                                     Kind::SalesInvoice,  Kind::Receipt};

}  // namespace

// Stock on the first day comes in on one opening bill per warehouse; what partners owed at the end of the
// previous year stands in the ledger the day before.
void Generator::OpenBooks() {
    for (const auto& stock : Stocks()) {
        std::vector<std::pair<int, Qty>> lines;
        for (int sku = 0; sku < static_cast<int>(skus_.size()); ++sku) {
            const auto& m = MaterialOf(sku);
            Qty lot = m.def->lot;
            Qty qty = 0;
            if (stock.id == kSampleStock) {
                if (m.def->group == 5 && !m.def->deleted && rng_.Chance(0.4)) qty = 1;
            } else if (m.def->deleted) {
                if (stock.id == m.home.stock) qty = 12;
            } else if (stock.id == m.home.stock) {
                qty = RoundUp(static_cast<Qty>(lot * rng_.Between(1.5, 3.0)), m.pack);
            } else if ((stock.id == kEastStock || stock.id == kWestStock) && m.def->group <= 2) {
                qty = RoundUp(static_cast<Qty>(lot * rng_.Between(0.3, 0.8)) + 1, m.pack);
            }
            if (qty > 0) lines.emplace_back(sku, qty);
        }
        if (lines.empty()) continue;
        int bill = StockBill(kTranOtherIn, "QTRK", start_, 0, 0, kWarehouseDept, stock.manager, "期初结存");
        int entry = 0;
        for (auto [sku, qty] : lines) {
            const auto& m = MaterialOf(sku);
            int place = stock.id == m.home.stock ? m.home.place : 0;
            // Shelf-life materials come in two batches of different age.
            std::vector<Qty> parts = {qty};
            if (m.def->shelfLifeDays > 0 && qty > 1) parts = {qty / 2, qty - qty / 2};
            for (Qty part : parts) {
                Money value = part * m.def->orderCents;
                int bucket =
                    Receive(sku, stock.id, place, start_ - rng_.Int(20, 200), bill * 10 + entry, part, value);
                StockEntry(bill, ++entry, buckets_[bucket], part, value, {});
            }
        }
        Count(entry);
    }
    for (Side side : {kSales, kPurchase}) {
        for (int i = 0; i < static_cast<int>(Partners(side).size()); ++i) {
            if (!rng_.Chance(0.6)) continue;
            const auto& p = Partners(side)[i];
            Money base =
                static_cast<Money>(rng_.Int(side == kSales ? 20 : 50, side == kSales ? 600 : 1200)) * 10000;
            Money amountFor = Scale(base, 1.0 / Rate(p.currency));
            Contact(side, 0, i, start_ - 1, 0, "", amountFor, Scale(amountFor, Rate(p.currency)), 0, 0);
        }
    }
}

void Generator::CloseStaleOrders(Day day) {
    for (Side side : {kPurchase, kSales}) {
        auto& orders = open_[side];
        int partial = side == kSales ? 60 : 45, untouched = side == kSales ? 90 : 75;
        for (auto at = orders.begin(); at != orders.end() && at->second.date < day - partial;) {
            auto& o = at->second;
            bool started =
                std::any_of(o.lines.begin(), o.lines.end(), [](const OrderLine& l) { return l.done > 0; });
            if (!started && o.date >= day - untouched) {
                ++at;
                continue;
            }
            for (const auto& l : o.lines) (side == kSales ? demand_ : onOrder_)[l.sku] -= l.Remaining();
            const int id = o.id;
            at = orders.Erase(at);
            CloseOrder(side, id);
        }
    }
}

bool Generator::Try(Kind kind, Day day) {
    switch (kind) {
        case Kind::SalesOrder:
            return SalesOrder(day, day == today_);
        case Kind::Shipment:
            return Shipment(day);
        case Kind::SalesInvoice:
            return Invoice(kSales, day);
        case Kind::Receipt:
            return Settle(kSales, day);
        case Kind::PurchaseOrder:
            return PurchaseOrder(day);
        case Kind::PurchaseReceipt:
            return PurchaseReceipt(day);
        case Kind::PurchaseInvoice:
            return Invoice(kPurchase, day);
        case Kind::Payment:
            return Settle(kPurchase, day);
        case Kind::OtherIn:
            return OtherIn(day);
        case Kind::OtherOut:
            return OtherOut(day);
    }
    return false;
}

// A new order gives way to executing the waiting ones when enough are ready, which keeps the backlog to
// the orders placed in the last few days whatever the mix and the fallbacks do.
Kind Generator::Steer(Kind kind, Day day) {
    if (kind == Kind::PurchaseOrder && open_[kPurchase].ReadyCount(day) >= 3) return Kind::PurchaseReceipt;
    if (kind == Kind::SalesOrder && open_[kSales].ReadyCount(day) >= 4) return Kind::Shipment;
    return kind;
}

bool Generator::Make(Kind kind, Day day) {
    for (Kind k : Chain(kind))
        if (Try(k, day)) return true;
    return false;
}

// Spreads the documents over the days by weekday (quiet weekends), today's fixed set included. Past today
// only orders are entered, at about the usual rate of orders, so stock, invoices and order execution stand as
// they do today.
void Generator::Simulate() {
    auto weight = [&](Day d) {
        int w = IsoWeekday(d);
        int base = w <= 5 ? 100 : (w == 6 ? 35 : 15);
        return d > today_ ? base * 3 / 10 : base;
    };
    long total = 0;
    for (Day d = start_; d <= end_; ++d) total += weight(d);
    long rest = std::max<long>(0, o_.documents - documents_ - static_cast<long>(std::size(kTodaysDocuments)));
    long cumulative = 0, given = 0;
    int lastPercent = -1;
    for (Day d = start_; d <= end_; ++d) {
        cumulative += weight(d);
        long upTo = rest * cumulative / total;
        long quota = upTo - given;
        given = upTo;
        CloseStaleOrders(d);
        if (d == today_) {
            urgent_ = true;
            for (Kind k : kTodaysDocuments) Make(k, d);
            urgent_ = false;
        }
        for (long n = 0; n < quota; ++n) Make(d > today_ ? DrawOrder() : Steer(Draw(), d), d);
        lowestCash_ = std::min(lowestCash_, cash_);
        int percent = static_cast<int>(100L * (d - start_ + 1) / (end_ - start_ + 1));
        if (o_.progress && o_.documents >= kProgressFromDocuments && percent / 5 != lastPercent / 5) {
            lastPercent = percent;
            o_.progress(std::to_string(percent) + "% " + DateText(d) + ": " + std::to_string(documents_) +
                        " documents, " + std::to_string(lines_) + " lines");
        }
    }
}

Kind Generator::Draw() {
    int draw = rng_.Int(0, 999);
    for (auto [kind, share] : kMix) {
        if (draw < share) return kind;
        draw -= share;
    }
    return Kind::SalesOrder;
}

Kind Generator::DrawOrder() {
    return rng_.Int(0, kSalesOrderShare + kPurchaseOrderShare - 1) < kSalesOrderShare ? Kind::SalesOrder
                                                                                      : Kind::PurchaseOrder;
}

Result Generator::Run() {
    HashPasswords();
    WriteSettings();
    WriteFixedData();
    MakeMaterials();
    int customers = static_cast<int>(std::clamp<long>(24 + o_.documents / 400, 24, 1500));
    int suppliers = static_cast<int>(std::clamp<long>(12 + o_.documents / 1500, 12, 600));
    MakePartners(kSales, customers);
    MakePartners(kPurchase, suppliers);
    WritePrices();
    OpenBooks();
    Simulate();
    for (auto& held : held_) held.Release(out_);
    WriteMaterials();
    WriteInventory();
    WriteUsers();
    WriteOpeningCash();
    out_.Flush();
    Result r;
    r.documents = documents_;
    r.lines = lines_;
    return r;
}

// The money the company had in the bank when the books opened: a tenth more than the deepest it ever draws on
// it, in whole ten thousands, so that its cash never goes below zero, as a real company's would not. Kept as
// the setting GL OpeningCash (yuan, on the bank accounts, dated the day before the books start).
void Generator::WriteOpeningCash() {
    const double opening = std::ceil((-Yuan(lowestCash_) * 1.1 + 100000.0) / 10000.0) * 10000.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", opening);
    out_.Row(Table::SystemProfile).Put("GL").Put("OpeningCash").Put(text).Put("期初银行存款");
}

}  // namespace demodata
