// Receivables and payables per partner, set-based on the receivables and payables ledger (t_RP_Contact).
#include "suite/arap/ArApData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "runtime/Conversion.h"
#include "suite/common/Session.h"
#include "suite/rptcore/Summaries.h"

namespace suite::arap {
namespace {

struct SideNames {
    int rp;                     // t_RP_Contact.FRP
    const char* partnerTable;   // t_Customer, t_Supplier
    const char* partnerColumn;  // t_RP_Contact's column naming the partner
    const char* prefix;         // FCust, FSupply
    const char* settle;         // Receive, Pay
    const char* numberFrom;     // filter keys of the partner number range
    const char* numberTo;
    const char* source;
};

const SideNames& Names(Side side) {
    static const SideNames receivables{1,         "t_Customer",  "FCustID",     "FCust",
                                       "Receive", "BCustNumber", "ECustNumber", kReceivablesSource};
    static const SideNames payables{0,     "t_Supplier",    "FSupplyID",     "FSupply",
                                    "Pay", "BSupplyNumber", "ESupplyNumber", kPayablesSource};
    return side == Side::Receivables ? receivables : payables;
}

std::string CreateTable(const SideNames& n, const std::string& table) {
    const std::string p = n.prefix, s = n.settle;
    return "CREATE TABLE " + table + " (FSumSort int NOT NULL, " + p + "ID int NOT NULL, " + p +
           "Number nvarchar(30) NOT NULL, " + p +
           "Name nvarchar(120) NOT NULL, FBeginAmountFor money NOT NULL, FBeginAmount money NOT NULL, "
           "FAmountFor money NOT NULL, FAmount money NOT NULL, F" +
           s + "AmountFor money NOT NULL, F" + s +
           "Amount money NOT NULL, FRemainAmountFor money NOT NULL, "
           "FRemainAmount money NOT NULL)";
}

std::string ColumnList(const SideNames& n) {
    const std::string p = n.prefix, s = n.settle;
    return "(FSumSort, " + p + "ID, " + p + "Number, " + p +
           "Name, FBeginAmountFor, FBeginAmount, FAmountFor, FAmount, F" + s + "AmountFor, F" + s +
           "Amount, FRemainAmountFor, FRemainAmount)";
}

// How many times #DATA was made on each database file: rows read later from #DATA must come from the #DATA
// that was made for them, not from one a later call made in its place.
std::map<std::string, uint64_t>& Generations() {
    static std::map<std::string, uint64_t> generations;
    return generations;
}

// The start of a batch that makes `table` anew (an earlier one dropped).
std::string Made(const SideNames& n, const std::string& table) {
    return "IF OBJECT_ID('tempdb.." + table + "') IS NOT NULL DROP TABLE " + table + "; " +
           CreateTable(n, table) + "; ";
}

// The statement that puts the partners' rows in `table`.
std::string Filled(const SideNames& n, const std::string& rows, const std::string& table) {
    return "INSERT INTO " + table + " " + ColumnList(n) + " " + rows;
}

// Where the value of a placeholder comes from.
enum class Slot { Begin, End, Currency, NumberFrom, NumberTo, DeptFrom, DeptTo, EmpFrom, EmpTo };

// Conditions joined with " AND ", each placeholder with the slot of its value.
struct Where {
    std::string text;
    std::vector<Slot> slots;
    void Add(const std::string& condition, std::initializer_list<Slot> of = {}) {
        text += " AND " + condition;
        slots.insert(slots.end(), of);
    }
    // column >= from and column <= to, each only when the filter gives it.
    void Range(const std::string& column, bool from, Slot fromSlot, bool to, Slot toSlot) {
        if (from) Add(column + " >= ?", {fromSlot});
        if (to) Add(column + " <= ?", {toSlot});
    }
};

// The first and the last day where a text names them, wherever they fall among its other placeholders.
constexpr std::string_view kBeginDay = "{begin}", kEndDay = "{end}";

// Makes each day named in `text` a placeholder with its slot; every other placeholder takes the next of
// `others`, which are in the order of the text. The slots of all of them in that order.
std::vector<Slot> Placed(std::string& text, const std::vector<Slot>& others) {
    std::vector<Slot> slots;
    auto other = others.begin();
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const bool begin = text.compare(i, kBeginDay.size(), kBeginDay) == 0;
        if (begin || text.compare(i, kEndDay.size(), kEndDay) == 0) {
            slots.push_back(begin ? Slot::Begin : Slot::End);
            out += '?';
            i += begin ? kBeginDay.size() : kEndDay.size();
            continue;
        }
        if (text[i] == '?') slots.push_back(*other++);
        out += text[i++];
    }
    text = std::move(out);
    return slots;
}

// What the statements of a call depend on besides the values they bind.
struct Shape {
    Side side;
    bool oneCurrency, onServer, summaries, oneDay, balanceNotZero;
    bool numberFrom, numberTo, deptFrom, deptTo, empFrom, empTo;
    uint32_t Key() const {
        uint32_t key = side == Side::Receivables ? 1 : 0;
        for (const bool bit : {oneCurrency, onServer, summaries, oneDay, balanceNotZero, numberFrom, numberTo,
                               deptFrom, deptTo, empFrom, empTo})
            key = key << 1 | (bit ? 1 : 0);
        return key;
    }
};

// The statements of one shape, made once: every call of that shape sends the same texts and builds only its
// values.
struct Statements {
    std::string rows;         // the partners' rows, in the columns of ColumnList
    std::string batch;        // makes #DATA, fills it and adds the total row; yields the total row
    std::vector<Slot> slots;  // of the placeholders of `rows`, in order: the batch binds no others
};

Statements Plan(const Shape& shape) {
    const SideNames& n = Names(shape.side);
    const bool oneCurrency = shape.oneCurrency;
    // With one currency the "For" columns are that currency's; across currencies only base amounts add up.
    const std::string amountFor = oneCurrency ? "t.FAmountFor" : "t.FAmount";
    const std::string settleFor = oneCurrency ? "t.FSettleAmountFor" : "t.FSettleAmount";

    Where inner;
    inner.Add("t.FRP = " + std::to_string(n.rp));
    if (oneCurrency) inner.Add("t.FCurrencyID = ?", {Slot::Currency});
    inner.Range("d.FNumber", shape.deptFrom, Slot::DeptFrom, shape.deptTo, Slot::DeptTo);
    inner.Range("m.FNumber", shape.empFrom, Slot::EmpFrom, shape.empTo, Slot::EmpTo);
    Where outer;
    outer.Add("(a.BeginFor <> 0 OR a.AmountFor <> 0 OR a.SettleFor <> 0 OR a.BeginBase <> 0)");
    outer.Range("c.FNumber", shape.numberFrom, Slot::NumberFrom, shape.numberTo, Slot::NumberTo);
    if (shape.balanceNotZero) outer.Add("ROUND(a.BeginFor + a.AmountFor - a.SettleFor, 2) <> 0");

    // The rows of one partner each, in the columns of ColumnList.
    Statements plan;
    std::string& rows = plan.rows;
    std::vector<Slot>& slots = plan.slots;
    // From the running balances where they answer (see BuildData), else from the documents themselves.
    if (shape.summaries) {
        const std::string af = oneCurrency ? "FAmountFor" : "FAmount";
        const std::string sf = oneCurrency ? "FSettleAmountFor" : "FSettleAmount";
        const bool onServer = shape.onServer;
        // A key's balance row on or before a day (op "<=") or before it ("<"), read as the first row of the
        // key backwards from that day: either engine finds it so in one step down the primary key (the server
        // would plan a join on a correlated maximum as a hash of every balance row).
        auto latest = [](const std::string& what, const std::string& key, const char* op,
                         const std::string& day) {
            return "(SELECT " + what + " FROM t_RP_Balance x WHERE x.FRP = " + key +
                   ".FRP AND x.FPartnerID = " + key + ".FPartnerID AND x.FCurrencyID = " + key +
                   ".FCurrencyID AND x.FDate " + op + " " + day + " ORDER BY x.FDate DESC LIMIT 1)";
        };
        const std::string begin(kBeginDay), end(kEndDay);
        // The balance at the end (e) is read first: a key whose last movement up to the end came before the
        // first day (most of them, for a single day) had that same balance before it (b), so only the others
        // look their row before the first day up. The server reads each row whole, in layers it keeps as made
        // (OFFSET 0) so that a row named several times is read once; the file joins each row on its day. On
        // the file, for a single day, b is not joined where it is e's row, and each figure takes it from e
        // instead; over a longer period most keys moved, and b is joined again on e's day where it is e's row
        // rather than every figure testing e's day.
        const bool fromE = !onServer && shape.oneDay;
        const std::string keyFilter =
            " WHERE k.FRP = " + std::to_string(n.rp) + (oneCurrency ? " AND k.FCurrencyID = ?" : "");
        std::string keys;
        if (onServer) {
            keys = " FROM (SELECT r.*, CASE WHEN (r.e).FDate < " + begin + " THEN r.e ELSE " +
                   latest("x", "r", "<", begin) + " END AS b FROM (SELECT k.*, " +
                   latest("x", "k", "<=", end) + " AS e FROM t_RP_BalanceKey k" + keyFilter +
                   " OFFSET 0) r OFFSET 0) k";
        } else {
            auto balanceOn = [](const std::string& alias, const std::string& day) {
                return " LEFT JOIN t_RP_Balance " + alias + " ON " + alias + ".FRP = k.FRP AND " + alias +
                       ".FPartnerID = k.FPartnerID AND " + alias + ".FCurrencyID = k.FCurrencyID AND " +
                       alias + ".FDate = " + day;
            };
            // The keys are walked in the order of the partners' ids (which their grouping keeps), each
            // partner looked up by its id: a CROSS JOIN keeps that order.
            keys = " FROM t_RP_BalanceKey k" +
                   (oneCurrency ? " CROSS JOIN " + std::string(n.partnerTable) + " c" : std::string()) +
                   balanceOn("e", latest("x.FDate", "k", "<=", end)) +
                   balanceOn("b", "CASE WHEN e.FDate < " + begin + (fromE ? " THEN NULL" : " THEN e.FDate") +
                                      " ELSE " + latest("x.FDate", "k", "<", begin) + " END") +
                   keyFilter + (oneCurrency ? " AND c.FItemID = k.FPartnerID" : "");
        }
        // Per key, in whole cents, of an amount column and its settled column: owed before the first day,
        // moved (invoiced or settled) from the first day to the last, owed at the end.
        const std::string e = onServer ? "(k.e)." : "e.", b = onServer ? "(k.b)." : "b.";
        auto owedBefore = [&](const std::string& amount, const std::string& settled) {
            const std::string owed = "COALESCE(" + b + amount + " - " + b + settled + ", 0)";
            if (!fromE) return owed;
            return "CASE WHEN e.FDate < " + begin + " THEN e." + amount + " - e." + settled + " ELSE " +
                   owed + " END";
        };
        auto moved = [&](const std::string& column) {
            const std::string by = "COALESCE(" + e + column + ", 0) - COALESCE(" + b + column + ", 0)";
            if (!fromE) return by;
            return "CASE WHEN e.FDate < " + begin + " THEN 0 ELSE " + by + " END";
        };
        auto owedAtEnd = [&](const std::string& amount, const std::string& settled) {
            return "COALESCE(" + e + amount + " - " + e + settled + ", 0)";
        };
        // With one currency every partner has one key of the balances: its row is read straight off that
        // key, the partner joined to it in the same pass, without a grouping. Across currencies the keys of
        // a partner add up first, and only the partners whose sums are not all zero are looked up (on a
        // single day most of them are); on the file a CROSS JOIN has the partners' sums read as they are
        // made instead of stored first. There the "For" sums are the base sums: each is summed once and
        // read twice.
        const bool grouped = !oneCurrency;
        const std::string beginFor = grouped ? "a.BeginFor" : owedBefore(af, sf);
        const std::string amountFor = grouped ? "a.AmountFor" : moved(af);
        const std::string settleFor = grouped ? "a.SettleFor" : moved(sf);
        const std::string beginBase = grouped ? beginFor : owedBefore("FAmount", "FSettleAmount");
        const std::string amountBase = grouped ? amountFor : moved("FAmount");
        const std::string settleBase = grouped ? settleFor : moved("FSettleAmount");
        const std::string remainFor = grouped ? "a.BeginFor + a.AmountFor - a.SettleFor" : owedAtEnd(af, sf);
        const std::string remainBase = grouped ? remainFor : owedAtEnd("FAmount", "FSettleAmount");
        // In whole cents: a balance is exactly zero or not.
        Where cents;
        cents.Add("(" + beginFor + " <> 0 OR " + amountFor + " <> 0 OR " + settleFor + " <> 0" +
                  (grouped ? std::string() : " OR " + beginBase + " <> 0") + ")");
        if (shape.balanceNotZero) cents.Add("(" + remainFor + ") <> 0");
        cents.Range("c.FNumber", shape.numberFrom, Slot::NumberFrom, shape.numberTo, Slot::NumberTo);
        const std::string from =
            grouped ? " FROM (SELECT k.FPartnerID AS FPartnerID, SUM(" + owedBefore(af, sf) +
                          ") AS BeginFor, SUM(" + moved(af) + ") AS AmountFor, SUM(" + moved(sf) +
                          ") AS SettleFor" + keys + " GROUP BY k.FPartnerID) a" +
                          (onServer ? " JOIN " + std::string(n.partnerTable) +
                                          " c ON c.FItemID = a.FPartnerID WHERE 1 = 1"
                                    : " CROSS JOIN " + std::string(n.partnerTable) +
                                          " c WHERE c.FItemID = a.FPartnerID")
            : onServer ? keys + " JOIN " + n.partnerTable + " c ON c.FItemID = k.FPartnerID WHERE 1 = 1"
                       : keys;
        auto money = [](const std::string& cents) { return "(" + cents + ") / 100.0"; };
        rows = "SELECT 0, c.FItemID, c.FNumber, c.FName, " + money(beginFor) + ", " + money(beginBase) +
               ", " + money(amountFor) + ", " + money(amountBase) + ", " + money(settleFor) + ", " +
               money(settleBase) + ", " + money(remainFor) + ", " + money(remainBase) + from + cents.text;
        std::vector<Slot> others;
        if (oneCurrency) others.push_back(Slot::Currency);
        others.insert(others.end(), cents.slots.begin(), cents.slots.end());
        slots = Placed(rows, others);
    } else {
        auto sum = [](const std::string& when, const std::string& what, const char* as) {
            return "SUM(CASE WHEN " + when + " THEN " + what + " ELSE 0 END) AS " + as;
        };
        const std::string before = "t.FDate < p.pb", within = "t.FDate >= p.pb";
        rows =
            "SELECT 0, c.FItemID, c.FNumber, c.FName, ROUND(a.BeginFor, 2), ROUND(a.BeginBase, 2), "
            "ROUND(a.AmountFor, 2), ROUND(a.AmountBase, 2), ROUND(a.SettleFor, 2), ROUND(a.SettleBase, 2), "
            "ROUND(a.BeginFor + a.AmountFor - a.SettleFor, 2), ROUND(a.BeginBase + a.AmountBase - "
            "a.SettleBase, 2) "
            "FROM (SELECT t." +
            std::string(n.partnerColumn) + " AS FPartnerID, " +
            sum(before, amountFor + " - " + settleFor, "BeginFor") + ", " +
            sum(before, "t.FAmount - t.FSettleAmount", "BeginBase") + ", " +
            sum(within, amountFor, "AmountFor") + ", " + sum(within, "t.FAmount", "AmountBase") + ", " +
            sum(within, settleFor, "SettleFor") + ", " + sum(within, "t.FSettleAmount", "SettleBase") +
            // The days as days: a bare parameter in a select list would be a text on a server.
            " FROM (SELECT CAST(? AS date) AS pb, CAST(? AS date) AS pe) p JOIN t_RP_Contact t ON "
            "t.FDate <= p.pe"
            " LEFT JOIN t_Department d ON d.FItemID = t.FDeptID LEFT JOIN t_Emp m ON m.FItemID = t.FEmpID"
            " WHERE 1 = 1" +
            inner.text + " GROUP BY t." + n.partnerColumn + ") a JOIN " + n.partnerTable +
            " c ON c.FItemID = a.FPartnerID WHERE 1 = 1" + outer.text;
        slots = {Slot::Begin, Slot::End};
        slots.insert(slots.end(), inner.slots.begin(), inner.slots.end());
        slots.insert(slots.end(), outer.slots.begin(), outer.slots.end());
    }

    const std::string s = n.settle;
    auto sum = [](const std::string& column) { return "COALESCE(ROUND(SUM(" + column + "), 2), 0)"; };
    // The total row of the partners' rows in `source`. Across currencies every "For" column holds the very
    // values of its base column: each sum is taken once.
    auto totalOf = [&](const std::string& source) {
        return !oneCurrency
                   ? "SELECT 102, 0, '', '合计', b, b, a, a, s, s, r, r FROM (SELECT " + sum("FBeginAmount") +
                         " AS b, " + sum("FAmount") + " AS a, " + sum("F" + s + "Amount") + " AS s, " +
                         sum("FRemainAmount") + " AS r FROM " + source + ") t"
                   : "SELECT 102, 0, '', '合计', " + sum("FBeginAmountFor") + ", " + sum("FBeginAmount") +
                         ", " + sum("FAmountFor") + ", " + sum("FAmount") + ", " +
                         sum("F" + s + "AmountFor") + ", " + sum("F" + s + "Amount") + ", " +
                         sum("FRemainAmountFor") + ", " + sum("FRemainAmount") + " FROM " + source;
    };

    // Each statement is a round trip to the server: the partners' rows and their total go in at once. On the
    // file a RETURNING clause gathers its rows in an interim table of its own, which cost more than all the
    // rest of the total: the total row is read back from #DATA instead, found by its row id (it went in
    // last) rather than by looking at every partner's row.
    plan.batch =
        shape.onServer
            ? Made(n, "#DATA") + "WITH partners " + ColumnList(n) + " AS (" + rows +
                  "), made AS (INSERT INTO #DATA " + ColumnList(n) + " SELECT * FROM partners UNION ALL " +
                  totalOf("partners") + " RETURNING *) SELECT * FROM made WHERE FSumSort <> 0"
            : Made(n, "#DATA") + Filled(n, rows, "#DATA") + "; INSERT INTO #DATA " + ColumnList(n) + " " +
                  totalOf("#DATA WHERE FSumSort = 0") +
                  "; SELECT * FROM #DATA WHERE rowid = (SELECT MAX(rowid) FROM #DATA) AND FSumSort = 102";
    return plan;
}

// The statements of a shape, made on its first call.
const Statements& Planned(const Shape& shape) {
    static std::map<uint32_t, Statements> plans;
    auto [at, added] = plans.try_emplace(shape.Key());
    if (added) at->second = Plan(shape);
    return at->second;
}

}  // namespace

