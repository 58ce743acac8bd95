// The demo account set: master data, a day-by-day simulation of the trading business, and its balances.
#include "tools/DemoData.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "suite/catalog/Catalogue.h"
#include "suite/catalog/Sqlite.h"
#include "suite/rptcore/AccountSummaries.h"
#include "tools/DemoMasterData.h"
#include "win32/Paths.h"

namespace demodata {
namespace {

using namespace std::chrono;
using catalog::db::Database;
using catalog::db::Statement;

using Day = int;             // days since 1970-01-01
using Money = std::int64_t;  // cents
using Qty = std::int64_t;    // base units; every material is counted in whole units

Day ToDay(year_month_day d) {
    return static_cast<Day>(sys_days(d).time_since_epoch().count());
}
year_month_day FromDay(Day d) {
    return year_month_day(sys_days(days(d)));
}
std::string DateText(Day d) {
    return FormatDate(FromDay(d));
}
int IsoWeekday(Day d) {
    return static_cast<int>(weekday(sys_days(days(d))).iso_encoding());
}

double Yuan(Money cents) {
    return static_cast<double>(cents) / 100.0;
}
Money Scale(Money cents, double rate) {
    return std::llround(static_cast<double>(cents) * rate);
}
Money RoundDiv(Money a, Money b) {
    return (a + b / 2) / b;
}
Qty RoundUp(Qty q, Qty pack) {
    return pack <= 1 ? q : (q + pack - 1) / pack * pack;
}

std::string Numbered(const char* prefix, long n, int width) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%0*ld", prefix, width, n);
    return text;
}

// splitmix64: small, fast and the same on every platform (the standard distributions are not).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // Inclusive bounds.
    int Int(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool Chance(double p) { return Unit() < p; }
    template <class Seq>
    auto Pick(const Seq& seq) -> decltype(seq[0]) {
        return seq[static_cast<std::size_t>(Next() % seq.size())];
    }

private:
    std::uint64_t state_;
};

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
std::vector<Kind> Chain(Kind kind) {
    switch (kind) {
        case Kind::Shipment:
            return {Kind::Shipment, Kind::PurchaseReceipt, Kind::PurchaseOrder};
        case Kind::PurchaseReceipt:
            return {Kind::PurchaseReceipt, Kind::PurchaseOrder};
        case Kind::SalesInvoice:
            return {Kind::SalesInvoice, Kind::SalesOrder};
        case Kind::Receipt:
            return {Kind::Receipt, Kind::SalesInvoice, Kind::SalesOrder};
        case Kind::PurchaseInvoice:
            return {Kind::PurchaseInvoice, Kind::PurchaseReceipt, Kind::PurchaseOrder};
        case Kind::Payment:
            return {Kind::Payment, Kind::PurchaseInvoice, Kind::PurchaseReceipt, Kind::PurchaseOrder};
        case Kind::OtherOut:
            return {Kind::OtherOut, Kind::OtherIn};
        default:
            return {kind};
    }
}

// Today always sees each main kind of document, so the board has figures to show.
constexpr Kind kTodaysDocuments[] = {Kind::PurchaseOrder, Kind::PurchaseReceipt, Kind::PurchaseInvoice,
                                     Kind::Payment,       Kind::SalesOrder,      Kind::Shipment,
                                     Kind::SalesInvoice,  Kind::Receipt};

constexpr int kTranPurchaseReceipt = 1;
constexpr int kTranOtherIn = 10;
constexpr int kTranShipment = 21;
constexpr int kTranOtherOut = 29;
constexpr int kSourcePurchaseOrder = 71;
constexpr int kSourceSalesOrder = 81;
constexpr int kVat = 13;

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

LineAmounts Price(Qty qty, Money priceFor, int taxRate, double rate) {
    LineAmounts a{};
    a.amountFor = qty * priceFor;
    a.taxFor = RoundDiv(a.amountFor * taxRate, 100);
    a.allFor = a.amountFor + a.taxFor;
    a.amount = Scale(a.amountFor, rate);
    a.allAmount = Scale(a.allFor, rate);
    return a;
}

// The prepared statements of the run; the order and invoice statements exist once per side.
struct Statements {
    explicit Statements(Database& db)
        : orderHeader{db.Prepare(OrderHeader("POOrder", "FSupplyID", "FClosed")),
                      db.Prepare(OrderHeader("SEOrder", "FCustID", "FSaleStyle"))},
          orderEntry{db.Prepare(OrderEntry("POOrderEntry")), db.Prepare(OrderEntry("SEOrderEntry"))},
          orderCommit{db.Prepare(Commit("POOrderEntry")), db.Prepare(Commit("SEOrderEntry"))},
          orderClose{db.Prepare(Close("POOrder")), db.Prepare(Close("SEOrder"))},
          invoiceHeader{db.Prepare(InvoiceHeader("ICPurchase", "FSupplyID")),
                        db.Prepare(InvoiceHeader("ICSale", "FCustID"))},
          invoiceEntry{db.Prepare(InvoiceEntry("ICPurchaseEntry", false)),
                       db.Prepare(InvoiceEntry("ICSaleEntry", true))},
          stockBill(
              db.Prepare("INSERT INTO ICStockBill (FInterID, FBillNo, FTranType, FDate, FSupplyID, FCustID, "
                         "FDeptID, FEmpID, FBillerID, FStatus, FCheckerID, FCheckDate, FNote) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")),
          stockEntry(db.Prepare(
              "INSERT INTO ICStockBillEntry (FInterID, FEntryID, FItemID, FAuxPropID, FBatchNo, FKFDate, "
              "FKFPeriod, FStockID, FSPID, FUnitID, FQty, FPrice, FAmount, FSalePrice, FSaleAmount, "
              "FSourceTranType, "
              "FSourceInterID, FSourceEntryID) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)")),
          rpBill(db.Prepare(
              "INSERT INTO t_RP_Bill (FBillID, FBillNo, FRP, FDate, FCustID, FSupplyID, FCurrencyID, "
              "FExchangeRate, FAmountFor, FAmount, FSettleTypeID, FAccountID, FDeptID, FEmpID, "
              "FBillerID, FStatus, FCheckerID, FCheckDate) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)")),
          contact(db.Prepare(
              "INSERT INTO t_RP_Contact (FID, FRP, FType, FCustID, FSupplyID, FDate, FBillID, FBillNo, "
              "FCurrencyID, FExchangeRate, FAmountFor, FAmount, FSettleAmountFor, FSettleAmount, "
              "FDeptID, FEmpID) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)")) {}

    // The last column differs: a sales order carries its sale style, a purchase order only its state.
    static std::string OrderHeader(const char* table, const char* partner, const char* last) {
        return std::string("INSERT INTO ") + table + " (FInterID, FBillNo, FDate, " + partner +
               ", FCurrencyID, FExchangeRate, FDeptID, FEmpID, FBillerID, FStatus, FCheckerID, FCheckDate, "
               "FNote, " +
               last + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
    }
    static std::string OrderEntry(const char* table) {
        return std::string("INSERT INTO ") + table +
               " (FInterID, FEntryID, FItemID, FAuxPropID, FUnitID, FQty, FPrice, FAmountFor, FTaxRate, "
               "FTaxAmountFor, FAllAmountFor, FAmount, FDeliveryDate) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
    }
    static std::string Commit(const char* table) {
        return std::string("UPDATE ") + table + " SET FCommitQty = ?3 WHERE FInterID = ?1 AND FEntryID = ?2";
    }
    static std::string Close(const char* table) {
        return std::string("UPDATE ") + table + " SET FClosed = 1 WHERE FInterID = ?1";
    }
    static std::string InvoiceHeader(const char* table, const char* partner) {
        return std::string("INSERT INTO ") + table + " (FInterID, FBillNo, FDate, " + partner +
               ", FCurrencyID, FExchangeRate, FInvoiceType, FDeptID, FEmpID, FBillerID, FStatus, FCheckerID, "
               "FCheckDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
    }
    static std::string InvoiceEntry(const char* table, bool withCost) {
        return std::string("INSERT INTO ") + table +
               " (FInterID, FEntryID, FItemID, FAuxPropID, FUnitID, FQty, FPrice, FAmountFor, FTaxRate, "
               "FTaxAmountFor, FAllAmountFor, FAmount, FAllAmount, FSourceInterID, FSourceEntryID" +
               (withCost ? ", FCost" : "") +
               ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15" +
               (withCost ? ", ?16" : "") + ")";
    }

