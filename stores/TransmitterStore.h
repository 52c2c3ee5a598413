#pragma once

#include "core/qml/Store.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"
#include "devices/DevicePayload.h"
#include "devices/TransmitterController.h"
#include "stores/DeviceLookup.h"
#include "stores/TransmitterHeartbeatLog.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <deque>
#include <functional>

namespace Orvo {

namespace Zelt {
class GatewayController;
}

// The store of every transmitter the system can reach and of every Zelt gateway: the one place
// where the three controllers that serve them live (the Zelt gateway controller, the Zelt
// transmitter controller and the controller of the transmitters in Rezize receiver slots).
//
// It publishes two uuid-keyed list models, "connectedTransmitters" (one row per transmitter of both
// families: the device's attribute map, "rowSelected" and "modelUuid") and "connectedGateways" (one
// row per gateway), each with a live-data vault, and keeps the rows in step with the controllers'
// device events. A Zelt transmitter keeps its row after its device goes; a Rezize slot transmitter
// loses it. A change inside a list attribute of a transmitter (its RSSI per gateway) rewrites that
// whole list in the row; a change that carries "heartbeatCounter" adds a line to the transmitter's
// heartbeat log when one runs.
//
// Payloads: every frame a gateway hears goes to the Zelt transmitter controller and every frame that
// controller builds goes to the gateway controller, unchanged and without destination (so every
// gateway relays it). The Rezize slot transmitters speak to their receivers through the receiver
// store: PayloadToStore brings the receivers' payloads in, PayloadFromStore takes the transmitters'
// requests out; the application store wires both.
//
// Requests: device settings and commands are routed by family; every Zelt transmitter request carries
// "sessionLinkId" (the store's "linkId"). A setting to a Zelt group or to every transmitter is a
// broadcast: it needs a gateway, carries the expire time ("zeltBroadcastExpireTime", 5 to 30 s) and
// starts a countdown of one step a second, which ends at 0, on an accepted "stopBroadcast" (only when
// every gateway supports stopping), when the last gateway goes, and on a reset of the store (which
// first sends the stop). The store's settings "linkId" and "zeltBroadcastExpireTime" are saved in the
// session; the broadcast status items are not.
//
// Ownership: the controllers are held by shared pointer and made as Controller<Family>; the models
// are QObject children of the store, each vault a child of its model; the heartbeat log owns its
// files. The Rezize slot-transmitter controller comes from a factory given at construction (the
// program's is CreateRezizeTransmitterController); without one the store serves no Rezize family. Everything runs on
// the GUI thread, the controllers' device events arrive queued; failures are logged as warnings and reported as false,
// invalid or empty.
//
// Pacing: the controllers' device events (devices added and removed, attribute updates, payloads)
// wait in one queue of the store, in the order they came, and are taken a slice of at most
// s_nEventSliceUs at a time: a backlog of thousands of heartbeats (after the thread was held up) is
// worked off between the window's frames instead of in one go. An attribute update or a payload that
// finds the queue empty and no slice running is taken at once, in the event of the loop that brought
// it (a gateway's read), as long as what was taken at once since the last window of
// s_nAtOnceWindowSlices slices began stays under one slice; otherwise, and for devices added and
// removed, the slice is an event of the loop of its own (a posted call). The slices after the first
// come on a zero-interval timer, so that timers and input get their turn between them.
class TransmitterStore : public Store, public TransmitterLookup
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *connectedTransmitters READ GetTxConnectedModel NOTIFY connectedTransmittersChanged)
    Q_PROPERTY(Orvo::UiModelObjectVault *transmitterLiveDataVault READ GetTxLiveDataVault NOTIFY
                   transmitterLiveDataVaultChanged)
    Q_PROPERTY(QSListModel *connectedGateways READ GetConnectedGatewayModel NOTIFY connectedGatewaysChanged)
    Q_PROPERTY(
        Orvo::UiModelObjectVault *gatewayLiveDataVault READ GetGatewayLiveDataVault NOTIFY gatewayLiveDataVaultChanged)

