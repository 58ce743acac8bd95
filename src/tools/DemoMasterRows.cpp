// Master data of the demo set: settings and periods, the fixed catalogues, users, materials, partners,
// prices, and (after the trading) the materials' stock limits and the stock balances.
#include <algorithm>
#include <set>

#include "tools/DemoGenerator.h"

namespace demodata {

using namespace std::chrono;

// Writes the profile keys for the general ledger (GL), the business system (IC) and
// receivables/payables (ARAP), then one period row for each calendar month. Start year and period
// come from start_, and the current ones from the later of today_ and start_, so the current
// period is never before the start. ARAP gets no current period, and its initialisation is marked
// as entered and finished.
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
    // Each row is category, key, value and description, which are the four columns of the system
    // profile table in that order.
    for (const auto& r : rows) out_.Row(Table::SystemProfile).Put(r[0]).Put(r[1]).Put(r[2]).Put(r[3]);

    // Calendar months of every year from the start of the books to the last document.
    for (int y = static_cast<int>(ymd.year()); y <= static_cast<int>(FromDay(end_).year()); ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            year_month first{year(y), month(m)};
            // first / 1 is the month's first day and first / last its last day, so February gets
            // 28 or 29 days depending on the year.
            Day from = ToDay(first / 1);
            Day to = ToDay(first / last);
            // The month is cast to int because an unsigned argument would be ambiguous between the
            // int, int64_t and double overloads of Put.
            out_.Row(Table::PeriodDate).Put(y).Put(static_cast<int>(m)).Put(DateText(from)).Put(DateText(to));
        }
    }
}

// Writes the fixed catalogues from their definition lists, one table after another, and keeps the
// list order within each table.
void Generator::WriteFixedData() {
    // Only the currency whose id is kBaseCurrency gets the base flag.
    for (const auto& c : Currencies())
        out_.Row(Table::Currency)
            .Put(c.id)
            .Put(c.number)
            .Put(c.name)
            .Put(c.rate)
            .Put(c.id == kBaseCurrency ? 1 : 0);
    for (const auto& g : UnitGroups()) out_.Row(Table::UnitGroup).Put(g.id).Put(g.number).Put(g.name);
    // A unit is flagged as its group's standard when its coefficient is 1.
    for (const auto& u : Units())
        out_.Row(Table::MeasureUnit)
            .Put(u.id)
            .Put(u.number)
            .Put(u.name)
            .Put(u.group)
            .Put(u.coefficient)
            .Put(u.coefficient == 1 ? 1 : 0);
    for (const auto& g : ItemGroups()) out_.Row(Table::ItemGroup).Put(g.id).Put(g.number).Put(g.name);
    for (const auto& d : Departments())
        out_.Row(Table::Department).Put(d.id).Put(d.number).Put(d.name).Put(d.manager);
    for (const auto& e : Employees()) {
        // The number depends only on the employee id, so every run gives the same numbers: id 1
        // gives 5810000 + 7919 = 5817919. Because 7919 shares no factor with 100000, ids less than
        // 100000 apart never get the same number, and the value always lies between 5810000 and
        // 5909999.
        std::string phone = Numbered("139", 5810000 + e.id * 7919L % 100000, 8);
        out_.Row(Table::Employee)
            .Put(e.id)
            .Put(e.number)
            .Put(e.name)
            .Put(e.department)
            .Put(e.gender)
            .Put(e.duty)
            .Put(phone);
    }
    // A stock's address is the company address from the settings followed by the stock's name.
    for (const auto& s : Stocks())
        out_.Row(Table::Stock)
            .Put(s.id)
            .Put(s.number)
            .Put(s.name)
            .Put(s.type)
            .Put(s.places ? 1 : 0)
            .Put(s.manager)
            .Put(std::string("江临市滨江区望潮路188号 ") + s.name);
    for (const auto& p : Places())
        out_.Row(Table::StockPlace).Put(p.id).Put(p.number).Put(p.name).Put(p.stock);
    for (const auto& a : AuxItems())
        out_.Row(Table::AuxItem).Put(a.id).Put(a.number).Put(a.name).Put(a.material);
    for (const auto& a : Accounts()) {
        // An account is written as a detail account (1) when no other account names it as its
        // parent. This takes one scan of all accounts per account.
        bool hasChildren = std::any_of(Accounts().begin(), Accounts().end(),
                                       [&](const AccountDef& c) { return c.parent == a.id; });
        std::string full = a.name;
        // The parent lookup treats the id as a position, so account ids must equal their 1-based
        // place in Accounts(). Only the direct parent's name is prefixed, and any account with a
        // parent gets level 2.
        if (a.parent) full = std::string(Accounts()[a.parent - 1].name) + "_" + a.name;
        out_.Row(Table::Account)
            .Put(a.id)
            .Put(a.number)
            .Put(a.name)
            .Put(full)
            .Put(a.parent ? 2 : 1)
            .Put(a.parent)
            .Put(hasChildren ? 0 : 1)
            .Put(a.group)
            .Put(a.dc)
            .Put(a.cash ? 1 : 0)
            .Put(a.bank ? 1 : 0);
    }
    for (const auto& s : SettleTypes()) out_.Row(Table::SettleType).Put(s.id).Put(s.number).Put(s.name);
    for (const auto& s : SaleStyles()) out_.Row(Table::SaleStyle).Put(s.id).Put(s.name);
    // Numbers the reports 1, 2, 3 and so on in catalogue order for FIndex.
    int index = 0;
    // The name fills both FRptName and FRptName_Cht. The owner is 0, and the last operator and
    // date are the admin user and the start of the books.
    for (const auto& r : Reports())
        out_.Row(Table::Report)
            .Put(r.id)
            .Put(r.name)
            .Put(r.name)
            .Put(r.nameEn)
            .Put(r.system)
            .Put(0)
            .Put(r.type)
            .Put(kAdminUser)
            .Put(DateText(start_))
            .Put(r.visible)
            .Put(r.funcId)
            .Put(r.className)
            .Put(r.subsystem)
            .Put(r.param)
            .Put(r.funcType)
            .Put(++index);
    // The caption fills both FCaption and FFuncName, and the id also serves as FIndex.
    for (const auto& f : Favourites())
        out_.Row(Table::Favourite)
            .Put(f.id)
            .Put(f.user)
            .Put(f.menu)
            .Put(f.caption)
            .Put(f.funcId)
            .Put(f.className)
            .Put(f.subsystem)
            .Put(f.param)
            .Put(f.caption)
            .Put(f.funcType)
            .Put(f.id);
}

