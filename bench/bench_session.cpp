// What saving and opening a large session costs: 1000 channels in 10 scenes, 3 sorters, 17 named
// groups, 200 frequencies and 200 transmitter notes, held by the session stores of the program in
// an application store.
//
// Save is the whole of SaveSession: every store dehydrated, the JSON written and the file
// replaced. Load is the whole of LoadSession as on opening a session: the file read and parsed,
// every store rehydrated, its inventories refilled and its list models rebuilt (the scene members
// mirrored into the channels' "scenes", the associations searched). "Load" starts from a new
// session, as at program start; "LoadOver" replaces the same session, as when the user opens a
// file while one is open. "NewSessionOverShow" is the part of that which lets go of the show.
//
// The device stores hold only their settings in a session; the receiver store is built without its
// device controllers and the transmitter store is left out, so that the benchmark opens no socket.
// Goal: a load under 100 ms of CPU on one core.

#include "core/ChannelInventory.h"
#include "core/GroupInventory.h"
#include "core/SorterInventory.h"
#include "stores/AppStore.h"
#include "stores/ChannelStore.h"
#include "stores/FrequencyStore.h"
#include "stores/GroupStore.h"
#include "stores/NoteStore.h"
#include "stores/ReceiverStore.h"
#include "stores/SessionStoreCreators.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Orvo;

namespace {

using Kind = SessionStoreCreators::Kind;
using Channel = ChannelInventory::Item;

constexpr int nChannels = 1000;
constexpr int nScenes = 10;
constexpr int nGroups = 17;
constexpr int nFrequencies = 200;
constexpr int nNotes = 200;

// The program's session stores, the receiver store without its controllers and without the
// transmitter store, which starts the gateway discovery as it is made.
SessionStoreCreators BenchCreators()
{
    SessionStoreCreators creators = SessionStoreCreators::ForThisBuild();
    creators.Set(Kind::Transmitter, SessionStoreCreators::Creator_t());
    creators.Set(Kind::Receiver,
                 [](QObject *pParent) { return new ReceiverStore(ReceiverStore::ControllerCreators_t(), pParent); });
    return creators;
}

class BenchAppStore : public AppStore
{
public:
    BenchAppStore() : AppStore(BenchCreators()) {}
};

ChannelStore *Channels(const AppStore &app)
{
    return qobject_cast<ChannelStore *>(app.GetChannelStore());
}

// A show of the given size, built through the stores' own operations as the user would.
void FillSession(AppStore &app)
{
    app.NewSession();
    ChannelStore *pChannels = Channels(app);
    QStringList channelIds;
    channelIds.reserve(nChannels);
    for (int i = 0; i < nChannels; ++i) {
        const QVariantMap values{
            {Channel::s_szNameKey, QStringLiteral("CH %1").arg(i + 1, 4, 10, QLatin1Char('0'))},
            {Channel::s_szRxUnitDeviceIdKey, QStringLiteral("RX-%1").arg(i / 4, 3, 10, QLatin1Char('0'))},
            {Channel::s_szRxChannelNumber, QString::number(i % 4 + 1)},
            {Channel::s_szTxDeviceIdKey, QStringLiteral("TX-%1").arg(i, 4, 10, QLatin1Char('0'))},
            {Channel::s_szGroupKey, static_cast<unsigned int>(i % nGroups)},
            {Channel::s_szFrequencyKey, 470.0 + 0.025 * i},
            {Channel::s_szSettingsLockKey, i % 3 == 0},
            {Channel::s_szRxPanelVisible, i % 2 == 0},
        };
        channelIds.append(pChannels->AddChannel(values));
    }
    // Ten scenes of a hundred channels each.
    for (int s = 0; s < nScenes; ++s) {
        const QString szName = QStringLiteral("Scene %1").arg(s + 1);
        pChannels->AddScene({{QStringLiteral("name"), szName}, {QStringLiteral("color"), QStringLiteral("#20a0c0")}});
        const QString szScene = pChannels->FindScene(QStringLiteral("name"), szName);
        pChannels->AddChannelsToScene(channelIds.mid(s * (nChannels / nScenes), nChannels / nScenes), szScene);
    }
    const QStringList sorters = pChannels->GetSorterInventory()->GetItemIds();
    for (int i = 0; i < sorters.size(); ++i) {
        pChannels->SorterConfigSetRequest(sorters.at(i), SorterInventory::Item::s_szRoleName,
                                          QStringList{"name", "group", "frequency"}.value(i));
        pChannels->SorterConfigSetRequest(sorters.at(i), SorterInventory::Item::s_szEnabled, true);
        pChannels->SorterConfigSetRequest(sorters.at(i), SorterInventory::Item::s_szPriority,
                                          static_cast<unsigned int>(i));
    }

    auto *pGroups = qobject_cast<GroupStore *>(app.GetGroupStore());
    for (int g = 0; g < nGroups; ++g) {
        pGroups->GroupConfigSetRequest(QString::number(g), GroupInventory::Item::s_szNameKey,
                                       QStringLiteral("Group %1").arg(g));
        pGroups->GroupConfigSetRequest(QString::number(g), GroupInventory::Item::s_szColor,
                                       QStringLiteral("#%1").arg(g * 15, 6, 16, QLatin1Char('0')));
    }
    auto *pFrequencies = qobject_cast<FrequencyStore *>(app.GetFrequencyStore());
    for (int f = 0; f < nFrequencies; ++f)
        pFrequencies->AddFrequency({{QStringLiteral("frequency"), 520.0 + 0.125 * f}});
    auto *pNotes = qobject_cast<NoteStore *>(app.GetNoteStore());
    for (int n = 0; n < nNotes; ++n)
        pNotes->NoteConfigSetRequest(NoteStore::s_szTxNoteInventoryId,
                                     QStringLiteral("TX-%1").arg(n, 4, 10, QLatin1Char('0')), QStringLiteral("text"),
                                     QStringLiteral("Pack %1: fresh batteries before act 2, check the antenna").arg(n));
}

// Every scene with its hundred members, every group named, every sorter enabled.
bool HoldsTheMemberships(const AppStore &app)
{
    const ChannelStore *pChannels = Channels(app);
    const SceneInventory *pScenes = pChannels->GetSceneInventory();
    const QStringList scenes = pScenes->GetItemIds();
    for (const QString &szScene : scenes) {
        if (pScenes->FindChannels(szScene).size() != nChannels / nScenes)
            return false;
    }
    const GroupInventory *pGroups = qobject_cast<GroupStore *>(app.GetGroupStore())->GetGroupInventory();
    for (int g = 0; g < nGroups; ++g) {
        if (pGroups->GetItemValue(QString::number(g), GroupInventory::Item::s_szNameKey).toString()
            != QStringLiteral("Group %1").arg(g))
            return false;
    }
    const SorterInventory *pSorters = pChannels->GetSorterInventory();
    const QStringList sorters = pSorters->GetItemIds();
    for (const QString &szSorter : sorters) {
        if (!pSorters->GetItemValue(szSorter, SorterInventory::Item::s_szEnabled).toBool())
            return false;
    }
    return true;
}

// What a loaded session must hold; a run that loads less would measure nothing.
bool HoldsTheShow(const AppStore &app)
{
    const ChannelStore *pChannels = Channels(app);
    return HoldsTheMemberships(app) && pChannels->GetChannelInventory()->Size() == nChannels
           && pChannels->GetChannelInventoryModel()->count() == nChannels
           && pChannels->GetSceneInventory()->Size() == nScenes
           // The scene model also holds the built-in all-channels row.
           && pChannels->GetSceneInventoryModel()->count() == nScenes + 1
           && pChannels->GetSorterInventory()->Size() == ChannelStore::s_nSorterCount
           && qobject_cast<GroupStore *>(app.GetGroupStore())->GetGroupInventoryModel()->count() == nGroups
           && qobject_cast<FrequencyStore *>(app.GetFrequencyStore())->GetFreqInventoryModel()->count() == nFrequencies
           && qobject_cast<NoteStore *>(app.GetNoteStore())->GetTxNoteInventoryModel()->count() == nNotes;
}

// One application store with the show, and its session file, for the whole program.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<BenchAppStore> app;
    QString sPath;