public:
    struct Attributes
    {
        struct Item
        {
            inline static const QString s_szLinkId = QStringLiteral("linkId");
            inline static const QString s_szZeltBroadcastExpireTime = QStringLiteral("zeltBroadcastExpireTime");
            inline static const QString s_szZeltBroadcastCountdown = QStringLiteral("zeltBroadcastCountdown");
            inline static const QString s_szZeltActiveBroadcastAddress = QStringLiteral("zeltActiveBroadcastAddress");
            inline static const QString s_szZeltActiveBroadcastItem = QStringLiteral("zeltActiveBroadcastItem");
            inline static const QString s_szZeltActiveBroadcastValue = QStringLiteral("zeltActiveBroadcastValue");
            inline static const QString s_szZeltBroadcastCanStop = QStringLiteral("zeltBroadcastCanStop");
            inline static const QString s_szZeltBroadcastAvailable = QStringLiteral("zeltBroadcastAvailable");
        };
    };

    // The transmitter row's selection flag, a plain boolean.
    inline static const QString s_szRowSelected = QStringLiteral("rowSelected");
    // The item of a broadcast's expire time in the requests to the Zelt transmitter controller.
    inline static const QString s_szBroadcastExpireTime = QStringLiteral("broadcastExpireTime");

    inline static const QString s_szStoreId = QStringLiteral("transmitterStore");
    static constexpr int s_nStoreVersion = 1;

    inline static const QString s_szRezizeTransmitterFamily = QStringLiteral("rezizeTransmitter");
    inline static const QString s_szRezizeReceiverFamily = QStringLiteral("rezizeReceiver");

    static constexpr unsigned int s_nGatewayScannerPeriodMs = 3000;
    static constexpr unsigned int s_nDefaultLinkId = 0;
    static constexpr unsigned int s_nMaxLinkId = 65534;
    static constexpr unsigned int s_nDefaultBroadcastExpireTime = 10;
    static constexpr unsigned int s_nMinBroadcastExpireTime = 5;
    static constexpr unsigned int s_nMaxBroadcastExpireTime = 30;
    // Seconds per step of the broadcast countdown.
    static constexpr unsigned char s_nCountdownStepSeconds = 1;

    using RezizeControllerFactory_t = std::function<QSharedPointer<Orvo::TransmitterController>()>;

    // The controller of the transmitters in Rezize receiver slots of this build.
    static QSharedPointer<Orvo::TransmitterController> CreateRezizeTransmitterController();

    explicit TransmitterStore(QObject *parent);
    // The same with another controller of the Rezize slot transmitters (its family must be
    // "rezizeTransmitter"); an empty factory or a null controller leaves that family out.
    TransmitterStore(QObject *parent, const RezizeControllerFactory_t &rezizeControllerFactory);
    ~TransmitterStore() override;

    QString GetId() const override;
    int GetVersion() const override;
    // The session entry {"transmitterStore": settings}; an empty entry resets to the defaults.
    bool Rehydrate(const QVariant &data) override;
    QVariant Dehydrate() const override;
    // Stops an active broadcast (when the gateways can), then resets the settings.
    void Clean() override;

    QSListModel *GetTxConnectedModel() const { return m_pConnectedTransmitters; }
    UiModelObjectVault *GetTxLiveDataVault() const { return m_pTransmitterLiveDataVault; }
    QSListModel *GetConnectedGatewayModel() const { return m_pConnectedGateways; }
    UiModelObjectVault *GetGatewayLiveDataVault() const { return m_pGatewayLiveDataVault; }

    // The controllers, for the program's wiring and for tests.
    QSharedPointer<Zelt::GatewayController> GetGatewayController() const { return m_pGatewayController; }
    // The transmitter controller of the family, or null.
    QSharedPointer<Orvo::TransmitterController> GetTransmitterController(const QString &szFamily) const;

    // Test seam: the longest slice of device events in microseconds (s_nEventSliceUs by default);
    // the window of events taken at once scales with it. A test of the order in which the events
    // are taken gives a slow build (a sanitizer's) slices that no event of the test comes near.
    void SetEventSliceUs(int nSliceUs) { m_nEventSliceNs = qint64(nSliceUs) * 1000; }

    // A setting for a device of one of the store's families; false when the family has none, or a
    // Zelt broadcast was refused.
    bool SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId,
                                const AttributeItem::NestedItems_t &nestedItems, const QString &szItemKey,
                                const QVariant &value);
    bool SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId, const QString &szItemKey,
                                const QVariant &value);
    // A command for a Zelt gateway or transmitter; false for any other family.
    bool SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                  const AttributeItem::NestedItems_t &nestedItems, const QString &szCommandKey,
                                  const QVariant &payload);
    void OnTransmitterSelectionToggled(const QString &szDeviceId, bool fNewValue);

    // Look-ups of the channel store: the transmitter families in key order, the devices of a family
    // whose attribute holds a value, and one attribute value of one device.
    QStringList GetFamilies() const override;
    QStringList FindTransmitterDevices(const QString &szFamily, const QString &szKey,
                                       const QVariant &value) const override;
    QVariant GetTransmitterDeviceItemValue(const QString &szFamily, const QString &szDeviceUuid,
                                           const QString &szKey) const override;

    // Every connected gateway can stop a broadcast (false while there is none).
    bool IsZeltBroadcastStopSupported() const;
    void StartZeltBroadcastCountdown(unsigned char nSeconds, unsigned char nStepSeconds);
    void UpdateZeltBroadcastCountdown();

    // Whether the transmitter's heartbeats are being logged, and to which file.
    bool IsHeartbeatLogRunning(const QString &szDeviceId) const { return m_heartbeatLogs.IsLogging(szDeviceId); }
    QString GetHeartbeatLogPath(const QString &szDeviceId) const { return m_heartbeatLogs.GetPath(szDeviceId); }

