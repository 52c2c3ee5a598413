/*
 * Test methods build or alter device trees and then announce the change by signal, while the
 * look-up overrides answer from the same trees. Both stores keep their trees in a DeviceTrees of
 * their own, so neither sees the other's devices. The state is changed before the signal goes out,
 * and a directly connected slot that asks back through the look-up interface therefore meets the
 * new state. The list has no lock, so changes and look-ups belong on one thread.
 * SetDeviceStoreStandIns registers functions that build the stores, so it has to run before the
 * creators are used.
 */
#pragma once

// Small stand-ins for the receiver and transmitter stores, for the tests of the channel store's
// device association: they hold device trees of the real receiver and transmitter schemas, answer
// the look-ups of ReceiverLookup and TransmitterLookup, and emit the device signals that the
// application store wires to the channel store. Each device is kept under its uuid in the order in
// which it was added.

#include "core/qml/Store.h"
#include "devices/DeviceAttributes.h"
#include "devices/DevicePayload.h"
#include "devices/ReceiverDevice.h"
#include "devices/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/DeviceLookup.h"
#include "stores/SessionStoreCreators.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace TestSupport {

// The devices of one store, by family, in the order of their addition.
class DeviceTrees
{
public:
    using Tree_t = QSharedPointer<Orvo::DeviceAttributes>;

    // The tree must not be null, because the look-ups dereference it without a test. A uuid is not
    // checked for duplicates: after adding "a" twice in one family, Find returns the first tree,
    // FindDevices can list "a" twice, and Remove drops both.
    void Add(const QString &szUuid, const Tree_t &pTree) { m_trees.append({szUuid, pTree}); }
    // Matches by uuid alone, whatever the family; an unknown uuid leaves the list as it was.
    void Remove(const QString &szUuid)
    {
        m_trees.removeIf([&szUuid](const QPair<QString, Tree_t> &entry) { return entry.first == szUuid; });
    }
    // Both uuid and family must match, so a known uuid asked for under another family gives a null
    // pointer, which Value and Set test for.
    Tree_t Find(const QString &szFamily, const QString &szUuid) const
    {
        for (const auto &entry : m_trees) {
            if (entry.first == szUuid && entry.second->GetFamily() == szFamily)
                return entry.second;
        }
        return Tree_t();
    }
    // Derived from the devices held at the moment, so a family disappears with its last device.
    // Sorting makes the result independent of the order of addition: a Zelt device added before a
    // Rezize one still gives "rezizeTransmitter", "zeltTransmitter".
    QStringList Families() const
    {
        QStringList families;
        for (const auto &entry : m_trees) {
            if (!families.contains(entry.second->GetFamily()))
                families.append(entry.second->GetFamily());
        }
        families.sort();
        return families;
    }
    // Returns the uuids of all matches in order of addition, and an empty list when nothing
    // matches. Values are compared by IsSameValue rather than by QVariant's own operator.
    QStringList FindDevices(const QString &szFamily, const QString &szKey, const QVariant &value) const
    {
        QStringList uuids;
        for (const auto &entry : m_trees) {
            if (entry.second->GetFamily() == szFamily && Orvo::Utils::IsSameValue(entry.second->GetValue(szKey), value))
                uuids.append(entry.first);
        }
        return uuids;
    }
    QVariant Value(const QString &szFamily, const QString &szUuid, const QString &szKey) const
    {
        const Tree_t pTree = Find(szFamily, szUuid);
        // An unknown device gives an invalid QVariant.
        return pTree ? pTree->GetValue(szKey) : QVariant();
    }
    // Writes plain values and returns the changed items as the tree reports them.
    Orvo::AttributeItem::ItemViewList_t Set(const QString &szFamily, const QString &szUuid,
                                            const Orvo::AttributeItem::ItemViewList_t &views) const
    {
        // The method can be const because only the tree behind the shared pointer changes, not the
        // list. An unknown device yields an empty list of changes.
        const Tree_t pTree = Find(szFamily, szUuid);
        return pTree ? pTree->SetValues(views, false) : Orvo::AttributeItem::ItemViewList_t();
    }

private:
    QList<QPair<QString, Tree_t>> m_trees;
};

class StandInReceiverStore : public Orvo::Store, public Orvo::ReceiverLookup
{
    Q_OBJECT

public:
    // Init runs in this constructor's body, when m_devices exists and virtual calls reach the
    // overrides of this class; during the base constructor they would not.
    explicit StandInReceiverStore(QObject *parent) : Orvo::Store(QStringLiteral("receiverStore"), 1, parent) { Init(); }

