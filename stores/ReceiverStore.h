#pragma once

#include "core/AttributeItem.h"
#include "core/qml/Store.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"
#include "devices/DeviceController.h"
#include "devices/DevicePayload.h"
#include "stores/DeviceLookup.h"

#include <QJSValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

namespace Orvo {

namespace ReceiverStoreDetail {
// One antenna or slot list of a channel row, converted into one of two lists in turn: the row holds
// the one converted last, and the other, which the row let go of, is brought up to date in place for
// the next change (MapListAttributeItem::ConvertInto) instead of being made anew. A list that anything
// else still holds is never written; it is made anew instead.
struct RowListBuffer_t
{
    QString szList;
    QVariantList converted[2];
    int nNext = 0;
};
} // namespace ReceiverStoreDetail

// The session store of the connected receivers.
//
// It creates and owns the receiver device controllers (Rezize, EM 3732 and Kv70 in the program),
// keyed by each controller's own family id, starts their discovery and turns what they report into
// two list models with a live-data vault each: one row per connected receiver unit (its attributes
// without the channels, keyed by the device id) and one row per receiver channel (keyed by
// "<device id>|<channel id>", see GetChannelId). It keeps the metering rate of each family as a
// store setting ("rezizeMeteringRate", "em373xMeteringRate", "kv70slxdMeteringRate") and sends it to
// every channel of a receiver when the receiver is added and to every receiver of the family when
// the setting changes. Device requests are routed to the controller of the family; Rezize device
// payloads are relayed between the Rezize receivers and the transmitter store (PayloadFromStore out,
// PayloadToStore in). The channel store looks receivers up through GetFamilies,
// FindReceiverDevices and GetReceiverDeviceItemValue.
//
// The controllers come from a list of creators (ControllersOfThisBuild for the program; tests give
// their own); a family the build does not have has no controller, and requests for it are reported
// as an unsupported family.
//
// Persisted form: {"receiverStore": the store settings}. The models follow the connected devices
// only and are never saved.
//
// Ownership: the store holds the only reference to each controller (a shared pointer); the models
// are QObject children of the store, each vault a child of its model; QML never deletes them.
// Thread: the store, its controllers and (after their initialisation) the devices live on the GUI
// thread; the controllers post every request to the device's thread, and forward a device's
// updates at once, so that a row changes while the device reports (the handlers only read the
// device's tree and write the models; nothing of them calls back into the device). Failures are logged as Qt
// warnings and leave the models as they were; an update of a device that its controller no longer
// holds changes no row.
class ReceiverStore : public Store, public ReceiverLookup
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *unitModel READ GetUnitModel NOTIFY unitModelChanged)
    Q_PROPERTY(UiModelObjectVault *unitLiveDataVault READ GetUnitLiveDataVault NOTIFY unitLiveDataVaultChanged)
    Q_PROPERTY(QSListModel *channelModel READ GetChannelModel NOTIFY channelModelChanged)
    Q_PROPERTY(UiModelObjectVault *channelLiveDataVault READ GetChannelLiveDataVault NOTIFY channelLiveDataVaultChanged)