Q_SIGNALS:
    // Never emitted: the models and vaults live as long as the store.
    void connectedTransmittersChanged();
    void transmitterLiveDataVaultChanged();
    void connectedGatewaysChanged();
    void gatewayLiveDataVaultChanged();
    // A broadcast setting was accepted: its expire time, address, item and value.
    void zeltBroadcastEnabled(const Orvo::AttributeItem::ItemViewList_t &itemViewList);
    void zeltBroadcastDisabled();
    // The transmitter controllers' device events, repeated at once for the channel store.
    void TransmitterDeviceAdded(const QString &szFamily, const QString &szUuid);
    void TransmitterDeviceRemoved(const QString &szFamily, const QString &szUuid);
    void TransmitterDeviceAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                           const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    // A payload of the Rezize receivers for their slot transmitters (fed by the receiver store).
    void PayloadToStore(const Orvo::DevicePayload::Ptr_t &pPayload);
    // A request of a slot transmitter for its Rezize receiver (for the receiver store).
    void PayloadFromStore(const Orvo::DevicePayload::Ptr_t &pPayload);

public Q_SLOTS:
    // A receiver went: the slot transmitters of a Rezize receiver go with it.
    void OnReceiverDeviceRemoved(const QString &szFamily, const QString &sDeviceId);

protected:
    void OnDispatched(const QString &type, const QJSValue &message) override;
    void CreateStoreAttributes() override;