// The password hashes take a while each and need nothing of the rest, so they are made meanwhile.
void Generator::HashPasswords() {
    // Starts one asynchronous hash per user in Users() order: admins get the admin password and
    // the rest the user password. Each lambda holds its own copies of the password and cost, so
    // the tasks never read o_ while generation goes on. WriteUsers collects the results in the
    // same order.
    for (const auto& u : Users())
        hashes_.push_back(std::async(
            std::launch::async, [password = u.admin ? o_.adminPassword : o_.userPassword,
                                 cost = o_.passwordCost] { return catalog::HashPassword(password, cost); }));
}

void Generator::WriteUsers() {
    // next walks hashes_ in the order HashPasswords filled it, which matches Users(). get() waits
    // for that task, rethrows anything the hashing threw, and can be called only once per future.
    std::size_t next = 0;
    for (const auto& u : Users()) {
        auto hash = hashes_[next++].get();
        // Salt, iteration count and hash go into separate columns. Every user is created at 09:00
        // on the first day of the books.
        out_.Row(Table::User)
            .Put(u.id)
            .Put(u.name)
            .Put(u.description)
            .Put(u.employee)
            .Put(u.admin ? 1 : 0)
            .Put(hash.salt)
            .Put(hash.iterations)
            .Put(hash.hash)
            .Put(DateText(start_) + " 09:00:00");
    }
}