    static Fixture &Get()
    {
        static Fixture s_fixture;
        return s_fixture;
    }

private:
    Fixture()
    {
        // The application store's data folder goes to the temporary folder too, should anything
        // look it up.
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        app = std::make_unique<BenchAppStore>();
        FillSession(*app);
        sPath = dir.filePath(QStringLiteral("show.svs"));
        if (!app->SaveSession(sPath) || !HoldsTheShow(*app)) {
            std::fprintf(stderr, "the session could not be built or saved\n");
            std::abort();
        }
    }
};

void BM_SaveSession(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    for (auto _ : state) {
        if (!fixture.app->SaveSession(fixture.sPath))
            state.SkipWithError("save failed");
    }
    state.counters["fileKiB"] = static_cast<double>(QFileInfo(fixture.sPath).size()) / 1024.0;
}
BENCHMARK(BM_SaveSession)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadSession(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.app->NewSession();
        state.ResumeTiming();
        if (!fixture.app->LoadSession(fixture.sPath))
            state.SkipWithError("load failed");
    }
    if (!HoldsTheShow(*fixture.app))
        state.SkipWithError("the loaded session is incomplete");
}
BENCHMARK(BM_LoadSession)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadSessionOver(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    for (auto _ : state) {
        if (!fixture.app->LoadSession(fixture.sPath))
            state.SkipWithError("load failed");
    }
    if (!HoldsTheShow(*fixture.app))
        state.SkipWithError("the loaded session is incomplete");
}
BENCHMARK(BM_LoadSessionOver)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What letting go of the show costs by itself: a new session replacing the loaded one.
void BM_NewSessionOverShow(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.app->LoadSession(fixture.sPath);
        state.ResumeTiming();
        fixture.app->NewSession();
    }
}
BENCHMARK(BM_NewSessionOverShow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // Every load says which file it loads; warnings stay.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &sMessage) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(sMessage));
    });
    QCoreApplication application(argc, argv);
    return BenchSupport::RunBenchmarks(argc, argv);
}
