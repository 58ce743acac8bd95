// What a call across processes costs: starting a server by activation plus its first call, a call with a few
// arguments, a call that calls back into the caller, and an object passed on through a third process.
#include <benchmark/benchmark.h>

#include "PrivateBus.h"
#include "bus/Bus.h"
#include "runtime/Conversion.h"

namespace {

constexpr const char* kPeer = "org.qav.BusTestPeer";

bustest::PrivateBus& Daemon() {
    static bustest::PrivateBus daemon;
    static bool once = (daemon.AddService(kPeer, std::string(QAV_BUS_PEER) + " -Embedding"), true);
    (void)once;
    return daemon;
}

bool PeerRuns() {
    return Daemon().OwnerPid(kPeer) > 0;
}

// The next benchmark starts its own peer: this one must be gone first.
void StopPeer(com::Object& peer) {
    peer.call("Quit");
    peer.reset();
    bustest::PumpUntil([] { return !PeerRuns(); });
}

void BM_ActivationAndFirstCall(benchmark::State& state) {
    Daemon();
    for (auto _ : state) {
        com::Object peer = bus::Connection::Process().CreateRemote(kPeer, "BusTestPeer.Echo");
        benchmark::DoNotOptimize(peer.call("Twice", 21));
        state.PauseTiming();
        StopPeer(peer);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ActivationAndFirstCall)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CallWithFewArguments(benchmark::State& state) {
    Daemon();
    com::Object peer = bus::Connection::Process().CreateRemote(kPeer, "BusTestPeer.Echo");
    vb::Variant byRef = vb::Integer(1);
    for (auto _ : state) benchmark::DoNotOptimize(peer.call("Given", 42, "账套", 2.5, com::ByRef(byRef)));
    StopPeer(peer);
}
BENCHMARK(BM_CallWithFewArguments)->Unit(benchmark::kMicrosecond);

class Back final : public com::Dispatch {
public:
    Back() {
        Method("Back", [](com::Args& a) { return a[0]; });
    }
};

void BM_NestedCallback(benchmark::State& state) {
    Daemon();
    com::Object peer = bus::Connection::Process().CreateRemote(kPeer, "BusTestPeer.Echo");
    peer.putRef("Kept", com::Object(com::New<Back>()));
    for (auto _ : state) benchmark::DoNotOptimize(peer.call("CallKept", "Back", 7));
    StopPeer(peer);
}
BENCHMARK(BM_NestedCallback)->Unit(benchmark::kMicrosecond);

// A new object of a second server, created and passed on by the first, which lets go of it at once; the
// caller drops it too.
void BM_ObjectPassedOnByAThirdProcess(benchmark::State& state) {
    constexpr const char* kOther = "org.qav.BusTestPeerC";
    Daemon().AddService(kOther, std::string(QAV_BUS_PEER) + " -Embedding --name " + kOther);
    auto& bus = bus::Connection::Process();
    com::Object peer = bus.CreateRemote(kPeer, "BusTestPeer.Echo");
    com::Object other = bus.CreateRemote(kOther, "BusTestPeer.Echo");
    peer.putRef("Kept", other);
    for (auto _ : state) com::Object(peer.call("Relay")).reset();
    other.call("Quit");
    other.reset();
    StopPeer(peer);
}
BENCHMARK(BM_ObjectPassedOnByAThirdProcess)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
