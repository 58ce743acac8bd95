// The analyses and the information board as the console runs them, each beside the hand-written SQL of
// the same figures on the same file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "BenchSets.h"
#include "ado/Sqlite.h"
#include "analysis/AnalysisPanel.h"
#include "forms/Form.h"
#include "forms/Interaction.h"
#include "startup/ProcessState.h"
#include "suite/common/ObjectFactory.h"
#include "suite/common/Session.h"
#include "suite/propsmgr/ShareProps.h"
#include "win32/System.h"

namespace bench {
namespace {

// The dashboard's way to a recordset for its own SQL: the report data component on the logged-in set.
struct Host : analysis::AnalysisHost {
    void RestoreAnalysisPanel() override {}
    void ReleasePictureButtonCapture() override {}
    ado::RecordsetPtr GetRsBySQL(std::string_view sql) override {
        com::Object report = common::ObjectFactory::Instance()->CreateByProgID("QAVMReport.ClsReport");
        return ado::AsRecordset(report.call("GetRsBySQL", props, std::string(sql)));
    }
    std::string props;
};

// The part of the dashboard that holds the board and the analysis panel.
class Dashboard : public forms::Form {
public:
    explicit Dashboard(Host& host) {
        SetName("dlgDataFlow");
        picBack.SetName("picBack");
        picBack.SetContainer(*this);
        picMid.SetName("picMid");
        picMid.SetContainer(picBack);
        picFx.SetName("picFx");
        picFx.SetContainer(picBack);
        panel = std::make_unique<analysis::AnalysisPanel>(*this, picMid, picFx, host);
        Move(0, 0, 15360, 9000);
        picBack.Move(0, 0, 15360, 9000);
        picMid.Move(2910, 1335, 9750, 3190);
        picFx.Move(3060, 4525, 9450, 4325);
    }
    forms::PictureBox picBack, picMid, picFx;
    std::unique_ptr<analysis::AnalysisPanel> panel;
};

// The console logged into one set: its account connection, login context and a loaded dashboard.
struct Session {
    explicit Session(const BenchSet& set) {
        host.props = set.propsString;
        suite::propsmgr::PropertyTable::Process().Set(static_cast<int32_t>(win32::GetCurrentProcessId()),
                                                      "PropsString", set.propsString);
        startup::Process().g_cnMain = common::OpenConnection(set.connectionString);
        dashboard = std::make_unique<Dashboard>(host);
        dashboard->Load();
    }
    ~Session() {
        dashboard.reset();
        startup::Process().g_cnMain.reset();
    }
    analysis::AnalysisPanel& Panel() { return *dashboard->panel; }

    Host host;
    std::unique_ptr<Dashboard> dashboard;
};

// The session of the set last measured; it goes before the end of main, while the window table it lives in
// still stands.
std::unique_ptr<Session>& CurrentSession() {
    static std::unique_ptr<Session> session;
    return session;
}

Session& SessionOn(const BenchSet& set) {
    static const BenchSet* current = nullptr;
    auto& session = CurrentSession();
    if (!session || current != &set) {
        session.reset();
        session = std::make_unique<Session>(set);
        current = &set;
    }
    return *session;
}

// The message boxes shown before the figure ran.
size_t& BoxesSeen() {
    static size_t seen = 0;
    return seen;
}

// A figure that ended in a message box did not measure what it says.
bool Failed(benchmark::State& state) {
    const auto& boxes = forms::Script().Boxes();
    if (boxes.size() == BoxesSeen()) return false;
    state.SkipWithError(("message box: " + boxes.back().prompt).c_str());
    BoxesSeen() = boxes.size();
    return true;
}

// Chooses an analysis tab and its period without running it.
void Choose(analysis::AnalysisPanel& panel, int16_t tab, int period, int object = 0) {
    panel.m_bSwitching = true;
    panel.lblWork_Click(tab);
    panel.m_bSwitching = true;
    if (period >= 0) panel.cboSJ.SetListIndex(period);
    if (panel.cboDX.ListCount() > object) panel.cboDX.SetListIndex(object);
    panel.m_bSwitching = false;
    BoxesSeen() = forms::Script().Boxes().size();
}

constexpr int kToday = 1, kThisYear = 10;

// ---- the hand-written SQL -------------------------------------------------------------------------------

// The statements of a file of raw/, prepared once on a handle of their own and run to their last row.
class RawSql {
public:
    RawSql(const BenchSet& set, const std::string& name) {
        std::ifstream in(std::string(QAV_BENCH_RAW_SQL_DIR) + "/" + name + ".sql");
        if (!in) throw std::runtime_error("no raw SQL " + name);
        std::stringstream text;
        text << in.rdbuf();
        sql_ = text.str();
        auto cn = common::OpenConnection(set.connectionString);
        if (sqlite3_open_v2(cn->DataSource().c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + cn->DataSource());
        // The console's own page cache size, so that both sides read from memory alike.
        sqlite3_exec(db_, ("PRAGMA cache_size = -" + std::to_string(ado::detail::kAccountCacheKiB)).c_str(),
                     nullptr, nullptr, nullptr);
        const char* rest = sql_.c_str();
        while (*rest) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db_, rest, -1, &st, &rest) != SQLITE_OK)
                throw std::runtime_error(name + ": " + sqlite3_errmsg(db_));
            if (st) statements_.push_back(st);
        }
    }
    ~RawSql() {
        for (auto* st : statements_) sqlite3_finalize(st);
        sqlite3_close_v2(db_);
    }
    void Run(const std::string& begin, const std::string& end) {
        for (auto* st : statements_) {
            auto bind = [st](const char* name, const std::string& value) {
                if (int i = sqlite3_bind_parameter_index(st, name))
                    sqlite3_bind_text(st, i, value.c_str(), -1, SQLITE_TRANSIENT);
            };
            bind(":begin", begin);
            bind(":end", end);
            bind(":today", Today());
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_value(st, c));
            sqlite3_reset(st);
        }
    }

