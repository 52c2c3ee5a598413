// Load time of an Rezize receiver (Init: connect, then every device, channel, antenna and slot item
// requested and waited for one by one) against the fake receiver on loop-back TCP, for an AD4D, an
// AD4Q and an AD4Q in quadversity mode. One load per iteration; run with repetitions for the median:
//   scripts/netns-run build/bench/bench_rezize_load --benchmark_repetitions=7
// It opens sockets (loop-back only), so it runs inside the private test network like the tests.

#include "devices/rezize/ReceiverDevice.h"
#include "devices/TcpSocketConnector.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

using namespace Orvo;

namespace {

enum Kind_e
{
    Ad4d = 0,
    Ad4q = 1,
    Ad4qQuadversity = 2,
};

TestSupport::FakeReceiverProfile Profile(int nKind)
{
    switch (nKind) {
    case Ad4q: return TestSupport::FakeProfiles::Ad4q(false);
    case Ad4qQuadversity: return TestSupport::FakeProfiles::Ad4q(true);
    default: return TestSupport::FakeProfiles::Ad4d();
    }
}

void BM_ReceiverLoad(benchmark::State &state)
{
    if (qgetenv("SONAVIK_IN_NETNS") != "1") {
        state.SkipWithError("needs the private test network (scripts/netns-run)");
        return;
    }
    const TestSupport::FakeReceiverProfile profile = Profile(static_cast<int>(state.range(0)));
    qsizetype nRequests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TestSupport::FakeAsciiReceiver fake(profile);
        if (!fake.Listen()) {
            state.SkipWithError("the fake receiver cannot listen");
            break;
        }
        auto pConnector = QSharedPointer<TcpSocketConnector>::create(QStringLiteral("R2"));
        pConnector->SetValues(
            {{QStringLiteral("ip"), fake.Address().toString()}, {QStringLiteral("port"), fake.Port()}});
        auto pReceiver = std::make_unique<Rezize::ReceiverDevice>(pConnector);
        state.ResumeTiming();

        const bool fLoaded = pReceiver->Init();

        state.PauseTiming();
        nRequests = fake.Commands().size();
        pReceiver->Close();
        pReceiver.reset();
        state.ResumeTiming();
        if (!fLoaded) {
            state.SkipWithError("the receiver did not load");
            break;
        }
    }
    state.counters["requests"] = static_cast<double>(nRequests);
    state.SetLabel(profile.sName.toStdString() + (state.range(0) == Ad4qQuadversity ? " quadversity" : ""));
}
BENCHMARK(BM_ReceiverLoad)
    ->Arg(Ad4d)
    ->Arg(Ad4q)
    ->Arg(Ad4qQuadversity)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::RunQuietBenchmarks(argc, argv);
}