// Builds materials_ with ids 1, 2, … in definition order. Each material gets one stock-keeping
// unit per auxiliary item it has, or a single one with aux 0 when it has none. Only SKUs of
// undeleted materials go into sellable_. The FIFO queues, availability, on-hand, demand and
// on-order tables are then sized to the SKU count.
void Generator::MakeMaterials() {
    const auto defs = Materials();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        Material m;
        m.id = static_cast<int>(i) + 1;
        m.def = &defs[i];
        // pack is the coefficient of the material's store unit; unit ids are treated as 1-based
        // positions in Units().
        m.pack = Units()[defs[i].storeUnit - 1].coefficient;
        m.home = DefaultLocation(defs[i].group);
        materials_.push_back(m);
        std::vector<int> auxes;
        for (const auto& a : AuxItems())
            if (a.material == m.id) auxes.push_back(a.id);
        if (auxes.empty()) auxes.push_back(0);
        for (int aux : auxes) {
            // skus_.size() before the push is the index the new SKU gets, so sellable_ holds SKU
            // indices.
            if (!defs[i].deleted) sellable_.push_back(static_cast<int>(skus_.size()));
            skus_.push_back({static_cast<int>(i), aux});
        }
    }
    // The vectors have one slot more than there are stocks, so a stock's 1-based id can index them
    // directly.
    std::size_t stocks = Stocks().size() + 1;
    fifo_.assign(skus_.size(), std::vector<std::deque<int>>(stocks));
    avail_.assign(skus_.size(), std::vector<Qty>(stocks, 0));
    onHand_.assign(skus_.size(), 0);
    demand_.assign(skus_.size(), 0);
    onOrder_.assign(skus_.size(), 0);
}

