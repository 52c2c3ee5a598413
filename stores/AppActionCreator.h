#pragma once

#include "lib/quickflux/qfactioncreator.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace Orvo {

// The actions of the application, one signal each.
//
// Once its signals are registered with the QML engine (registerSignals), emitting a signal
// dispatches an action whose type is the signal's name and whose message has one key per
// parameter, named as the parameter: the parameter names below are the message keys that the
// stores read, and are spelled as the stores expect them (among them "szfileUrlString",
// "SorterData", "fileUrlString" beside "szFileUrlString", "szItemKey" beside "szItem"). The order
// of the signals is the order of the action types in AppActionTypes.
//
// A process-wide singleton (GetInstance), created on first use and destroyed at process exit; it
// adds nothing to its base but the signals. The actions are dispatched on the GUI thread.
class AppActionCreator : public QFActionCreator
{
    Q_OBJECT

public:
    static AppActionCreator *GetInstance();

    ~AppActionCreator() override;

Q_SIGNALS:
    void CheckForAppUpdate();
    void StartAppUpdate();
    void NotifyAppUpdateAvailable();
    void SaveSession();
    void SaveAsSession(const QString &fileUrlString);
    void LoadSession(const QString &fileUrlString);
    void NewSession();
    void SaveAppData();
    void CloseApplication();
    void ImportInventory(const QString &szFileUrlString, const QStringList &inventoryIds);
    void ExportInventory(const QString &szFileUrlString, const QStringList &inventoryIds);
    void ToggleAdvancedGroupControl();
    void SetStoreConfigRequest(const QString &szStoreId, const QVariantMap &nestedItems, const QString &szItem,
                               const QVariant &value);
    void SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId, const QVariantMap &nestedItems,
                                const QString &szItemKey, const QVariant &value);
    void SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId, const QVariantMap &nestedItems,
                                  const QString &szCommandKey, const QVariant &payload);
    void StartTransmitterHeartbeatLogRequest(const QString &szDeviceId, const QString &szfileUrlString);
    void StopTransmitterHeartbeatLogRequest(const QString &szDeviceId);
    void ToggleTransmitterSelection(const QString &szDeviceId, bool fNewValue);
    void AddChannelToInventory(const QVariantMap &channelData, const QStringList &scenes);
    void RemoveChannelFromInventory(const QString &szUuid);
    void ClearChannelInventory();
    void ChannelConfigSetRequest(const QString &szUuid, const QString &szItem, const QVariant &value);
    void ChannelConfigSetRequestAll(const QString &szItem, const QVariant &value);
    void AddChannelNote(const QString &szUuid, const QString &szNote);
    void EditChannelNote(const QString &szUuid, const QString &szNoteId, const QString &szNote);
    void IncreaseScaleFactor();
    void DecreaseScaleFactor();
    void AddNoteToInventory(const QString &noteInventory, const QString &noteId, const QVariantMap &noteData);
    void RemoveNoteFromInventory(const QString &noteInventory, const QString &noteId);
    void ClearNoteInventory();
    void NoteConfigSetRequest(const QString &noteInventory, const QString &noteId, const QString &szItem,
                              const QVariant &value);
    void AddFreqToInventory(const QVariantMap &frequencyData);
    void RemoveFreqFromInventory(const QString &szUuid);
    void ClearFreqInventory();
    void GroupConfigSetRequest(const QString &szId, const QVariantMap &nestedItems, const QString &szItem,
                               const QVariant &value);
    void AddSceneToInventory(const QVariantMap &sceneData);
    void RemoveSceneFromInventory(const QString &szUuid);
    void AddSceneChannels(const QStringList &channelIds, const QString &szSceneUuid);
    void RemoveSceneChannels(const QStringList &channelIds, const QString &szSceneUuid);
    void SceneConfigSetRequest(const QString &szId, const QVariantMap &nestedItems, const QString &szItem,
                               const QVariant &value);
    void AddSorterToInventory(const QVariantMap &SorterData);
    void RemoveSorterFromInventory(const QString &szUuid);
    void SorterConfigSetRequest(const QString &szId, const QString &szItem, const QVariant &value);
    void SorterConfigSetRequestAll(const QString &szItem, const QVariant &value);

private:
    AppActionCreator();
};

} // namespace Orvo