public:
    struct Attributes
    {
        struct Item
        {
            inline static const QString s_szRezizeMeteringRate = QStringLiteral("rezizeMeteringRate");
            inline static const QString s_szEm373xMeteringRate = QStringLiteral("em373xMeteringRate");
            inline static const QString s_szKv70SlxdMeteringRate = QStringLiteral("kv70slxdMeteringRate");
        };
    };

    // The receiver families whose metering rate the store keeps.
    struct Family
    {
        inline static const QString s_szRezizeReceiver = QStringLiteral("rezizeReceiver");
        inline static const QString s_szEm373xReceiver = QStringLiteral("em373xReceiver");
        inline static const QString s_szKv70SlxdReceiver = QStringLiteral("kv70SlxdReceiver");
    };

    inline static const QString s_szStoreId = QStringLiteral("receiverStore");
    static constexpr int s_nStoreVersion = 1;

    // One receiver controller to create: the creator and the scanner period the store sets before it
    // starts the scanner (0: the controller keeps its own period).
    struct ControllerCreator_t
    {
        std::function<DeviceController::Ptr_t()> create;
        unsigned int nScannerPeriodMs = 0;
    };
    using ControllerCreators_t = QList<ControllerCreator_t>;

    // The controllers of the program, in creation order: Rezize (3000 ms), EM 3732 (its own
    // keep-alive period), Kv70 (3000 ms).
    static ControllerCreators_t ControllersOfThisBuild();

    explicit ReceiverStore(QObject *parent = nullptr);
    // A store with the given controllers, created and started in list order.
    ReceiverStore(const ControllerCreators_t &controllers, QObject *parent);
    ~ReceiverStore() override;

    QSListModel *GetUnitModel() const { return m_pUnitModel; }
    QSListModel *GetChannelModel() const { return m_pChannelModel; }
    UiModelObjectVault *GetUnitLiveDataVault() const { return m_pUnitLiveDataVault; }
    UiModelObjectVault *GetChannelLiveDataVault() const { return m_pChannelLiveDataVault; }

    QString GetId() const override;
    int GetVersion() const override;
    bool Rehydrate(const QVariant &data) override;
    QVariant Dehydrate() const override;

    // Requests to one receiver through the controller of its family; false for a family the store
    // does not hold.
    bool SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId,
                                const Orvo::AttributeItem::NestedItems_t &nestedItems, const QString &szItemKey,
                                const QVariant &value);
    bool SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId, const QString &szItemKey,
                                const QVariant &value);
    bool SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                  const Orvo::AttributeItem::NestedItems_t &nestedItems, const QString &szCommandKey,
                                  const QVariant &payload);
    bool SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId, const QString &szCommandKey,
                                  const QVariant &payload);
    // The "meterRate" of every channel of the receiver, or of every receiver of the family.
    bool SetMeteringRateRequest(const QString &szFamily, const QString &szDeviceId, unsigned int nRate);
    bool SetMeteringRateRequest(const QString &szFamily, unsigned int nRate);

    // Look-ups of the channel store. A device id that the controller does not hold reads the
    // family's default tree.
    QVariant GetReceiverDeviceItemValue(const QString &szFamily, const QString &szDeviceId,
                                        const QString &szItem) const override;
    // The device ids, in the controller's order, whose top-level item holds the value (the
    // project's value rule).
    QStringList FindReceiverDevices(const QString &szFamily, const QString &szItem,
                                    const QVariant &value) const override;
    // The family ids of the controllers, sorted.
    QStringList GetFamilies() const override;

    // The channel row key "<device id>|<channel id>".
    Q_INVOKABLE QString GetChannelId(const QString &szUuid, const QString &szChannel) const;

Q_SIGNALS:
    // Never emitted: the models and vaults live as long as the store.
    void unitModelChanged();
    void unitLiveDataVaultChanged();
    void channelModelChanged();
    void channelLiveDataVaultChanged();

    void ReceiverDeviceAdded(const QString &szFamily, const QString &szUuid);
    void ReceiverDeviceRemoved(const QString &szFamily, const QString &szUuid);
    void ReceiverDeviceAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                        const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    // Payloads of the transmitters for the Rezize receivers (fed by the application store).
    void PayloadToStore(const Orvo::DevicePayload::Ptr_t &pPayload);
    // Payloads of the Rezize receivers for their slot transmitters.
    void PayloadFromStore(const Orvo::DevicePayload::Ptr_t &pPayload);

public Q_SLOTS:
    void OnDispatched(const QString &type, const QJSValue &message = QJSValue()) override;
    void OnStoreAttributeUpdated(const QString &sDeviceId,
                                 const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList) override;
    void OnReceiverDeviceAdded(const QString &szFamily, const QString &szDeviceUuid);
    void OnReceiverDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid);
    void OnReceiverAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                    const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnRezizeDataPacketFromTransmitterAvailable(const Orvo::DevicePayload::Ptr_t &pDataPacket);

public:
    // The model steps of the device slots.
    void UpdateConnectedModelOnRxDeviceAdded(const QString &szFamily, const QString &szDeviceId);
    void UpdateConnectedModelOnRxDeviceRemoved(const QString &szFamily, const QString &szDeviceId);

protected:
    void CreateStoreAttributes() override;

private:
    // The controller of the family; null, with the warning "Unsupported device family", when the
    // store holds none.
    DeviceController::Ptr_t ControllerOf(const QString &szFamily) const;
    void CreateControllers(const ControllerCreators_t &controllers);

    QSListModel *const m_pUnitModel;
    QSListModel *const m_pChannelModel;
    UiModelObjectVault *m_pUnitLiveDataVault = nullptr;
    UiModelObjectVault *m_pChannelLiveDataVault = nullptr;
    // Family id -> controller, the controllers' only owner.
    QMap<QString, DeviceController::Ptr_t> m_controllers;
    // Channel row key -> the converted lists of the row; dropped with the row. A map whose values stay
    // where they are while others are added: an update holds on to those of its rows.
    std::map<QString, std::vector<ReceiverStoreDetail::RowListBuffer_t>> m_rowListBuffers;
};

} // namespace Orvo
