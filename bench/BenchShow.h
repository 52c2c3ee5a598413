#pragma once

// The large show of the session benchmarks (bench_session, bench_startup): 1000 channels in 10
// scenes, 3 sorters, 17 named groups, 200 frequencies and 200 transmitter notes, built through the
// session stores' own operations as the user would, and the check that a store holds all of it.
//
// BenchAppStore holds the program's session stores but the device stores without devices: the
// receiver store is built without its controllers and the transmitter store is left out, so that
// building or loading the show opens no socket. GUI thread; nothing here owns anything beyond what
// the caller makes.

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

namespace BenchShow {

using namespace Orvo;

using Kind = SessionStoreCreators::Kind;
using Channel = ChannelInventory::Item;

inline constexpr int nChannels = 1000;
inline constexpr int nScenes = 10;
inline constexpr int nGroups = 17;
inline constexpr int nFrequencies = 200;
inline constexpr int nNotes = 200;

// The program's session stores, the receiver store without its controllers and without the
// transmitter store, which starts the gateway discovery as it is made.
inline SessionStoreCreators BenchCreators()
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

inline ChannelStore *Channels(const AppStore &app)
{
    return qobject_cast<ChannelStore *>(app.GetChannelStore());
}

// A show of the given size, built through the stores' own operations as the user would.
inline void FillSession(AppStore &app)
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
inline bool HoldsTheMemberships(const AppStore &app)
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
inline bool HoldsTheShow(const AppStore &app)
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

} // namespace BenchShow