    QString GetId() const override { return QStringLiteral("receiverStore"); }
    int GetVersion() const override { return 1; }

    QStringList GetFamilies() const override { return m_devices.Families(); }
    QStringList FindReceiverDevices(const QString &szFamily, const QString &szKey, const QVariant &value) const override
    {
        return m_devices.FindDevices(szFamily, szKey, value);
    }
    QVariant GetReceiverDeviceItemValue(const QString &szFamily, const QString &szDeviceUuid,
                                        const QString &szKey) const override
    {
        return m_devices.Value(szFamily, szDeviceUuid, szKey);
    }

    // A receiver with the device tree of its family, four channels, the device id set.
    void Add(const QString &szFamily, const QString &szUuid, const QString &szDeviceId)
    {
        using Item = Orvo::ReceiverDevice::Attributes::Item;
        auto pTree = Orvo::ReceiverDevice::GetDefaultDeviceAttributesMap(szFamily);
        pTree->SetId(szUuid);
        // ChangeDeviceId addresses the same four channel names, so both lists must be kept alike.
        for (const char *szChannel : {"1", "2", "3", "4"})
            Orvo::ReceiverDevice::CreateDefaultChannelAttributesMap(szFamily, szUuid, szDeviceId, szChannel, pTree);
        pTree->SetValue(Item::DeviceItem::s_sDeviceId, szDeviceId);
        // Stored before the signal, so that a slot reacting to the addition can already look the
        // device up.
        m_devices.Add(szUuid, pTree);
        emit ReceiverDeviceAdded(szFamily, szUuid);
    }
    // The device id changed, reported as a device would: at the device and in every channel.
    void ChangeDeviceId(const QString &szFamily, const QString &szUuid, const QString &szDeviceId)
    {
        using Item = Orvo::ReceiverDevice::Attributes::Item;
        // Five views result: one for the device itself, then one for each of the channels "1" to
        // "4", whose path leads through the channels item to that channel.
        Orvo::AttributeItem::ItemViewList_t views{{Item::DeviceItem::s_sDeviceId, szDeviceId}};
        for (const char *szChannel : {"1", "2", "3", "4"})
            views.append({{{Item::DeviceItem::s_sChannels, szChannel}}, Item::ChannelItem::s_sDeviceId, szDeviceId});
        // Set runs while the signal's arguments are evaluated, so the tree holds the new id before
        // a slot is called. The signal is emitted even when the list of changes is empty, as for
        // an unknown uuid.
        emit ReceiverDeviceAttributeUpdated(szFamily, szUuid, m_devices.Set(szFamily, szUuid, views));
    }
    // Any other change, here the name of channel 1.
    void ChangeChannelName(const QString &szFamily, const QString &szUuid, const QString &szName)
    {
        using Item = Orvo::ReceiverDevice::Attributes::Item;
        const Orvo::AttributeItem::ItemViewList_t views{
            {{{Item::DeviceItem::s_sChannels, QStringLiteral("1")}}, Item::ChannelItem::s_sChannelName, szName}};
        emit ReceiverDeviceAttributeUpdated(szFamily, szUuid, m_devices.Set(szFamily, szUuid, views));
    }
    // The family only goes into the signal; the uuid decides what is removed. Slots run after the
    // removal and can no longer read the device's values, and the signal is sent even if no device
    // had that uuid.
    void Remove(const QString &szFamily, const QString &szUuid)
    {
        m_devices.Remove(szUuid);
        emit ReceiverDeviceRemoved(szFamily, szUuid);
    }

Q_SIGNALS:
    void ReceiverDeviceAdded(const QString &szFamily, const QString &szUuid);
    void ReceiverDeviceRemoved(const QString &szFamily, const QString &szUuid);
    void ReceiverDeviceAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                        const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void PayloadFromStore(const Orvo::DevicePayload::Ptr_t &pPayload);
    void PayloadToStore(const Orvo::DevicePayload::Ptr_t &pPayload);

protected:
    // Dispatched actions have no effect here; devices change only through the public test methods.
    void OnDispatched(const QString &, const QJSValue &) override {}
    void CreateStoreAttributes() override {}

private:
    DeviceTrees m_devices;
};

class StandInTransmitterStore : public Orvo::Store, public Orvo::TransmitterLookup
{
    Q_OBJECT

public:
    explicit StandInTransmitterStore(QObject *parent) : Orvo::Store(QStringLiteral("transmitterStore"), 1, parent)
    {
        Init();
    }