private Q_SLOTS:
    void OnZeltDataPacketFromGatewayAvailable(const Orvo::DevicePayload::Ptr_t &pPayload);
    void OnRezizeDataPacketFromGatewayAvailable(const Orvo::DevicePayload::Ptr_t &pDataPacket);
    void OnGatewayDeviceAdded(const QString &szFamily, const QString &sDeviceId);
    void OnGatewayDeviceRemoved(const QString &szFamily, const QString &sDeviceId);
    void OnGatewayAttributeUpdated(const QString &szFamily, const QString &sDeviceId,
                                   const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnZeltDataPacketFromTransmitterAvailable(const Orvo::DevicePayload::Ptr_t &pPayload);
    void OnTransmitterDeviceAdded(const QString &szFamily, const QString &sDeviceId);
    void OnTransmitterDeviceRemoved(const QString &szFamily, const QString &sDeviceId);
    void OnTransmitterDeviceAttributeUpdated(const QString &szFamily, const QString &sDeviceId,
                                             const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnZeltBroadcastEnabled(const Orvo::AttributeItem::ItemViewList_t &itemViewList);
    void OnZeltBroadcastDisabled();
    void OnZeltTransmitterStartHeartBeatLogRequest(const QString &sDeviceId, const QString &sFileName);
    void OnZeltTransmitterStopHeartBeatLogRequest(const QString &sDeviceId);
    void OnZeltTransmitterHeartBeat(const QString &sDeviceId);

private:
    // The longest the store works off its queue of device events in one go. A pass of the GUI
    // thread's loop may hold two slices (the posted one and the timer's) besides the sockets it
    // reads, and a stretch of the thread's work should stay under 8 ms: 1 ms keeps such a pass at a
    // few milliseconds, while a backlog still goes at nearly the thread's full speed.
    static constexpr int s_nEventSliceUs = 1000;
    // The window, in slices, in which the events taken at once may use one slice between them. A
    // stream of heartbeats at a few thousand a second stays well inside it; a burst that one event of
    // the loop brings (a chunk of held-back relays) goes on in slices of its own once it is used up.
    static constexpr int s_nAtOnceWindowSlices = 4;
    // Whether an event that finds the store idle may be taken at once, or waits for a posted slice.
    enum class Pacing_e
    {
        AtOnceWhenIdle,
        Posted
    };
    // Queues a device event and, when none is posted, takes it at once (see Pacing_e and
    // MayTakeAtOnce) or posts the slice that takes it.
    void Pace(std::function<void()> fnEvent, Pacing_e pacing);
    // Whether the window of events taken at once has time left; starts a new window when the last
    // one is over.
    bool MayTakeAtOnce();
    // Whether an event of that pacing that comes now is taken at once: the queue is empty, no slice
    // is posted or running, and the window has time left (which this starts anew when it is over).
    bool MayTakeNow(Pacing_e pacing);
    // Takes the event as the first of a slice that begins now, then what it queued while time is
    // left; its time counts against the window of events taken at once.
    template <typename Event> void TakeNow(const Event &event);
    void TakeEventSlice();
    // The rest of a slice that began at slice: the queued events while its time lasts (at least one
    // with fAtLeastOne), then the next slice posted for what is left.
    void TakeQueuedEvents(const QElapsedTimer &slice, bool fAtLeastOne);
    template <typename Sender, typename... Arguments>
    void ConnectPaced(Sender *pSender, void (Sender::*signal)(Arguments...),
                      void (TransmitterStore::*slot)(Arguments...), Pacing_e pacing);

    void ConnectControllers();
    void ConnectTransmitterController(const QSharedPointer<Orvo::TransmitterController> &pController);
    // The broadcast rules of a Zelt setting to a group or every transmitter; false when refused.
    bool PrepareZeltBroadcast(const QString &szDeviceId, const QString &szItemKey, const QVariant &value,
                              AttributeItem::ItemViewList_t &list);
    void UpdateGatewayAvailability();
    bool HasGateway() const;
    // The Zelt transmitter's "heartbeatLogEnabled", set in its tree (no device request).
    void SetHeartbeatLogEnabled(const QString &sDeviceId, bool fEnabled);
    // The "linkId" setting as the item every Zelt transmitter request carries.
    AttributeItem::ItemView_t SessionLinkIdItem() const;

    QSListModel *const m_pConnectedTransmitters;
    QSListModel *const m_pConnectedGateways;
    const QSharedPointer<Zelt::GatewayController> m_pGatewayController;
    // Family to controller: "rezizeTransmitter" (when this build has one) and "zeltTransmitter".
    QMap<QString, QSharedPointer<Orvo::TransmitterController>> m_transmitterControllers;
    QSharedPointer<Orvo::TransmitterController> m_pRezizeTransmitterController;
    QSharedPointer<Orvo::TransmitterController> m_pZeltTransmitterController;
    TransmitterHeartbeatLog m_heartbeatLogs;
    QTimer m_broadcastCountdownTimer;
    UiModelObjectVault *m_pTransmitterLiveDataVault = nullptr;
    UiModelObjectVault *m_pGatewayLiveDataVault = nullptr;
    // The device events not yet taken, oldest first, and whether a slice is posted (the first as a
    // queued call, every further one of a backlog on the zero-interval timer).
    std::deque<std::function<void()>> m_pendingEvents;
    bool m_fSlicePosted = false;
    // A slice is taking events (the events it runs may queue more).
    bool m_fInSlice = false;
    // A relay from a gateway is being handed to the Zelt transmitters (what they report meanwhile
    // belongs to its event).
    bool m_fHandingOverRelay = false;
    QTimer m_nextSliceTimer;
    // The window of events taken at once: when it began, and the time its slices took so far.
    QElapsedTimer m_atOnceWindow;
    qint64 m_nAtOnceNs = 0;
    // The length of a slice: s_nEventSliceUs unless a test set another (SetEventSliceUs).
    qint64 m_nEventSliceNs = qint64(s_nEventSliceUs) * 1000;
};

} // namespace Orvo