ado::RecordsetPtr BuildData(ado::Connection& db, Side side, const rpt::Filter& filter) {
    const SideNames& n = Names(side);
    // The period is this month to today only where the filter leaves a day out.
    std::string begin = filter.Date("BDate", std::string());
    std::string end = filter.Date("EDate", std::string());
    if (begin.empty() || end.empty()) {
        const rpt::Period month = rpt::MonthToDate();
        if (begin.empty()) begin = month.begin;
        if (end.empty()) end = month.end;
    }
    const int32_t currency = filter.Number("CurrencyID", 0);
    const std::string deptFrom = filter.Text("BDeptNumber"), deptTo = filter.Text("EDeptNumber");
    const std::string empFrom = filter.Text("BEmpNumber"), empTo = filter.Text("EEmpNumber");
    const bool balanceNotZero = filter.Number("BalanceNotZero", 0) == 1;
    const std::string numberFrom = filter.Text(n.numberFrom), numberTo = filter.Text(n.numberTo);

    Shape shape{};
    shape.side = side;
    shape.oneCurrency = currency != 0;
    shape.oneDay = begin == end;
    shape.onServer = db.EngineDialect() == ado::Dialect::PostgreSQL;
    shape.balanceNotZero = balanceNotZero;
    shape.numberFrom = !numberFrom.empty();
    shape.numberTo = !numberTo.empty();
    shape.deptFrom = !deptFrom.empty();
    shape.deptTo = !deptTo.empty();
    shape.empFrom = !empFrom.empty();
    shape.empTo = !empTo.empty();
    // The running balances answer for a period of whole days when no department or employee narrows the
    // ledger: the balance before the first day and the movement up to the last, per partner and currency.
    shape.summaries = end >= begin && !shape.deptFrom && !shape.deptTo && !shape.empFrom && !shape.empTo &&
                      rpt::HasSummaries(db);
    const Statements& plan = Planned(shape);

    std::vector<vb::Variant> values;
    values.reserve(plan.slots.size());
    // The values in the order of Slot.
    const vb::Variant bySlot[] = {vb::Variant(begin),      vb::Variant(end),      vb::Variant(currency),
                                  vb::Variant(numberFrom), vb::Variant(numberTo), vb::Variant(deptFrom),
                                  vb::Variant(deptTo),     vb::Variant(empFrom),  vb::Variant(empTo)};
    for (const Slot slot : plan.slots) values.push_back(bySlot[static_cast<size_t>(slot)]);

    auto cn = std::static_pointer_cast<ado::Connection>(db.shared_from_this());
    // One batch, whose result is the total row as it went in.
    const ado::RecordsetPtr rs = db.Execute(plan.batch, values);
    const uint64_t generation = ++Generations()[db.DataSource()];

    // The total row, with the partners' rows before it read only by a caller that looks at them: the board
    // wants the total alone, and the analysis reads #DATA again in an order of its own.
    rs->Source(n.source);
    const std::string order = std::string(" ORDER BY FSumSort, ") + n.prefix + "Number";
    rs->DeferRows("FSumSort", vb::Long(0), [cn, &n, rows = plan.rows, values, order, generation]() {
        const std::string from = "SELECT * FROM #DATA WHERE FSumSort = 0" + order;
        if (Generations()[cn->DataSource()] == generation) return cn->Execute(from);
        // #DATA has been made again since: the same rows once more, in a table of their own.
        cn->Execute(Made(n, "#DATA_ROWS") + Filled(n, rows, "#DATA_ROWS"), values);
        auto again = cn->Execute("SELECT * FROM #DATA_ROWS" + order);
        cn->Execute("DROP TABLE #DATA_ROWS");
        return again;
    });
    return rs;
}