    QString GetId() const override { return QStringLiteral("transmitterStore"); }
    int GetVersion() const override { return 1; }

    QStringList GetFamilies() const override { return m_devices.Families(); }
    QStringList FindTransmitterDevices(const QString &szFamily, const QString &szKey,
                                       const QVariant &value) const override
    {
        return m_devices.FindDevices(szFamily, szKey, value);
    }
    QVariant GetTransmitterDeviceItemValue(const QString &szFamily, const QString &szDeviceUuid,
                                           const QString &szKey) const override
    {
        return m_devices.Value(szFamily, szDeviceUuid, szKey);
    }

    // A Zelt transmitter: known by its device id, which is its uuid and its tree's "id".
    void AddZelt(const QString &szUuid, const QString &szName = QString())
    {
        auto pTree = Orvo::TransmitterDevice::GetDefaultAttributesMap(QStringLiteral("zeltTransmitter"));
        pTree->SetId(szUuid);
        // An empty name is not written, so the name from the default tree stays.
        if (!szName.isEmpty())
            pTree->SetValue(Orvo::TransmitterDevice::Attributes::Item::sName, szName);
        m_devices.Add(szUuid, pTree);
        emit TransmitterDeviceAdded(QStringLiteral("zeltTransmitter"), szUuid);
    }
    // A transmitter in a slot of a Rezize receiver: known by its name, living on a gateway.
    void AddRezize(const QString &szUuid, const QString &szName, const QString &szGatewayName, uint nChannel)
    {
        using Item = Orvo::TransmitterDevice::Attributes::Item;
        auto pTree = Orvo::TransmitterDevice::GetDefaultAttributesMap(QStringLiteral("rezizeTransmitter"));
        pTree->SetId(szUuid);
        // The gateway id is derived from the name: "R1" gives "R1-uuid". A test that looks the
        // receiver up by this id must add it under that uuid. The slot is fixed at 1, so two
        // transmitters given the same gateway and channel share a slot.
        pTree->SetValues({{Item::sName, szName},
                          {Item::sRezizeGatewayName, szGatewayName},
                          {Item::sRezizeGatewayId, szGatewayName + QStringLiteral("-uuid")},
                          {Item::sTxChannelNo, nChannel},
                          {Item::sTxSlotNo, 1u}},
                         false);
        m_devices.Add(szUuid, pTree);
        emit TransmitterDeviceAdded(QStringLiteral("rezizeTransmitter"), szUuid);
    }
    // The caller chooses the views, but the signal carries what the tree returned from SetValues,
    // not the views passed in.
    void Change(const QString &szFamily, const QString &szUuid, const Orvo::AttributeItem::ItemViewList_t &views)
    {
        emit TransmitterDeviceAttributeUpdated(szFamily, szUuid, m_devices.Set(szFamily, szUuid, views));
    }
    void Remove(const QString &szFamily, const QString &szUuid)
    {
        m_devices.Remove(szUuid);
        emit TransmitterDeviceRemoved(szFamily, szUuid);
    }

Q_SIGNALS:
    void TransmitterDeviceAdded(const QString &szFamily, const QString &szUuid);
    void TransmitterDeviceRemoved(const QString &szFamily, const QString &szUuid);
    void TransmitterDeviceAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                           const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void PayloadFromStore(const Orvo::DevicePayload::Ptr_t &pPayload);
    void PayloadToStore(const Orvo::DevicePayload::Ptr_t &pPayload);

public Q_SLOTS:
    // Removing a receiver leaves its transmitters here; a test that wants them gone has to call
    // Remove for them.
    void OnReceiverDeviceRemoved(const QString &, const QString &) {}

protected:
    void OnDispatched(const QString &, const QJSValue &) override {}
    void CreateStoreAttributes() override {}

private:
    DeviceTrees m_devices;
};

// The creators of the two stand-ins.
inline void SetDeviceStoreStandIns(Orvo::SessionStoreCreators &creators)
{
    using Kind = Orvo::SessionStoreCreators::Kind;
    // Each call makes a new store and hands it the creator's parent. Only the Receiver and
    // Transmitter kinds are set here.
    creators.Set(Kind::Receiver, [](QObject *pParent) { return new StandInReceiverStore(pParent); });
    creators.Set(Kind::Transmitter, [](QObject *pParent) { return new StandInTransmitterStore(pParent); });
}

} // namespace TestSupport