private:
    std::string sql_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

std::string FirstOfYear() {
    return Today().substr(0, 4) + "-01-01";
}

// On a server set the raw SQL runs as a benchmark of its own.
void Raw(benchmark::State& state, const BenchSet& set, const std::string& name, const std::string& begin) {
    RawOnServer(state, set, name, begin);
}

// ---- the console -------------------------------------------------------------------------------------

// The hand-written SQL of a figure: its file of raw/ and the first day of its period.
struct RawFigure {
    std::string name;
    std::string begin;
};

// On a file the console and its raw SQL run in turns in one loop, on the same warm cache and under the same
// load, each side timed apart: the benchmark's time is the console's, "raw_ms" the SQL's and "ratio" the
// quotient of their sums. Run one after the other, a loaded machine moved the ratio by a third between runs.
template <class F>
void Console(benchmark::State& state, const BenchSet& set, int16_t tab, int period, const RawFigure& figure,
             F run) {
    Session& s = SessionOn(set);
    if (tab >= 0) Choose(s.Panel(), tab, period);
    BoxesSeen() = forms::Script().Boxes().size();
    std::unique_ptr<RawSql> raw;
    if (!set.server) raw = std::make_unique<RawSql>(set, figure.name);
    const std::string end = Today();
    using Clock = std::chrono::steady_clock;
    Clock::duration console{}, sql{};
    for (auto _ : state) {
        const auto start = Clock::now();
        run(s.Panel());
        const auto between = Clock::now();
        if (Failed(state)) break;
        if (raw) {
            raw->Run(figure.begin, end);
            sql += Clock::now() - between;
        }
        console += between - start;
        state.SetIterationTime(std::chrono::duration<double>(between - start).count());
    }
    if (raw && sql.count() > 0 && state.iterations() > 0) {
        state.counters["raw_ms"] = benchmark::Counter(
            std::chrono::duration<double, std::milli>(sql).count() / static_cast<double>(state.iterations()));
        state.counters["ratio"] = std::chrono::duration<double>(console) / std::chrono::duration<double>(sql);
    }
}

void Register(const BenchSet& set) {
    const std::string p = set.label + "/";
    const BenchSet* s = &set;
    // Each figure with its raw SQL; on a server set the raw SQL is a benchmark of its own, "name:raw".
    auto add = [&](const std::string& name, int16_t tab, int period, RawFigure figure, auto run) {
        auto* console = benchmark::RegisterBenchmark((p + name).c_str(), [=](benchmark::State& st) {
            Console(st, *s, tab, period, figure, run);
        });
        console->Unit(benchmark::kMillisecond)->UseManualTime();
        if (!set.server) return;
        benchmark::RegisterBenchmark((p + name + ":raw").c_str(), [=](benchmark::State& st) {
            Raw(st, *s, figure.name, figure.begin);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    const std::string today = Today(), firstOfYear = FirstOfYear();
    add("board", -1, -1, {"board", today}, [](analysis::AnalysisPanel& panel) { panel.RefreshInfoBoard(); });
    add("gross_profit/this_year", analysis::kGrossProfit, kThisYear, {"gross_profit", firstOfYear},
        [](analysis::AnalysisPanel& panel) { panel.ShowGrossProfitAnalysis(); });
    add("receipts_payments/today", analysis::kReceiptPayment, kToday, {"receipts_payments", today},
        [](analysis::AnalysisPanel& panel) { panel.ShowReceiptPaymentAnalysis(); });
    add("receipts_payments/this_year", analysis::kReceiptPayment, kThisYear, {"receipts_payments", firstOfYear},
        [](analysis::AnalysisPanel& panel) { panel.ShowReceiptPaymentAnalysis(); });
    add("inventory_status", analysis::kInventoryStatus, -1, {"inventory_status", today},
        [](analysis::AnalysisPanel& panel) { panel.ShowInventoryStatusAnalysis(); });
    add("order_execution/this_year", analysis::kOrderExecution, kThisYear, {"order_execution", firstOfYear},
        [](analysis::AnalysisPanel& panel) {
            panel.LoadPurchaseOrderExecution(true);
            panel.LoadSaleOrderExecution(true);
        });
    add("slow_shortage", analysis::kSlowShortage, -1, {"slow_shortage", today},
        [](analysis::AnalysisPanel& panel) { panel.ShowSlowShortageAnalysis(); });
}

}  // namespace

void EndSessions() {
    CurrentSession().reset();
}

void RegisterAnalyses() {
    for (const BenchSet& set : Sets()) Register(set);
}

}  // namespace bench
