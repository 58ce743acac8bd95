// The demo generator: the company's state while it trades day by day (stock, open orders, what waits for its
// invoice, what partners owe), and the rows it writes. Its work is spread over the Demo*.cpp files by
// concern.
#pragma once

#include <deque>
#include <future>
#include <map>
#include <queue>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "suite/catalog/Password.h"
#include "tools/DemoBasics.h"
#include "tools/DemoData.h"
#include "tools/DemoMasterData.h"
#include "tools/DemoRows.h"

namespace demodata {

enum class Kind {
    SalesOrder,
    Shipment,
    SalesInvoice,
    Receipt,
    PurchaseOrder,
    PurchaseReceipt,
    PurchaseInvoice,
    Payment,
    OtherIn,
    OtherOut
};

inline constexpr int kTranPurchaseReceipt = 1;
inline constexpr int kTranOtherIn = 10;
inline constexpr int kTranShipment = 21;
inline constexpr int kTranOtherOut = 29;
inline constexpr int kSourcePurchaseOrder = 71;
inline constexpr int kSourceSalesOrder = 81;
inline constexpr int kVat = 13;

struct Partner {
    int id = 0;
    int currency = kBaseCurrency;
    int dept = 0;
    int emp = 0;
    int group = 0;  // suppliers: the material group they trade in
};

struct Material {
    int id = 0;
    const MaterialDef* def = nullptr;
    Qty pack = 1;
    Location home{};
    int preferredSupplier = 0;
    int otherSupplier = 0;
};

struct Sku {
    int material = 0;  // index into materials_
    int aux = 0;
};

// One stock balance: a material (with its property) in one warehouse place and batch.
struct Bucket {
    int sku = 0;
    int stock = 0;
    int place = 0;
    std::string batch;
    std::string kfDate;
    int kfPeriod = 0;
    Qty qty = 0;
    Money value = 0;
    bool active = false;
};

struct OrderLine {
    int entry = 0;
    int sku = 0;
    Qty qty = 0;
    Qty done = 0;
    Money priceFor = 0;
    int taxRate = kVat;
    Qty Remaining() const { return qty - done; }
};

struct OpenOrder {
    int id = 0;
    Day date = 0;
    Day ready = 0;  // the first day goods can move against it
    int partner = 0;
    std::vector<OrderLine> lines;
};

// The open orders of one side in the order they were placed, with those ready for goods to move (ready on or
// before the day asked about) kept apart, so that neither the oldest ready one nor their number needs a
// search. Days asked about never go back.
class OpenOrders {
public:
    using Map = std::map<int, OpenOrder>;  // by id
    void Add(OpenOrder order);
    Map::iterator Erase(Map::iterator at);
    Map::iterator FirstReady(Day day);
    std::size_t ReadyCount(Day day);
    Map::iterator begin() { return orders_.begin(); }
    Map::iterator end() { return orders_.end(); }
    bool empty() const { return orders_.empty(); }

private:
    void Advance(Day day);
    Map orders_;
    std::set<int> ready_;
    std::priority_queue<std::pair<Day, int>, std::vector<std::pair<Day, int>>, std::greater<>> waiting_;
};

// A received or shipped line waiting for its invoice.
struct PendingLine {
    int bill = 0;
    int entry = 0;
    int sku = 0;
    Qty qty = 0;
    Money cost = 0;
    Money priceFor = 0;
    int taxRate = kVat;
};

struct Pending {
    std::vector<std::vector<PendingLine>> byPartner;
    std::deque<int> queue;  // partners in the order their first waiting line arrived
    std::vector<char> queued;

    void Add(int partner, PendingLine line) {
        byPartner[partner].push_back(line);
        if (!queued[partner]) {
            queued[partner] = 1;
            queue.push_back(partner);
        }
    }
};

// What each customer owes or each supplier is owed, in the partner's currency.
struct Balances {
    std::vector<Money> owed;
    std::vector<int> open;  // partners with something owed
    std::vector<int> pos;

    void Resize(std::size_t n) {
        owed.assign(n, 0);
        pos.assign(n, -1);
    }
    void Add(int partner, Money delta) {
        owed[partner] += delta;
        if (owed[partner] > 0 && pos[partner] < 0) {
            pos[partner] = static_cast<int>(open.size());
            open.push_back(partner);
        } else if (owed[partner] <= 0 && pos[partner] >= 0) {
            int last = open.back();
            open[pos[partner]] = last;
            pos[last] = pos[partner];
            open.pop_back();
            pos[partner] = -1;
        }
    }
};

struct LineAmounts {
    Money amountFor, taxFor, allFor, amount, allAmount;
};

inline LineAmounts Price(Qty qty, Money priceFor, int taxRate, double rate) {
    LineAmounts a{};
    a.amountFor = qty * priceFor;
    a.taxFor = RoundDiv(a.amountFor * taxRate, 100);
    a.allFor = a.amountFor + a.taxFor;
    a.amount = Scale(a.amountFor, rate);
    a.allAmount = Scale(a.allFor, rate);
    return a;
}

// An order's rows wait here until the order is done (closed, or still open when the run ends): its state and
// its lines' executed quantities are then final, so each row is written once, in the order of the ids.
class HeldOrders {
public:
    void Hold(int id, RowBatch rows);          // rows: the header, then the lines in order
    void Commit(int id, int entry, Qty done);  // the line's executed quantity so far
    void Close(int id, RowWriter& out);        // writes what is done from the oldest order on
    void Release(RowWriter& out);              // the run's end: writes every order still held

private:
    struct Held {
        RowBatch rows;
        bool closed = false;
    };
    std::deque<Held> held_;
    int first_ = 1;  // the id of held_.front()
};

// Purchase (0) and sales (1) sides of the business share their order, invoice and settlement code.
enum Side { kPurchase = 0, kSales = 1 };

class Generator {
public:
    Generator(const Options& options, RowWriter& out, Day today, Day start)
        : o_(options),
          out_(out),
          rng_(options.seed),
          today_(today),
          start_(start),
          end_(today + 7 * options.weeksAhead) {}