// Company names are composed from city, core, trade and legal form; foreign partners trade in their currency.
void Generator::MakePartners(Side side, int count) {
    // Creates count customers or suppliers with ids 1 to count, writes their rows, and sizes the
    // per-partner debt and pending-document tables to the partner count. For suppliers it then
    // gives every material a preferred supplier and another supplier, both chosen from those
    // serving the material's item group.
    auto& partners = Partners(side);
    std::set<std::string> used;
    const auto trades = side == kSales ? CustomerTrades() : SupplierTrades();
    static const char* regions[] = {"华东", "华南", "华北", "华中", "西南"};
    for (int i = 0; i < count; ++i) {
        Partner p;
        p.id = i + 1;
        // Suppliers cycle through the item groups: with 4 groups, i = 4 gets group 1 again. With
        // count at least the number of groups, every group has a supplier in the candidate lists
        // below.
        p.group = side == kPurchase ? i % static_cast<int>(ItemGroups().size()) + 1 : 0;
        // The first foreign partners are placed so that even the smallest set trades in every currency.
        double draw = rng_.Unit();
        // For customers, i = 3 is always in USD. i = 6 is in HKD unless its draw is below 0.05,
        // which gives USD. Otherwise a draw below 0.05 gives USD and below 0.09 gives HKD.
        // Suppliers force only i = 3 to USD, and their draws give USD below 0.06 and HKD below
        // 0.1.
        if (side == kSales)
            p.currency = i == 3 || draw < 0.05 ? kUsd : (i == 6 || draw < 0.09 ? kHkd : kBaseCurrency);
        else
            p.currency = i == 3 ? kUsd : (draw < 0.06 ? kUsd : (draw < 0.1 ? kHkd : kBaseCurrency));
        // City, core and trade are drawn for every partner, including foreign ones whose prefix
        // replaces the city. This keeps the draw sequence up to here the same whatever the
        // currency.
        const char* city = rng_.Pick(Cities());
        std::string core = rng_.Pick(NameCores());
        std::string trade = rng_.Pick(trades);
        // USD and HKD partners take a fixed place prefix instead of the drawn city. USD partners
        // also always get their own legal form, with no chance draw.
        std::string prefix = p.currency == kUsd ? "新加坡" : (p.currency == kHkd ? "香港" : city);
        std::string form =
            p.currency == kUsd ? "私人有限公司" : (rng_.Chance(0.15) ? "有限责任公司" : "有限公司");
        std::string name = prefix + core + trade + form;
        // A duplicate name gets a suffix counting up from 2 until the name is new. used covers
        // only this call, so names are unique within one side.
        for (int n = 2; !used.insert(name).second; ++n)
            name = prefix + core + trade + form + "（" + std::to_string(n) + "）";
        if (side == kSales) {
            p.emp = rng_.Pick(Salesmen());
            // Employee ids are treated as 1-based positions in Employees(); the partner's
            // department is the department of its employee.
            p.dept = Employees()[p.emp - 1].department;
        } else {
            p.emp = rng_.Pick(Buyers());
            p.dept = Employees()[p.emp - 1].department;
        }
        // Only base-currency partners get a drawn domestic region and the 市 suffix after the
        // prefix; foreign ones get a fixed region label.
        std::string region = p.currency == kBaseCurrency ? regions[rng_.Int(0, 4)] : "海外";
        std::string address = prefix + (p.currency == kBaseCurrency ? "市" : "") + rng_.Pick(Streets()) +
                              std::to_string(rng_.Int(1, 399)) + "号";
        std::string contact = std::string(rng_.Pick(Surnames())) + rng_.Pick(GivenNames());
        std::string phone =
            Numbered("0", rng_.Int(100, 999), 3) + "-" + Numbered("8", rng_.Int(0, 9999999), 7);
        auto row = out_.Row(side == kSales ? Table::Customer : Table::Supplier);
        row.Put(p.id)
            .Put(Numbered(side == kSales ? "C" : "S", p.id, 4))
            .Put(name)
            .Put(core + trade)
            .Put(region)
            .Put(address)
            .Put(contact)
            .Put(phone)
            .Put(p.currency)
            .Put(p.dept)
            .Put(p.emp);
        // Only customers get a twelfth value, FCreditLimit; the supplier table has eleven columns.
        // The limit is a random whole number between 5 and 50, times 1000000 Money units.
        if (side == kSales) row.Put(Yuan(static_cast<Money>(rng_.Int(5, 50)) * 1000000));
        partners.push_back(p);
    }
    owed_[side].Resize(partners.size());
    pending_[side].byPartner.assign(partners.size(), {});
    pending_[side].queued.assign(partners.size(), 0);

    // Both suppliers are drawn independently from the same candidates, so they can be the same
    // one. They are indices into suppliers_ (id − 1).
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
    // Writes purchase prices for each undeleted material's suppliers and three list sale prices
    // for it, then a few customer-specific prices. Every price is valid from the start of the
    // books.
    int purchaseId = 0, saleId = 0;
    std::string from = DateText(start_);
    for (const auto& m : materials_) {
        if (m.def->deleted) continue;
        for (int s : {m.preferredSupplier, m.otherSupplier}) {
            const auto& sup = suppliers_[s];
            // The other supplier is 3% dearer. The price is divided by the currency's rate to put
            // it in the supplier's currency: 10000 from the other supplier at a rate of 7 gives
            // about 10000 × 1.03 / 7 ≈ 1471.
            double markup = s == m.preferredSupplier ? 1.0 : 1.03;
            Money price = Scale(m.def->orderCents, markup / Rate(sup.currency));
            out_.Row(Table::PurchasePrice)
                .Put(++purchaseId)
                .Put(sup.id)
                .Put(m.id)
                .Put(sup.currency)
                .Put(Yuan(price))
                .Put(rng_.Int(3, 10))
                .Put(from);
            // When both picks are the same supplier, only one purchase price is written.
            if (m.preferredSupplier == m.otherSupplier) break;
        }
        // The three sale prices are the list price from quantity 0, 95% of it from the material's
        // lot size (saleCents 2000 gives 1900), and the list price converted to USD.
        out_.Row(Table::SalePrice)
            .Put(++saleId)
            .Put(m.id)
            .Put(0)
            .Put(kBaseCurrency)
            .Put(0.0)
            .Put(Yuan(m.def->saleCents))
            .Put(from);
        out_.Row(Table::SalePrice)
            .Put(++saleId)
            .Put(m.id)
            .Put(0)
            .Put(kBaseCurrency)
            .Put(static_cast<double>(m.def->lot))
            .Put(Yuan(RoundDiv(m.def->saleCents * 95, 100)))
            .Put(from);
        out_.Row(Table::SalePrice)
            .Put(++saleId)
            .Put(m.id)
            .Put(0)
            .Put(kUsd)
            .Put(0.0)
            .Put(Yuan(Scale(m.def->saleCents, 1.0 / Rate(kUsd))))
            .Put(from);
    }
    // A few regular customers have their own prices.
    for (std::size_t c = 0; c < std::min<std::size_t>(5, customers_.size()); ++c) {
        // Only the first five customers are considered, and foreign-currency ones are skipped.
        // Each remaining one gets three prices at 92% of list, on materials drawn from the
        // sellable SKUs, so the same material can be drawn more than once.
        if (customers_[c].currency != kBaseCurrency) continue;
        for (int k = 0; k < 3; ++k) {
            const auto& m = MaterialOf(rng_.Pick(sellable_));
            out_.Row(Table::SalePrice)
                .Put(++saleId)
                .Put(m.id)
                .Put(customers_[c].id)
                .Put(kBaseCurrency)
                .Put(0.0)
                .Put(Yuan(RoundDiv(m.def->saleCents * 92, 100)))
                .Put(from);
        }
    }
}

