#pragma once

#include <QObject>
#include <QString>

// One action type: a shared static text named as the action and holding its name, published as a
// QString property of the same name (read and write, no change signal).
#define ORVO_ACTION_TYPE(name)                                                                                         \
    Q_PROPERTY(QString name READ Get##name WRITE Set##name)                                                            \
public:                                                                                                                \
    inline static QString name = QStringLiteral(#name);                                                                \
    QString Get##name() const                                                                                          \
    {                                                                                                                  \
        return name;                                                                                                   \
    }                                                                                                                  \
    void Set##name(const QString &value)                                                                               \
    {                                                                                                                  \
        Replace(name, value);                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
private:

namespace Orvo {

// The names of the 44 actions of the application.
//
// The stores compare a dispatched type with the static members (AppActionTypes::SaveSession) by
// exact, case-sensitive string equality; the QML middlewares read the same texts as properties of
// the object published as "ActionTypes". The order below is the order of the action creator's
// signals and of the properties.
//
// The object holds no data of its own: every instance reads and writes the same static texts, which
// are set when the program is loaded and live until it exits. Nothing in the program writes them;
// a write replaces the shared text. GUI thread only.
class AppActionTypes : public QObject
{
    Q_OBJECT

    ORVO_ACTION_TYPE(CheckForAppUpdate)
    ORVO_ACTION_TYPE(StartAppUpdate)
    ORVO_ACTION_TYPE(NotifyAppUpdateAvailable)
    ORVO_ACTION_TYPE(SaveSession)
    ORVO_ACTION_TYPE(SaveAsSession)
    ORVO_ACTION_TYPE(LoadSession)
    ORVO_ACTION_TYPE(NewSession)
    ORVO_ACTION_TYPE(SaveAppData)
    ORVO_ACTION_TYPE(CloseApplication)
    ORVO_ACTION_TYPE(ImportInventory)
    ORVO_ACTION_TYPE(ExportInventory)
    ORVO_ACTION_TYPE(ToggleAdvancedGroupControl)
    ORVO_ACTION_TYPE(SetStoreConfigRequest)
    ORVO_ACTION_TYPE(SetDeviceConfigRequest)
    ORVO_ACTION_TYPE(SendDeviceCommandRequest)
    ORVO_ACTION_TYPE(StartTransmitterHeartbeatLogRequest)
    ORVO_ACTION_TYPE(StopTransmitterHeartbeatLogRequest)
    ORVO_ACTION_TYPE(ToggleTransmitterSelection)
    ORVO_ACTION_TYPE(AddChannelToInventory)
    ORVO_ACTION_TYPE(RemoveChannelFromInventory)
    ORVO_ACTION_TYPE(ClearChannelInventory)
    ORVO_ACTION_TYPE(ChannelConfigSetRequest)
    ORVO_ACTION_TYPE(ChannelConfigSetRequestAll)
    ORVO_ACTION_TYPE(AddChannelNote)
    ORVO_ACTION_TYPE(EditChannelNote)
    ORVO_ACTION_TYPE(IncreaseScaleFactor)
    ORVO_ACTION_TYPE(DecreaseScaleFactor)
    ORVO_ACTION_TYPE(AddNoteToInventory)
    ORVO_ACTION_TYPE(RemoveNoteFromInventory)
    ORVO_ACTION_TYPE(ClearNoteInventory)
    ORVO_ACTION_TYPE(NoteConfigSetRequest)
    ORVO_ACTION_TYPE(AddFreqToInventory)
    ORVO_ACTION_TYPE(RemoveFreqFromInventory)
    ORVO_ACTION_TYPE(ClearFreqInventory)
    ORVO_ACTION_TYPE(GroupConfigSetRequest)
    ORVO_ACTION_TYPE(AddSceneToInventory)
    ORVO_ACTION_TYPE(RemoveSceneFromInventory)
    ORVO_ACTION_TYPE(AddSceneChannels)
    ORVO_ACTION_TYPE(RemoveSceneChannels)
    ORVO_ACTION_TYPE(SceneConfigSetRequest)
    ORVO_ACTION_TYPE(AddSorterToInventory)
    ORVO_ACTION_TYPE(RemoveSorterFromInventory)
    ORVO_ACTION_TYPE(SorterConfigSetRequest)
    ORVO_ACTION_TYPE(SorterConfigSetRequestAll)

public:
    explicit AppActionTypes(QObject *parent = nullptr);
    ~AppActionTypes() override;

private:
    static void Replace(QString &shared, const QString &value);
};

} // namespace Orvo

#undef ORVO_ACTION_TYPE