    // Index 0 is the purchase side, 1 the sales side.
    Statement orderHeader[2], orderEntry[2], orderCommit[2], orderClose[2], invoiceHeader[2], invoiceEntry[2];
    Statement stockBill, stockEntry, rpBill, contact;
};

// Purchase (0) and sales (1) sides of the business share their order, invoice and settlement code.
enum Side { kPurchase = 0, kSales = 1 };

class Generator {
public:
    Generator(const Options& options, Database& db, Day today, Day start)
        : o_(options),
          db_(db),
          st_(db),
          rng_(options.seed),
          today_(today),
          start_(start),
          end_(today + 7 * options.weeksAhead) {}

    Result Run();

private:
    // Master data
    void WriteSettings();
    void WriteFixedData();
    void WriteUsers();
    void MakeMaterials();
    void MakePartners(Side side, int count);
    void WritePrices();
    void WriteMaterials();
    void WriteInventory();

    // Opening balances and the simulation
    void OpenBooks();
    void Simulate();
    void CloseStaleOrders(Day day);
    Kind Draw();
    Kind DrawOrder();
    Kind Steer(Kind kind, Day day) const;
    bool Make(Kind kind, Day day);
    bool Try(Kind kind, Day day);

    bool SalesOrder(Day day, bool inStockOnly);
    bool PurchaseOrder(Day day);
    bool PurchaseReceipt(Day day);
    bool Shipment(Day day);
    bool Invoice(Side side, Day day);
    bool Settle(Side side, Day day);
    bool OtherIn(Day day);
    bool OtherOut(Day day);

    // Documents
    void WriteOrder(Side side, OpenOrder& order, Day day, int extra);
    int StockBill(int tranType, const char* prefix, Day day, int supplier, int customer, int dept, int emp,
                  const char* note);
    struct EntryRef {
        int sourceType = 0, sourceId = 0, sourceEntry = 0;
        Money salePrice = 0, saleAmount = 0;
    };
    void StockEntry(int bill, int entry, const Bucket& bucket, Qty qty, Money cost, const EntryRef& ref);
    void Contact(Side side, int type, int partner, Day day, int bill, const std::string& billNo,
                 Money amountFor, Money amount, Money settleFor, Money settle);
    void BindCheck(Statement& stmt, int first, Day day, int checker);

    // Stock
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
    Database& db_;
    Statements st_;
    Rng rng_;
    Day today_, start_, end_;

    std::vector<Material> materials_;
    std::vector<Sku> skus_;
    std::vector<int> sellable_;                   // skus that are bought and sold
    std::vector<Partner> customers_, suppliers_;  // index = id - 1

    std::vector<Bucket> buckets_;
    std::map<std::tuple<int, int, int, std::string>, int> bucketIndex_;
    std::vector<std::vector<std::deque<int>>> fifo_;  // [sku][stock] buckets with stock, oldest first
    std::vector<std::vector<Qty>> avail_;             // [sku][stock]
    std::vector<Qty> onHand_, demand_, onOrder_;      // [sku], ordinary warehouses only

    std::vector<OpenOrder> open_[2];
    Pending pending_[2];
    Balances owed_[2];

    int nextOrder_[2] = {0, 0}, nextInvoice_[2] = {0, 0}, nextStockBill_ = 0, nextRpBill_ = 0,
        nextContact_ = 0;
    long documents_ = 0, lines_ = 0;
    bool urgent_ = false;  // today's fixed documents: their orders may be executed at once
};

// ---------------------------------------------------------------------------------------------------------
// Master data

void Generator::WriteSettings() {
    auto ymd = FromDay(start_);
    Day current = std::max(today_, start_);
    auto now = FromDay(current);
    std::string startYear = std::to_string(static_cast<int>(ymd.year()));
    std::string startPeriod = std::to_string(static_cast<unsigned>(ymd.month()));
    std::string currentYear = std::to_string(static_cast<int>(now.year()));
    std::string currentPeriod = std::to_string(static_cast<unsigned>(now.month()));
    const std::string rows[][4] = {
        {"General", "CompanyName", o_.company, "公司名称"},
        {"General", "CompanyType", "1", "企业类型: 1 企业, 2 行政单位, 3 事业单位"},
        {"General", "AcctNumber", o_.number, "账套号"},
        {"General", "AcctName", o_.name, "账套名称"},
        {"General", "BaseCurrencyID", "1", "记账本位币"},
        {"General", "Address", "江临市滨江区望潮路188号", "公司地址"},
        {"General", "Phone", "0598-86612345", "联系电话"},
        {"General", "TaxNumber", "91359800MA0DEMO01X", "纳税人识别号"},
        {"GL", "AccountType", "1", "会计制度"},
        {"GL", "StartYear", startYear, "总账启用年度"},
        {"GL", "StartPeriod", startPeriod, "总账启用期间"},
        {"GL", "CurrentYear", currentYear, "总账当前年度"},
        {"GL", "CurrentPeriod", currentPeriod, "总账当前期间"},
        {"IC", "StartYear", startYear, "业务系统启用年度"},
        {"IC", "StartPeriod", startPeriod, "业务系统启用期间"},
        {"IC", "CurrentYear", currentYear, "业务系统当前年度"},
        {"IC", "CurrentPeriod", currentPeriod, "业务系统当前期间"},
        {"ARAP", "StartYear", startYear, "应收应付启用年度"},
        {"ARAP", "StartPeriod", startPeriod, "应收应付启用期间"},
        {"ARAP", "Initialized", "1", "应收应付初始数据已录入"},
        {"ARAP", "Closed", "1", "应收应付已结束初始化"},
    };
    auto stmt = db_.Prepare(
        "INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FDescription) VALUES (?, ?, ?, ?)");
    for (const auto& r : rows) stmt.Bind(1, r[0]).Bind(2, r[1]).Bind(3, r[2]).Bind(4, r[3]).Run();

    // Calendar months of every year from the start of the books to the last document.
    auto period =
        db_.Prepare("INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)");
    for (int y = static_cast<int>(ymd.year()); y <= static_cast<int>(FromDay(end_).year()); ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            year_month first{year(y), month(m)};
            Day from = ToDay(first / 1);
            Day to = ToDay(first / last);
            period.Bind(1, y)
                .Bind(2, static_cast<int>(m))
                .Bind(3, DateText(from))
                .Bind(4, DateText(to))
                .Run();
        }
    }
}