Data::Data() {
    auto call = [this](Side side) {
        return [this, side](com::Args& a) {
            return vb::Variant(
                GetData(side, vb::CStr(a[0]),
                        a[1].is(vb::Variant::Kind::Object) ? com::Object(a[1]) : com::Object()));
        };
    };
    Method("GetRpt131Data", call(Side::Receivables));
    Method("GetRpt132Data", call(Side::Payables));
}

ado::RecordsetPtr Data::GetData(Side side, std::string_view propsString, const com::Object& filter) {
    rpt::Filter f(filter);
    db_ = common::OpenAccountDatabase(propsString);
    return BuildData(*db_, side, f);
}

namespace {

// The summary reports of the catalogue: the same figures in a window.
template <Side side>
class SummaryReport final : public rpt::ReportComponent {
public:
    SummaryReport()
        : ReportComponent(side == Side::Receivables ? "Rpt131" : "Rpt132",
                          side == Side::Receivables ? 131 : 132,
                          side == Side::Receivables ? "应收款汇总表" : "应付款汇总表") {}

protected:
    ado::RecordsetPtr Compute(ado::Connection& db, const rpt::Filter& filter) override {
        return BuildData(db, side, filter);
    }
    void DefaultFilter(zpl::Dictionary& filter, const rpt::Period& period) const override {
        filter.Put("OK", true);
        filter.Put("BDate", period.begin);
        filter.Put("EDate", period.end);
        filter.Put("CurrencyID", vb::Long(0));
    }
    std::vector<rpt::ShownColumn> Shown() const override {
        const bool r = side == Side::Receivables;
        return {{r ? "FCustNumber" : "FSupplyNumber", r ? "客户代码" : "供应商代码", 10},
                {r ? "FCustName" : "FSupplyName", r ? "客户名称" : "供应商名称", 24},
                {"FBeginAmount", "期初余额"},
                {"FAmount", r ? "本期应收" : "本期应付"},
                {r ? "FReceiveAmount" : "FPayAmount", r ? "本期实收" : "本期实付"},
                {"FRemainAmount", "期末余额"}};
    }
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<Data>("QAVMYWARAPRpt.Data");
    registry.Register<SummaryReport<Side::Receivables>>("QAVMYWARAPRpt.Rpt131");
    registry.Register<SummaryReport<Side::Payables>>("QAVMYWARAPRpt.Rpt132");
}

}  // namespace suite::arap