// Limits are set against the closing stock so that the overstock and shortage analyses both find materials.
void Generator::WriteMaterials() {
    // Sums each material's on-hand quantity over its SKUs, so it needs onHand_ as the trading left
    // it. Materials with no stock get low = lot and high = 3 lots. Of the rest, a draw below 0.3
    // puts the high limit under the stock, a draw below 0.55 puts the low limit over it, and the
    // others get limits around it.
    std::vector<Qty> stockOf(materials_.size(), 0);
    for (std::size_t s = 0; s < skus_.size(); ++s) stockOf[skus_[s].material] += onHand_[s];
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        const auto& m = materials_[i];
        Qty s = stockOf[i], lot = m.def->lot, high, low;
        double draw = rng_.Unit();
        if (s == 0) {
            low = lot;
            high = lot * 3;
        } else if (draw < 0.3) {  // overstocked
            // high is 45% to 80% of the stock, at least 1: stock 1000 with a factor of 0.6 gives
            // 600 before RoundUp to the pack. low is then a quarter of high.
            high = RoundUp(std::max<Qty>(1, static_cast<Qty>(s * rng_.Between(0.45, 0.8))), m.pack);
            low = std::max<Qty>(1, high / 4);
        } else if (draw < 0.55) {  // short
            // low is 1.3 to 2 times the stock, plus 1, before RoundUp to the pack: stock 100 with
            // a factor of 1.5 gives 151, which keeps the stock below the low limit.
            low = RoundUp(static_cast<Qty>(s * rng_.Between(1.3, 2.0)) + 1, m.pack);
            high = low * 3;
        } else {
            // low is 30% to 70% and high 130% to 200% of the stock, so the stock falls between
            // them.
            low = std::max<Qty>(1, static_cast<Qty>(s * rng_.Between(0.3, 0.7)));
            high = RoundUp(static_cast<Qty>(s * rng_.Between(1.3, 2.0)) + 1, m.pack);
        }
        const auto& unit = Units()[m.def->unit - 1];
        // A material with a positive shelf life is both batch-managed and shelf-life-tracked, so
        // the same flag fills both columns.
        const int batches = m.def->shelfLifeDays > 0 ? 1 : 0;
        // Safety stock is half the low limit, at least 1. The supplier written is the preferred
        // supplier's id.
        out_.Row(Table::Material)
            .Put(m.id)
            .Put(m.def->number)
            .Put(m.def->name)
            .Put(m.def->model)
            .Put(m.def->group)
            .Put(unit.group)
            .Put(m.def->unit)
            .Put(m.def->storeUnit)
            .Put(0)  // quantities in whole units
            .Put(2)  // prices in cents
            .Put(batches)
            .Put(batches)
            .Put(m.def->shelfLifeDays)
            .Put(Yuan(m.def->orderCents))
            .Put(Yuan(m.def->saleCents))
            .Put(kVat)
            .Put(static_cast<double>(high))
            .Put(static_cast<double>(low))
            .Put(static_cast<double>(std::max<Qty>(1, low / 2)))
            .Put(m.home.stock)
            .Put(suppliers_[m.preferredSupplier].id)
            .Put(m.def->deleted ? 1 : 0);
    }
}

void Generator::WriteInventory() {
    // Writes one balance row per bucket. Stocks of type 500 go to the real inventory table; all
    // others go to the virtual one, which also takes the stock type as a tenth value.
    for (const auto& b : buckets_) {
        const auto& stock = Stocks()[b.stock - 1];
        auto row = out_.Row(stock.type == 500 ? Table::Inventory : Table::VirtualInventory);
        row.Put(MaterialOf(b.sku).id)
            .Put(skus_[b.sku].aux)
            .Put(b.batch)
            .Put(b.stock)
            .Put(b.place)
            .Put(b.kfDate)
            .Put(b.kfPeriod)
            .Put(static_cast<double>(b.qty))
            .Put(Yuan(b.value));
        if (stock.type != 500) row.Put(stock.type);
    }
}

}  // namespace demodata