void Generator::WriteFixedData() {
    auto currency = db_.Prepare(
        "INSERT INTO t_Currency (FCurrencyID, FNumber, FName, FExchangeRate, FIsBase) VALUES (?, ?, ?, ?, "
        "?)");
    for (const auto& c : Currencies())
        currency.Bind(1, c.id)
            .Bind(2, c.number)
            .Bind(3, c.name)
            .Bind(4, c.rate)
            .Bind(5, c.id == kBaseCurrency ? 1 : 0)
            .Run();

    auto group = db_.Prepare("INSERT INTO t_UnitGroup (FUnitGroupID, FNumber, FName) VALUES (?, ?, ?)");
    for (const auto& g : UnitGroups()) group.Bind(1, g.id).Bind(2, g.number).Bind(3, g.name).Run();
    auto unit = db_.Prepare(
        "INSERT INTO t_MeasureUnit (FMeasureUnitID, FNumber, FName, FUnitGroupID, FCoefficient, FStandard) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto& u : Units())
        unit.Bind(1, u.id)
            .Bind(2, u.number)
            .Bind(3, u.name)
            .Bind(4, u.group)
            .Bind(5, u.coefficient)
            .Bind(6, u.coefficient == 1 ? 1 : 0)
            .Run();
    auto itemGroup = db_.Prepare("INSERT INTO t_ICItemGroup (FItemID, FNumber, FName) VALUES (?, ?, ?)");
    for (const auto& g : ItemGroups()) itemGroup.Bind(1, g.id).Bind(2, g.number).Bind(3, g.name).Run();

    auto dept =
        db_.Prepare("INSERT INTO t_Department (FItemID, FNumber, FName, FManagerID) VALUES (?, ?, ?, ?)");
    for (const auto& d : Departments())
        dept.Bind(1, d.id).Bind(2, d.number).Bind(3, d.name).Bind(4, d.manager).Run();
    auto emp = db_.Prepare(
        "INSERT INTO t_Emp (FItemID, FNumber, FName, FDepartmentID, FGender, FDuty, FPhone) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const auto& e : Employees()) {
        std::string phone = Numbered("139", 5810000 + e.id * 7919L % 100000, 8);
        emp.Bind(1, e.id)
            .Bind(2, e.number)
            .Bind(3, e.name)
            .Bind(4, e.department)
            .Bind(5, e.gender)
            .Bind(6, e.duty)
            .Bind(7, phone)
            .Run();
    }

    auto stock = db_.Prepare(
        "INSERT INTO t_Stock (FItemID, FNumber, FName, FTypeID, FHasPlaces, FManagerID, FAddress) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const auto& s : Stocks())
        stock.Bind(1, s.id)
            .Bind(2, s.number)
            .Bind(3, s.name)
            .Bind(4, s.type)
            .Bind(5, s.places ? 1 : 0)
            .Bind(6, s.manager)
            .Bind(7, std::string("江临市滨江区望潮路188号 ") + s.name)
            .Run();
    auto place =
        db_.Prepare("INSERT INTO t_StockPlace (FSPID, FNumber, FName, FStockID) VALUES (?, ?, ?, ?)");
    for (const auto& p : Places())
        place.Bind(1, p.id).Bind(2, p.number).Bind(3, p.name).Bind(4, p.stock).Run();
    auto aux =
        db_.Prepare("INSERT INTO t_AuxItem (FItemID, FNumber, FName, FMaterialID) VALUES (?, ?, ?, ?)");
    for (const auto& a : AuxItems())
        aux.Bind(1, a.id).Bind(2, a.number).Bind(3, a.name).Bind(4, a.material).Run();

    auto account = db_.Prepare(
        "INSERT INTO t_Account (FAccountID, FNumber, FName, FFullName, FLevel, FParentID, FDetail, FGroupID, "
        "FDC, "
        "FIsCash, FIsBank) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& a : Accounts()) {
        bool hasChildren = std::any_of(Accounts().begin(), Accounts().end(),
                                       [&](const AccountDef& c) { return c.parent == a.id; });
        std::string full = a.name;
        if (a.parent) full = std::string(Accounts()[a.parent - 1].name) + "_" + a.name;
        account.Bind(1, a.id)
            .Bind(2, a.number)
            .Bind(3, a.name)
            .Bind(4, full)
            .Bind(5, a.parent ? 2 : 1)
            .Bind(6, a.parent)
            .Bind(7, hasChildren ? 0 : 1)
            .Bind(8, a.group)
            .Bind(9, a.dc)
            .Bind(10, a.cash ? 1 : 0)
            .Bind(11, a.bank ? 1 : 0)
            .Run();
    }
    auto settle = db_.Prepare("INSERT INTO t_SettleType (FItemID, FNumber, FName) VALUES (?, ?, ?)");
    for (const auto& s : SettleTypes()) settle.Bind(1, s.id).Bind(2, s.number).Bind(3, s.name).Run();
    auto style = db_.Prepare("INSERT INTO t_SaleStyle (FID, FName) VALUES (?, ?)");
    for (const auto& s : SaleStyles()) style.Bind(1, s.id).Bind(2, s.name).Run();

    auto report = db_.Prepare(
        "INSERT INTO t_Rpt_Content (FRptID, FRptName, FRptName_Cht, FRptName_EN, FSysName, FOwner, FRptType, "
        "FLastOperator, FLastDate, FVisibleInList, FDetailFuncID, FClassName, FSubFuncID, FClassParam, "
        "FFuncType, "
        "FIndex) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int index = 0;
    for (const auto& r : Reports())
        report.Bind(1, r.id)
            .Bind(2, r.name)
            .Bind(3, r.name)
            .Bind(4, r.nameEn)
            .Bind(5, r.system)
            .Bind(6, r.type)
            .Bind(7, kAdminUser)
            .Bind(8, DateText(start_))
            .Bind(9, r.visible)
            .Bind(10, r.funcId)
            .Bind(11, r.className)
            .Bind(12, r.subsystem)
            .Bind(13, r.param)
            .Bind(14, r.funcType)
            .Bind(15, ++index)
            .Run();

    auto favourite = db_.Prepare(
        "INSERT INTO t_UserMenuStore (FInnerID, FUserID, FMenuName, FCaption, FFuncID, FClassName, "
        "FSubSystemID, "
        "FOtherParam, FFuncName, FFuncType, FIndex) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& f : Favourites())
        favourite.Bind(1, f.id)
            .Bind(2, f.user)
            .Bind(3, f.menu)
            .Bind(4, f.caption)
            .Bind(5, f.funcId)
            .Bind(6, f.className)
            .Bind(7, f.subsystem)
            .Bind(8, f.param)
            .Bind(9, f.caption)
            .Bind(10, f.funcType)
            .Bind(11, f.id)
            .Run();
}

void Generator::WriteUsers() {
    auto stmt = db_.Prepare(
        "INSERT INTO t_User (FUserID, FName, FDescription, FEmpID, FIsAdmin, FPwdSalt, FPwdIterations, "
        "FPwdHash, "
        "FCreateDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& u : Users()) {
        auto hash =
            catalog::HashPassword(u.admin ? o_.adminPassword : o_.userPassword, o_.passwordCost);
        stmt.Bind(1, u.id)
            .Bind(2, u.name)
            .Bind(3, u.description)
            .Bind(4, u.employee)
            .Bind(5, u.admin ? 1 : 0)
            .Bind(6, hash.salt)
            .Bind(7, hash.iterations)
            .Bind(8, hash.hash)
            .Bind(9, DateText(start_) + " 09:00:00")
            .Run();
    }
}

void Generator::MakeMaterials() {
    const auto defs = Materials();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        Material m;
        m.id = static_cast<int>(i) + 1;
        m.def = &defs[i];
        m.pack = Units()[defs[i].storeUnit - 1].coefficient;
        m.home = DefaultLocation(defs[i].group);
        materials_.push_back(m);
        std::vector<int> auxes;
        for (const auto& a : AuxItems())
            if (a.material == m.id) auxes.push_back(a.id);
        if (auxes.empty()) auxes.push_back(0);
        for (int aux : auxes) {
            if (!defs[i].deleted) sellable_.push_back(static_cast<int>(skus_.size()));
            skus_.push_back({static_cast<int>(i), aux});
        }
    }
    std::size_t stocks = Stocks().size() + 1;
    fifo_.assign(skus_.size(), std::vector<std::deque<int>>(stocks));
    avail_.assign(skus_.size(), std::vector<Qty>(stocks, 0));
    onHand_.assign(skus_.size(), 0);
    demand_.assign(skus_.size(), 0);
    onOrder_.assign(skus_.size(), 0);
}

// Company names are composed from city, core, trade and legal form; foreign partners trade in their currency.
void Generator::MakePartners(Side side, int count) {
    auto& partners = Partners(side);
    std::set<std::string> used;
    const auto trades = side == kSales ? CustomerTrades() : SupplierTrades();
    const char* table = side == kSales ? "t_Customer" : "t_Supplier";
    auto stmt = db_.Prepare(
        std::string("INSERT INTO ") + table +
        " (FItemID, FNumber, FName, FShortName, FRegion, FAddress, FContact, FPhone, FCurrencyID, "
        "FDepartmentID, FEmpID" +
        (side == kSales ? ", FCreditLimit" : "") + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11" +
        (side == kSales ? ", ?12" : "") + ")");
    static const char* regions[] = {"华东", "华南", "华北", "华中", "西南"};
    for (int i = 0; i < count; ++i) {
        Partner p;
        p.id = i + 1;
        p.group = side == kPurchase ? i % static_cast<int>(ItemGroups().size()) + 1 : 0;
        // The first foreign partners are placed so that even the smallest set trades in every currency.
        double draw = rng_.Unit();
        if (side == kSales)
            p.currency = i == 3 || draw < 0.05 ? kUsd : (i == 6 || draw < 0.09 ? kHkd : kBaseCurrency);
        else
            p.currency = i == 3 ? kUsd : (draw < 0.06 ? kUsd : (draw < 0.1 ? kHkd : kBaseCurrency));
        const char* city = rng_.Pick(Cities());
        std::string core = rng_.Pick(NameCores());
        std::string trade = rng_.Pick(trades);
        std::string prefix = p.currency == kUsd ? "新加坡" : (p.currency == kHkd ? "香港" : city);
        std::string form =
            p.currency == kUsd ? "私人有限公司" : (rng_.Chance(0.15) ? "有限责任公司" : "有限公司");
        std::string name = prefix + core + trade + form;
        for (int n = 2; !used.insert(name).second; ++n)
            name = prefix + core + trade + form + "（" + std::to_string(n) + "）";
        if (side == kSales) {
            p.emp = rng_.Pick(Salesmen());
            p.dept = Employees()[p.emp - 1].department;
        } else {
            p.emp = rng_.Pick(Buyers());
            p.dept = Employees()[p.emp - 1].department;
        }
        std::string region = p.currency == kBaseCurrency ? regions[rng_.Int(0, 4)] : "海外";
        std::string address = prefix + (p.currency == kBaseCurrency ? "市" : "") + rng_.Pick(Streets()) +
                              std::to_string(rng_.Int(1, 399)) + "号";
        std::string contact = std::string(rng_.Pick(Surnames())) + rng_.Pick(GivenNames());
        std::string phone =
            Numbered("0", rng_.Int(100, 999), 3) + "-" + Numbered("8", rng_.Int(0, 9999999), 7);
        stmt.Bind(1, p.id)
            .Bind(2, Numbered(side == kSales ? "C" : "S", p.id, 4))
            .Bind(3, name)
            .Bind(4, core + trade)
            .Bind(5, region)
            .Bind(6, address)
            .Bind(7, contact)
            .Bind(8, phone)
            .Bind(9, p.currency)
            .Bind(10, p.dept)
            .Bind(11, p.emp);
        if (side == kSales) stmt.Bind(12, Yuan(static_cast<Money>(rng_.Int(5, 50)) * 1000000));
        stmt.Run();
        partners.push_back(p);
    }
    owed_[side].Resize(partners.size());
    pending_[side].byPartner.assign(partners.size(), {});
    pending_[side].queued.assign(partners.size(), 0);

    if (side == kPurchase) {
        for (auto& m : materials_) {
            std::vector<int> candidates;
            for (const auto& s : suppliers_)
                if (s.group == m.def->group) candidates.push_back(s.id - 1);
            m.preferredSupplier = rng_.Pick(candidates);
            m.otherSupplier = rng_.Pick(candidates);
        }
    }
}

void Generator::WritePrices() {
    auto purchase = db_.Prepare(
        "INSERT INTO t_PurchasePrice (FID, FSupplyID, FItemID, FCurrencyID, FPrice, FLeadDays, FBeginDate) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    auto sale = db_.Prepare(
        "INSERT INTO t_SalePrice (FID, FItemID, FCustID, FCurrencyID, FMinQty, FPrice, FBeginDate) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    int purchaseId = 0, saleId = 0;
    std::string from = DateText(start_);
    for (const auto& m : materials_) {
        if (m.def->deleted) continue;
        for (int s : {m.preferredSupplier, m.otherSupplier}) {
            const auto& sup = suppliers_[s];
            double markup = s == m.preferredSupplier ? 1.0 : 1.03;
            Money price = Scale(m.def->orderCents, markup / Rate(sup.currency));
            purchase.Bind(1, ++purchaseId)
                .Bind(2, sup.id)
                .Bind(3, m.id)
                .Bind(4, sup.currency)
                .Bind(5, Yuan(price))
                .Bind(6, rng_.Int(3, 10))
                .Bind(7, from)
                .Run();
            if (m.preferredSupplier == m.otherSupplier) break;
        }
        sale.Bind(1, ++saleId)
            .Bind(2, m.id)
            .Bind(3, 0)
            .Bind(4, kBaseCurrency)
            .Bind(5, 0.0)
            .Bind(6, Yuan(m.def->saleCents))
            .Bind(7, from)
            .Run();
        sale.Bind(1, ++saleId)
            .Bind(2, m.id)
            .Bind(3, 0)
            .Bind(4, kBaseCurrency)
            .Bind(5, static_cast<double>(m.def->lot))
            .Bind(6, Yuan(RoundDiv(m.def->saleCents * 95, 100)))
            .Bind(7, from)
            .Run();
        sale.Bind(1, ++saleId)
            .Bind(2, m.id)
            .Bind(3, 0)
            .Bind(4, kUsd)
            .Bind(5, 0.0)
            .Bind(6, Yuan(Scale(m.def->saleCents, 1.0 / Rate(kUsd))))
            .Bind(7, from)
            .Run();
    }
    // A few regular customers have their own prices.
    for (std::size_t c = 0; c < std::min<std::size_t>(5, customers_.size()); ++c) {
        if (customers_[c].currency != kBaseCurrency) continue;
        for (int k = 0; k < 3; ++k) {
            const auto& m = MaterialOf(rng_.Pick(sellable_));
            sale.Bind(1, ++saleId)
                .Bind(2, m.id)
                .Bind(3, customers_[c].id)
                .Bind(4, kBaseCurrency)
                .Bind(5, 0.0)
                .Bind(6, Yuan(RoundDiv(m.def->saleCents * 92, 100)))
                .Bind(7, from)
                .Run();
        }
    }
}

// Limits are set against the closing stock so that the overstock and shortage analyses both find materials.
void Generator::WriteMaterials() {
    std::vector<Qty> stockOf(materials_.size(), 0);
    for (std::size_t s = 0; s < skus_.size(); ++s) stockOf[skus_[s].material] += onHand_[s];
    auto stmt = db_.Prepare(
        "INSERT INTO t_ICItem (FItemID, FNumber, FName, FModel, FGroupID, FUnitGroupID, FUnitID, "
        "FStoreUnitID, "
        "FQtyDecimal, FPriceDecimal, FBatchManager, FISKFPeriod, FKFPeriod, FOrderPrice, FSalePrice, "
        "FTaxRate, "
        "FHighLimit, FLowLimit, FSecInv, FDefaultStockID, FSupplierID, FDeleted) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, 2, ?9, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
        "?19)");
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        const auto& m = materials_[i];
        Qty s = stockOf[i], lot = m.def->lot, high, low;
        double draw = rng_.Unit();
        if (s == 0) {
            low = lot;
            high = lot * 3;
        } else if (draw < 0.3) {  // overstocked
            high = RoundUp(std::max<Qty>(1, static_cast<Qty>(s * rng_.Between(0.45, 0.8))), m.pack);
            low = std::max<Qty>(1, high / 4);
        } else if (draw < 0.55) {  // short
            low = RoundUp(static_cast<Qty>(s * rng_.Between(1.3, 2.0)) + 1, m.pack);
            high = low * 3;
        } else {
            low = std::max<Qty>(1, static_cast<Qty>(s * rng_.Between(0.3, 0.7)));
            high = RoundUp(static_cast<Qty>(s * rng_.Between(1.3, 2.0)) + 1, m.pack);
        }
        const auto& unit = Units()[m.def->unit - 1];
        stmt.Bind(1, m.id)
            .Bind(2, m.def->number)
            .Bind(3, m.def->name)
            .Bind(4, m.def->model)
            .Bind(5, m.def->group)
            .Bind(6, unit.group)
            .Bind(7, m.def->unit)
            .Bind(8, m.def->storeUnit)
            .Bind(9, m.def->shelfLifeDays > 0 ? 1 : 0)
            .Bind(10, m.def->shelfLifeDays)
            .Bind(11, Yuan(m.def->orderCents))
            .Bind(12, Yuan(m.def->saleCents))
            .Bind(13, kVat)
            .Bind(14, static_cast<double>(high))
            .Bind(15, static_cast<double>(low))
            .Bind(16, static_cast<double>(std::max<Qty>(1, low / 2)))
            .Bind(17, m.home.stock)
            .Bind(18, suppliers_[m.preferredSupplier].id)
            .Bind(19, m.def->deleted ? 1 : 0)
            .Run();
    }
}

void Generator::WriteInventory() {
    auto ordinary = db_.Prepare(
        "INSERT INTO ICInventory (FItemID, FAuxPropID, FBatchNo, FStockID, FStockPlaceID, FKFDate, "
        "FKFPeriod, FQty, "
        "FBal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto virtualStock = db_.Prepare(
        "INSERT INTO POInventory (FItemID, FAuxPropID, FBatchNo, FStockID, FStockPlaceID, FKFDate, "
        "FKFPeriod, FQty, "
        "FBal, FStockTypeID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& b : buckets_) {
        const auto& stock = Stocks()[b.stock - 1];
        auto& stmt = stock.type == 500 ? ordinary : virtualStock;
        stmt.Bind(1, MaterialOf(b.sku).id)
            .Bind(2, skus_[b.sku].aux)
            .Bind(3, b.batch)
            .Bind(4, b.stock)
            .Bind(5, b.place)
            .Bind(6, b.kfDate)
            .Bind(7, b.kfPeriod)
            .Bind(8, static_cast<double>(b.qty))
            .Bind(9, Yuan(b.value));
        if (stock.type != 500) stmt.Bind(10, stock.type);
        stmt.Run();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Stock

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

// ---------------------------------------------------------------------------------------------------------
// Documents

// Documents older than a few days are checked; recent and future ones are often still waiting.
void Generator::BindCheck(Statement& stmt, int first, Day day, int checker) {
    bool checked = day <= today_ - 3 || (day <= today_ && rng_.Chance(0.5)) || rng_.Chance(0.15);
    if (checked) {
        Day when = std::min(day + rng_.Int(0, 2), std::max(day, today_));
        stmt.Bind(first, 1).Bind(first + 1, checker).Bind(first + 2, DateText(when));
    } else {
        stmt.Bind(first, 0).Bind(first + 1, 0).BindNull(first + 2);
    }
}

void Generator::WriteOrder(Side side, OpenOrder& order, Day day, int extra) {
    const auto& partner = Partners(side)[order.partner];
    double rate = Rate(partner.currency);
    auto& header = st_.orderHeader[side];
    order.id = ++nextOrder_[side];
    header.Bind(1, order.id)
        .Bind(2, Numbered(side == kSales ? "XSDD" : "CGDD", order.id, 6))
        .Bind(3, DateText(day))
        .Bind(4, partner.id)
        .Bind(5, partner.currency)
        .Bind(6, rate)
        .Bind(7, partner.dept)
        .Bind(8, partner.emp)
        .Bind(9, side == kSales ? kSalesUser : kPurchaseUser);
    BindCheck(header, 10, day, side == kSales ? 7 : 4);
    header.Bind(13, "").Bind(14, extra).Run();
    auto& entry = st_.orderEntry[side];
    int n = 0;
    for (auto& line : order.lines) {
        line.entry = ++n;
        const auto& m = MaterialOf(line.sku);
        auto a = Price(line.qty, line.priceFor, line.taxRate, rate);
        entry.Bind(1, order.id)
            .Bind(2, line.entry)
            .Bind(3, m.id)
            .Bind(4, skus_[line.sku].aux)
            .Bind(5, m.def->unit)
            .Bind(6, static_cast<double>(line.qty))
            .Bind(7, Yuan(line.priceFor))
            .Bind(8, Yuan(a.amountFor))
            .Bind(9, line.taxRate)
            .Bind(10, Yuan(a.taxFor))
            .Bind(11, Yuan(a.allFor))
            .Bind(12, Yuan(a.amount))
            .Bind(13, DateText(day + rng_.Int(2, 12)))
            .Run();
        (side == kSales ? demand_ : onOrder_)[line.sku] += line.qty;
    }
    Count(static_cast<long>(order.lines.size()));
    open_[side].push_back(std::move(order));
}

int Generator::StockBill(int tranType, const char* prefix, Day day, int supplier, int customer, int dept,
                         int emp, const char* note) {
    int id = ++nextStockBill_;
    auto& stmt = st_.stockBill;
    stmt.Bind(1, id)
        .Bind(2, Numbered(prefix, id, 6))
        .Bind(3, tranType)
        .Bind(4, DateText(day))
        .Bind(5, supplier)
        .Bind(6, customer)
        .Bind(7, dept)
        .Bind(8, emp)
        .Bind(9, kWarehouseUser);
    BindCheck(stmt, 10, day, 14);
    stmt.Bind(13, note).Run();
    return id;
}

void Generator::StockEntry(int bill, int entry, const Bucket& bucket, Qty qty, Money cost,
                           const EntryRef& ref) {
    const auto& m = MaterialOf(bucket.sku);
    st_.stockEntry.Bind(1, bill)
        .Bind(2, entry)
        .Bind(3, m.id)
        .Bind(4, skus_[bucket.sku].aux)
        .Bind(5, bucket.batch)
        .Bind(6, bucket.kfDate)
        .Bind(7, bucket.kfPeriod)
        .Bind(8, bucket.stock)
        .Bind(9, bucket.place)
        .Bind(10, m.def->unit)
        .Bind(11, static_cast<double>(qty))
        .Bind(12, Yuan(cost) / static_cast<double>(qty))
        .Bind(13, Yuan(cost))
        .Bind(14, Yuan(ref.salePrice))
        .Bind(15, Yuan(ref.saleAmount))
        .Bind(16, ref.sourceType)
        .Bind(17, ref.sourceId)
        .Bind(18, ref.sourceEntry)
        .Run();
}

void Generator::Contact(Side side, int type, int partner, Day day, int bill, const std::string& billNo,
                        Money amountFor, Money amount, Money settleFor, Money settle) {
    const auto& p = Partners(side)[partner];
    st_.contact.Bind(1, ++nextContact_)
        .Bind(2, side == kSales ? 1 : 0)
        .Bind(3, type)
        .Bind(4, side == kSales ? p.id : 0)
        .Bind(5, side == kSales ? 0 : p.id)
        .Bind(6, DateText(day))
        .Bind(7, bill)
        .Bind(8, billNo)
        .Bind(9, p.currency)
        .Bind(10, Rate(p.currency))
        .Bind(11, Yuan(amountFor))
        .Bind(12, Yuan(amount))
        .Bind(13, Yuan(settleFor))
        .Bind(14, Yuan(settle))
        .Bind(15, p.dept)
        .Bind(16, p.emp)
        .Run();
    owed_[side].Add(partner, amountFor - settleFor);
}

// ---------------------------------------------------------------------------------------------------------
// The business, one document at a time

bool Generator::SalesOrder(Day day, bool inStockOnly) {
    // A few customers buy much more often than the rest.
    double u = rng_.Unit();
    auto index = static_cast<int>(static_cast<double>(customers_.size()) * u * u);
    const auto& customer = customers_[index];
    double rate = Rate(customer.currency);
    OpenOrder order;
    order.date = day;
    order.ready = urgent_ || rng_.Chance(0.3) ? day : day + rng_.Int(1, 4);
    order.partner = index;
    double draw = rng_.Unit();
    int wanted = draw < 0.35 ? 1 : draw < 0.65 ? 2 : draw < 0.83 ? 3 : draw < 0.93 ? 4 : rng_.Int(5, 6);
    for (int attempt = 0; attempt < wanted * 4 && static_cast<int>(order.lines.size()) < wanted; ++attempt) {
        int sku = rng_.Pick(sellable_);
        if (inStockOnly && onHand_[sku] <= 0) continue;
        if (std::any_of(order.lines.begin(), order.lines.end(),
                        [&](const OrderLine& l) { return l.sku == sku; }))
            continue;
        const auto& m = MaterialOf(sku);
        Qty qty = std::max<Qty>(1, static_cast<Qty>(m.def->lot * rng_.Between(0.04, 0.25)));
        if (qty >= m.pack && rng_.Chance(0.6)) qty = qty / m.pack * m.pack;
        if (inStockOnly) qty = std::min(qty, onHand_[sku]);
        Money basePrice = Scale(m.def->saleCents, rng_.Between(0.9, 1.03));
        OrderLine line;
        line.sku = sku;
        line.qty = qty;
        line.priceFor = std::max<Money>(1, Scale(basePrice, 1.0 / rate));
        line.taxRate = customer.currency == kBaseCurrency ? kVat : 0;
        order.lines.push_back(line);
    }
    if (order.lines.empty()) return false;
    double style = rng_.Unit();
    WriteOrder(kSales, order, day, style < 0.85 ? 20302 : style < 0.97 ? 20301 : 20304);
    return true;
}

// Buys what open sales orders and a reserve of one usual lot need beyond stock and open purchases, from the
// supplier of the most pressing material; with nothing short, a supplier's usual lot of a few materials.
bool Generator::PurchaseOrder(Day day) {
    auto shortfall = [&](int sku) {
        return demand_[sku] + MaterialOf(sku).def->lot - onHand_[sku] - onOrder_[sku];
    };
    int worst = -1;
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
        order.partner = rng_.Chance(0.8) ? m.preferredSupplier : m.otherSupplier;
        for (int sku : sellable_) {
            const auto& other = MaterialOf(sku);
            bool supplies = other.preferredSupplier == order.partner || other.otherSupplier == order.partner;
            if ((sku == worst || supplies) && shortfall(sku) > 0 && wanted.size() < 6)
                wanted.emplace_back(
                    sku, RoundUp(shortfall(sku) + static_cast<Qty>(other.def->lot * rng_.Between(0, 0.5)),
                                 other.pack));
        }
    } else {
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
    auto found =
        std::find_if(orders.begin(), orders.end(), [&](const OpenOrder& o) { return o.ready <= day; });
    if (found == orders.end()) return false;
    auto& order = *found;
    const auto& supplier = suppliers_[order.partner];
    double rate = Rate(supplier.currency);
    int bill = StockBill(kTranPurchaseReceipt, "WGRK", day, supplier.id, 0, supplier.dept, supplier.emp, "");
    int entry = 0;
    for (auto& line : order.lines) {
        if (line.Remaining() <= 0) continue;
        Qty qty = line.Remaining();
        if (rng_.Chance(0.15)) qty = std::max<Qty>(1, static_cast<Qty>(qty * rng_.Between(0.4, 0.8)));
        const auto& m = MaterialOf(line.sku);
        Location at = m.home;
        if (m.def->group == 1 || m.def->group == 2 || m.def->group == 4) {
            double draw = rng_.Unit();
            if (draw < 0.2)
                at = {kEastStock, 0};
            else if (draw < 0.35)
                at = {kWestStock, 0};
        }
        Money value = Scale(qty * line.priceFor, rate);
        int bucket = Receive(line.sku, at.stock, at.place, day, bill, qty, value);
        StockEntry(bill, ++entry, buckets_[bucket], qty, value,
                   {kSourcePurchaseOrder, order.id, line.entry, 0, 0});
        line.done += qty;
        onOrder_[line.sku] -= qty;
        st_.orderCommit[kPurchase]
            .Bind(1, order.id)
            .Bind(2, line.entry)
            .Bind(3, static_cast<double>(line.done))
            .Run();
        pending_[kPurchase].Add(order.partner,
                                {bill, entry, line.sku, qty, value, line.priceFor, line.taxRate});
    }
    Count(entry);
    if (std::all_of(order.lines.begin(), order.lines.end(),
                    [](const OrderLine& l) { return l.Remaining() == 0; })) {
        st_.orderClose[kPurchase].Bind(1, order.id).Run();
        orders.erase(found);
    }
    return true;
}

// Ships the oldest ready sales order that has something in stock (then the newest, which today's in-stock
// order is), from the warehouse holding most of each material.
bool Generator::Shipment(Day day) {
    auto& orders = open_[kSales];
    auto shippable = [&](const OpenOrder& o) {
        return o.ready <= day && std::any_of(o.lines.begin(), o.lines.end(), [&](const OrderLine& l) {
                   return l.Remaining() > 0 && BestStock(l.sku) > 0;
               });
    };
    std::size_t pick = orders.size();
    for (std::size_t i = 0; i < std::min<std::size_t>(40, orders.size()) && pick == orders.size(); ++i)
        if (shippable(orders[i])) pick = i;
    if (pick == orders.size() && !orders.empty() && shippable(orders.back())) pick = orders.size() - 1;
    if (pick == orders.size()) return false;

    auto& order = orders[pick];
    const auto& customer = customers_[order.partner];
    double rate = Rate(customer.currency);
    int bill = StockBill(kTranShipment, "XSCK", day, 0, customer.id, customer.dept, customer.emp, "");
    int entry = 0;
    for (auto& line : order.lines) {
        int stock = line.Remaining() > 0 ? BestStock(line.sku) : 0;
        if (stock == 0) continue;
        Qty qty = std::min(line.Remaining(), Available(line.sku, stock));
        if (rng_.Chance(0.15)) qty = std::max<Qty>(1, static_cast<Qty>(qty * rng_.Between(0.5, 0.9)));
        for (const auto& piece : Issue(line.sku, stock, qty)) {
            Money salePrice = Scale(line.priceFor, rate);
            Money saleAmount = Scale(piece.qty * line.priceFor, rate);
            StockEntry(bill, ++entry, buckets_[piece.bucket], piece.qty, piece.cost,
                       {kSourceSalesOrder, order.id, line.entry, salePrice, saleAmount});
            pending_[kSales].Add(order.partner,
                                 {bill, entry, line.sku, piece.qty, piece.cost, line.priceFor, line.taxRate});
        }
        line.done += qty;
        demand_[line.sku] -= qty;
        st_.orderCommit[kSales]
            .Bind(1, order.id)
            .Bind(2, line.entry)
            .Bind(3, static_cast<double>(line.done))
            .Run();
    }
    Count(entry);
    if (std::all_of(order.lines.begin(), order.lines.end(),
                    [](const OrderLine& l) { return l.Remaining() == 0; })) {
        st_.orderClose[kSales].Bind(1, order.id).Run();
        orders.erase(orders.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return true;
}

// Invoices what the longest-waiting partner received or was shipped, up to ten lines at a time.
bool Generator::Invoice(Side side, Day day) {
    auto& pending = pending_[side];
    if (pending.queue.empty()) return false;
    int partnerIndex = pending.queue.front();
    auto& waiting = pending.byPartner[partnerIndex];
    const auto& partner = Partners(side)[partnerIndex];
    double rate = Rate(partner.currency);
    std::size_t count = std::min<std::size_t>(10, waiting.size());

    int id = ++nextInvoice_[side];
    std::string billNo = Numbered(side == kSales ? "XSFP" : "CGFP", id, 6);
    auto& header = st_.invoiceHeader[side];
    int invoiceType = partner.currency == kBaseCurrency && rng_.Chance(0.7) ? 1 : 2;
    header.Bind(1, id)
        .Bind(2, billNo)
        .Bind(3, DateText(day))
        .Bind(4, partner.id)
        .Bind(5, partner.currency)
        .Bind(6, rate)
        .Bind(7, invoiceType)
        .Bind(8, partner.dept)
        .Bind(9, partner.emp)
        .Bind(10, side == kSales ? kSalesUser : kPurchaseUser);
    BindCheck(header, 11, day, kFinanceUser);
    header.Run();

    Money totalFor = 0, total = 0;
    auto& entry = st_.invoiceEntry[side];
    for (std::size_t i = 0; i < count; ++i) {
        const auto& line = waiting[i];
        const auto& m = MaterialOf(line.sku);
        auto a = Price(line.qty, line.priceFor, line.taxRate, rate);
        entry.Bind(1, id)
            .Bind(2, static_cast<int>(i) + 1)
            .Bind(3, m.id)
            .Bind(4, skus_[line.sku].aux)
            .Bind(5, m.def->unit)
            .Bind(6, static_cast<double>(line.qty))
            .Bind(7, Yuan(line.priceFor))
            .Bind(8, Yuan(a.amountFor))
            .Bind(9, line.taxRate)
            .Bind(10, Yuan(a.taxFor))
            .Bind(11, Yuan(a.allFor))
            .Bind(12, Yuan(a.amount))
            .Bind(13, Yuan(a.allAmount))
            .Bind(14, line.bill)
            .Bind(15, line.entry);
        if (side == kSales) entry.Bind(16, Yuan(line.cost));
        entry.Run();
        totalFor += a.allFor;
        total += a.allAmount;
    }
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(count));
    if (waiting.empty()) {
        pending.queue.pop_front();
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
    int partnerIndex = rng_.Pick(owed.open);
    const auto& partner = Partners(side)[partnerIndex];
    Money balance = owed.owed[partnerIndex];
    Money amountFor = balance;
    if (rng_.Chance(0.45)) {
        Money part = static_cast<Money>(static_cast<double>(balance) * rng_.Between(0.3, 0.9));
        Money step = part >= 1000000 ? 1000000 : part >= 100000 ? 10000 : 100;
        part = part / step * step;
        if (part > 0) amountFor = part;
    }
    double rate = Rate(partner.currency);
    Money amount = Scale(amountFor, rate);
    int settleType = 2, account = kBankAccounts[rng_.Int(0, 1)];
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
    auto& stmt = st_.rpBill;
    stmt.Bind(1, id)
        .Bind(2, billNo)
        .Bind(3, side == kSales ? 1 : 0)
        .Bind(4, DateText(day))
        .Bind(5, side == kSales ? partner.id : 0)
        .Bind(6, side == kSales ? 0 : partner.id)
        .Bind(7, partner.currency)
        .Bind(8, rate)
        .Bind(9, Yuan(amountFor))
        .Bind(10, Yuan(amount))
        .Bind(11, settleType)
        .Bind(12, account)
        .Bind(13, partner.dept)
        .Bind(14, partner.emp)
        .Bind(15, kFinanceUser);
    BindCheck(stmt, 16, day, 2);
    stmt.Run();
    Contact(side, 2, partnerIndex, day, id, billNo, 0, 0, amountFor, amount);
    Count(0);
    return true;
}

// Stocktaking gains, and samples put on show.
bool Generator::OtherIn(Day day) {
    bool sample = rng_.Chance(0.4);
    int sku = rng_.Pick(sellable_);
    for (int attempt = 0; sample && attempt < 30 && MaterialOf(sku).def->group < 4; ++attempt)
        sku = rng_.Pick(sellable_);
    const auto& m = MaterialOf(sku);
    sample = sample && m.def->group >= 4;
    Location at = sample ? Location{kSampleStock, 0} : m.home;
    Qty qty = sample ? 1 : rng_.Int(1, static_cast<int>(std::max<Qty>(3, m.pack)));
    int bill = StockBill(kTranOtherIn, "QTRK", day, 0, 0, kWarehouseDept, rng_.Pick(Storekeepers()),
                         sample ? "样品入库" : "盘盈入库");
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
    if (rng_.Chance(0.3)) {
        for (int s : sellable_)
            if (Available(s, kSampleStock) > 0) {
                sku = s;
                stock = kSampleStock;
                note = "样品领用";
                break;
            }
    }
    for (int attempt = 0; sku < 0 && attempt < 10; ++attempt) {
        int s = rng_.Pick(sellable_);
        if (int best = BestStock(s); best > 0) {
            sku = s;
            stock = best;
            note = rng_.Chance(0.5) ? "办公领用" : "盘亏出库";
        }
    }
    if (sku < 0) return false;
    Qty qty = std::min<Qty>(Available(sku, stock), stock == kSampleStock ? 1 : rng_.Int(1, 3));
    int bill = StockBill(kTranOtherOut, "QTCK", day, 0, 0, kWarehouseDept, rng_.Pick(Storekeepers()), note);
    int entry = 0;
    for (const auto& piece : Issue(sku, stock, qty))
        StockEntry(bill, ++entry, buckets_[piece.bucket], piece.qty, piece.cost, {});
    Count(entry);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Opening balances and the run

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
        for (std::size_t i = 0; i < orders.size() && orders[i].date < day - partial;) {
            auto& o = orders[i];
            bool started =
                std::any_of(o.lines.begin(), o.lines.end(), [](const OrderLine& l) { return l.done > 0; });
            if (!started && o.date >= day - untouched) {
                ++i;
                continue;
            }
            for (const auto& l : o.lines) (side == kSales ? demand_ : onOrder_)[l.sku] -= l.Remaining();
            st_.orderClose[side].Bind(1, o.id).Run();
            orders.erase(orders.begin() + static_cast<std::ptrdiff_t>(i));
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
Kind Generator::Steer(Kind kind, Day day) const {
    auto ready = [&](Side side, std::size_t enough) {
        std::size_t n = 0;
        for (const auto& o : open_[side])
            if (o.ready <= day && ++n >= enough) return true;
        return false;
    };
    if (kind == Kind::PurchaseOrder && ready(kPurchase, 3)) return Kind::PurchaseReceipt;
    if (kind == Kind::SalesOrder && ready(kSales, 4)) return Kind::Shipment;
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
        int percent = static_cast<int>(100L * (d - start_ + 1) / (end_ - start_ + 1));
        if (o_.progress && o_.documents >= 20000 && percent / 5 != lastPercent / 5) {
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
    WriteSettings();
    WriteFixedData();
    WriteUsers();
    MakeMaterials();
    int customers = static_cast<int>(std::clamp<long>(24 + o_.documents / 400, 24, 1500));
    int suppliers = static_cast<int>(std::clamp<long>(12 + o_.documents / 1500, 12, 600));
    MakePartners(kSales, customers);
    MakePartners(kPurchase, suppliers);
    WritePrices();
    OpenBooks();
    Simulate();
    WriteMaterials();
    WriteInventory();
    Result r;
    r.documents = documents_;
    r.lines = lines_;
    return r;
}

// The money the company had in the bank when the books opened: a tenth more than the deepest it ever draws on
// it, in whole ten thousands, so that its cash never goes below zero, as a real company's would not. Kept as
// the setting GL OpeningCash (yuan, on the bank accounts, dated the day before the books start).
void WriteOpeningCash(Database& db) {
    auto days = db.Prepare(
        "SELECT FDate, SUM(CASE WHEN FRP = 1 THEN FAmount ELSE -FAmount END) FROM t_RP_Bill GROUP BY FDate "
        "ORDER BY FDate");
    double running = 0, lowest = 0;
    while (days.Step()) {
        running += days.Double(1);
        lowest = std::min(lowest, running);
    }
    const double opening = std::ceil((-lowest * 1.1 + 100000.0) / 10000.0) * 10000.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", opening);
    db.Prepare("INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FDescription) VALUES (?, ?, ?, ?)")
        .Bind(1, "GL")
        .Bind(2, "OpeningCash")
        .Bind(3, text)
        .Bind(4, "期初银行存款")
        .Run();
}

}  // namespace

std::optional<year_month_day> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    year_month_day date{year(parts[0]), month(static_cast<unsigned>(parts[1])),
                        day(static_cast<unsigned>(parts[2]))};
    if (!date.ok() || parts[0] < 1900) return std::nullopt;
    return date;
}

std::string FormatDate(year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string DefaultDatabaseName(std::string_view number) {
    std::string name = "QAVDEMO";
    for (char c : number)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') name += c;
    return name;
}

std::filesystem::path DefaultAccountFile(std::string_view databaseName) {
    return win32::paths::DataDir() / "accounts" / (std::string(databaseName) + ".db");
}

// This run's temporary file beside the target: "<file>.tmp.<process id>", so that runs on one target never
// write into each other's file. A run that was killed leaves its temporary behind; each run removes those
// whose writer is gone (and the plain "<file>.tmp" of earlier versions).
std::filesystem::path TemporaryFor(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".tmp";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        bool stale = rest.empty();
        if (rest.size() > 1 && rest[0] == '.' && rest.find_first_not_of("0123456789", 1) == std::string::npos &&
            rest.size() < 12) {
            const long pid = std::stol(rest.substr(1));
            stale = pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        }
        std::error_code ignored;
        if (stale) std::filesystem::remove(entry.path(), ignored);
    }
    return file.parent_path() / (prefix + "." + std::to_string(::getpid()));
}

Result Generate(const Options& options) {
    if (!options.today.ok()) throw std::invalid_argument("today is not a calendar day");
    Day today = ToDay(options.today);
    Day start = options.start ? ToDay(*options.start) : ToDay(options.today.year() / January / 1);
    start =
        ToDay(FromDay(start).year() / FromDay(start).month() / 1);  // the books open on a period's first day
    if (start > today) throw std::invalid_argument("the books must start on or before today");
    if (today - start > 3660)
        throw std::invalid_argument("the books may start at most ten years before today");
    if (options.documents < kMinimumDocuments)
        throw std::invalid_argument("at least " + std::to_string(kMinimumDocuments) +
                                    " documents are needed");
    if (options.weeksAhead < 0 || options.weeksAhead > 52)
        throw std::invalid_argument("weeks ahead must lie between 0 and 52");

    std::string databaseName =
        options.databaseName.empty() ? DefaultDatabaseName(options.number) : options.databaseName;
    auto file = options.out.empty() ? DefaultAccountFile(databaseName) : options.out;
    file = std::filesystem::absolute(file).lexically_normal();
    // Refuse what the catalogue would refuse before spending time on the set.
    catalog::NewAccountSet entry{options.number, options.name, options.company, databaseName, file};
    catalog::Validate(entry);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    const auto temp = TemporaryFor(file);

    Result result;
    try {
        auto db = Database::Open(temp, Database::Mode::Create);
        db.Exec(
            "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; "
            "PRAGMA cache_size=-131072; PRAGMA temp_store=MEMORY;");
        catalog::db::Transaction tx(db);
        // The secondary indexes come after the bulk load: one sort each instead of a b-tree insert per row.
        std::string tables, indexes;
        for (std::string_view rest = AccountSchemaSql(); !rest.empty();) {
            const size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
            rest.remove_prefix(line.size());
            (line.rfind("CREATE INDEX", 0) == 0 ? indexes : tables) += line;
        }
        db.Exec(tables);
        result = Generator(options, db, today, start).Run();
        db.Exec(indexes);
        WriteOpeningCash(db);
        // The summaries and their triggers come after the bulk load: filled once, not row by row.
        db.Exec(suite::rpt::AccountSummariesSql());
        db.Exec("PRAGMA analysis_limit=400; ANALYZE;");
        tx.Commit();
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw;
    }
    std::filesystem::rename(temp, file);
    result.file = file;

    if (options.registerInCatalogue) {
        auto catalogue = catalog::Catalogue::Open(
            options.catalogue.empty() ? catalog::Catalogue::DefaultPath() : options.catalogue);
        result.accountSetId = catalogue.Register(entry).id;
    }
    return result;
}

}  // namespace demodata