    // Writes every row of the set; the writer is flushed.
    Result Run();

private:
    // Master data (DemoMasterRows.cpp)
    void WriteSettings();
    void WriteFixedData();
    void HashPasswords();
    void WriteUsers();
    void MakeMaterials();
    void MakePartners(Side side, int count);
    void WritePrices();
    void WriteMaterials();
    void WriteInventory();

    // Opening balances and the simulation (DemoSimulation.cpp)
    void OpenBooks();
    void Simulate();
    void CloseStaleOrders(Day day);
    Kind Draw();
    Kind DrawOrder();
    Kind Steer(Kind kind, Day day);
    bool Make(Kind kind, Day day);
    bool Try(Kind kind, Day day);
    void WriteOpeningCash();

    // The kinds of documents (DemoBusiness.cpp)
    bool SalesOrder(Day day, bool inStockOnly);
    bool PurchaseOrder(Day day);
    bool PurchaseReceipt(Day day);
    bool Shipment(Day day);
    bool Invoice(Side side, Day day);
    bool Settle(Side side, Day day);
    bool OtherIn(Day day);
    bool OtherOut(Day day);

    // Document rows (DemoDocuments.cpp)
    void WriteOrder(Side side, OpenOrder& order, Day day, int extra);
    void CommitOrderLine(Side side, const OpenOrder& order, const OrderLine& line);
    void CloseOrder(Side side, int id);
    void CloseIfDone(Side side, OpenOrders::Map::iterator at);
    int StockBill(int tranType, const char* prefix, Day day, int supplier, int customer, int dept, int emp,
                  const char* note);
    struct EntryRef {
        int sourceType = 0, sourceId = 0, sourceEntry = 0;
        Money salePrice = 0, saleAmount = 0;
    };
    void StockEntry(int bill, int entry, const Bucket& bucket, Qty qty, Money cost, const EntryRef& ref);
    void Contact(Side side, int type, int partner, Day day, int bill, const std::string& billNo,
                 Money amountFor, Money amount, Money settleFor, Money settle);
    void PutCheck(RowBatch::Builder& row, Day day, int checker);
    LineAmounts PutPricedLine(RowBatch::Builder& row, int sku, Qty qty, Money priceFor, int taxRate,
                              double rate);

    // Stock (DemoStock.cpp)
    int Receive(int sku, int stock, int place, Day day, int billId, Qty qty, Money value);
    struct Piece {
        int bucket;
        Qty qty;
        Money cost;
    };
    std::vector<Piece> Issue(int sku, int stock, Qty qty);
    int BestStock(int sku) const;
    Qty Available(int sku, int stock) const { return avail_[sku][stock]; }

    const Material& MaterialOf(int sku) const { return materials_[skus_[sku].material]; }
    double Rate(int currency) const { return Currencies()[currency].rate; }
    std::vector<Partner>& Partners(Side side) { return side == kSales ? customers_ : suppliers_; }
    void Count(long lines) {
        ++documents_;
        lines_ += lines;
    }

    const Options& o_;
    RowWriter& out_;
    Rng rng_;
    Day today_, start_, end_;

    std::vector<std::future<catalog::PasswordHash>> hashes_;  // per user, made while the set is generated

    std::vector<Material> materials_;
    std::vector<Sku> skus_;
    std::vector<int> sellable_;                   // skus that are bought and sold
    std::vector<Partner> customers_, suppliers_;  // index = id - 1

    std::vector<Bucket> buckets_;
    std::map<std::tuple<int, int, int, std::string>, int> bucketIndex_;
    std::vector<std::vector<std::deque<int>>> fifo_;  // [sku][stock] buckets with stock, oldest first
    std::vector<std::vector<Qty>> avail_;             // [sku][stock]
    std::vector<Qty> onHand_, demand_, onOrder_;      // [sku], ordinary warehouses only

    OpenOrders open_[2];
    HeldOrders held_[2];
    Pending pending_[2];
    Balances owed_[2];

    // The bank's running balance from receipts and payments, at the end of each day, and its lowest point.
    Money cash_ = 0, lowestCash_ = 0;

    int nextOrder_[2] = {0, 0}, nextInvoice_[2] = {0, 0}, nextStockBill_ = 0, nextRpBill_ = 0,
        nextContact_ = 0;
    long documents_ = 0, lines_ = 0;
    bool urgent_ = false;  // today's fixed documents: their orders may be executed at once
};

}  // namespace demodata
