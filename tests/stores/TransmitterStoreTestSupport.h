#pragma once

// The transmitter store under test: a stand-in controller of the Rezize slot transmitters, a port
// list without serial ports, and fake Zelt gateways that the store's own gateway controller connects
// to, with the heartbeats they hear from a transmitter.

#include "devices/DeviceController.h"
#include "devices/DummyConnector.h"
#include "devices/TransmitterController.h"
#include "devices/TransmitterDevice.h"
#include "devices/zelt/GatewayController.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/TcpSocketConnector.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/TransmitterStore.h"

#include "tests/support/zelt/FakeZeltGateway.h"
#include "tests/support/ZeltTransmitterTestData.h"

#include <QCoreApplication>
#include <QSharedPointer>
#include <QTest>

#include <memory>
#include <mutex>
#include <vector>

namespace TestSupport {

inline constexpr int kStoreWaitMs = 15000;

// A slot transmitter of the stand-in: its tree is the transmitter schema of the Rezize family, and
// every payload it reads writes the payload's settings into it.
class StandInSlotTransmitter : public Orvo::TransmitterDevice
{
    Q_OBJECT

public:
    StandInSlotTransmitter(const QSharedPointer<Orvo::DummyConnector> &pConnector, const QVariantMap &initialValues)
        : Orvo::TransmitterDevice(Orvo::TransmitterStore::s_szRezizeTransmitterFamily, pConnector->GetId()),
          m_pConnector(pConnector),
          m_initialValues(initialValues)
    {}

    bool Init() override
    {
        Write(m_initialValues);
        return true;
    }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(const FirmwareImages_t &) override { return false; }
    void Close() override {}
    Orvo::Connector::Ptr_t GetConnector() const override { return m_pConnector; }

protected:
    void SetConfig(const Orvo::AttributeItem::ItemViewList_t &) override {}
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &) override {}
    void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override { Write(pPayload->settings); }

private:
    void Write(const QVariantMap &values)
    {
        Orvo::AttributeItem::ItemViewList_t views;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            views.append({it.key(), it.value()});
        GetAttributes()->SetValues(views);
    }

    const QSharedPointer<Orvo::DummyConnector> m_pConnector;
    const QVariantMap m_initialValues;
};

// The controller of the Rezize slot transmitters as the transmitter store sees it (family
// "rezizeTransmitter"). A receiver's payload names one slot transmitter (targetId) with its values
// (settings); a new id gets a device, whose values are those of its first payload; "slotStatus"
// "EMPTY" removes it. A setting becomes a request payload to the transmitter's receiver. The
// requests and payloads it was handed are recorded.
class StandInSlotTransmitterController : public Orvo::TransmitterController
{
    Q_OBJECT

public:
    inline static const QString sEmptySlot = QStringLiteral("EMPTY");

    QString GetFamily() const override { return Orvo::TransmitterStore::s_szRezizeTransmitterFamily; }
    QSharedPointer<Orvo::DeviceAttributes> GetDefaultAttributesMap() const override
    {
        return Orvo::TransmitterDevice::GetDefaultAttributesMap(GetFamily());
    }

    using Orvo::TransmitterController::RequestSendCommand;
    using Orvo::TransmitterController::RequestSetConfig;

    void RequestSendDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override
    {
        payloads.append(pPayload);
        const QString sId = pPayload->targetId;
        using Item = Orvo::TransmitterDevice::Attributes::Item;
        if (pPayload->settings.value(Item::sSlotStatus).toString() == sEmptySlot) {
            RemoveDevice(sId, true);
            return;
        }
        if (FindDevice(sId)) {
            Orvo::TransmitterController::RequestSendDevicePayload(pPayload);
            return;
        }
        {
            const std::lock_guard locker(m_lock);
            m_initialValues.insert(sId, pPayload->settings);
        }
        OnConnectorFound(Orvo::Connector::Ptr_t(new Orvo::DummyConnector(sId)),
                         Orvo::ExternalDevicePayload::Ptr_t::create());
    }

    void RequestSetConfig(const QString &sDeviceId, const Orvo::AttributeItem::ItemViewList_t &list) override
    {
        configs.append({sDeviceId, list});
        auto pRequest = Orvo::DevicePayload::Ptr_t::create();
        pRequest->sourceId = sDeviceId;
        pRequest->targetId =
            GetAttributes(sDeviceId)->GetValue(Orvo::TransmitterDevice::Attributes::Item::sRezizeGatewayId).toString();
        for (const auto &view : list)
            pRequest->settings.insert(view.item, view.value);
        emit DevicePayloadAvailable(pRequest);
    }

    void RequestSendCommand(const QString &sDeviceId, const Orvo::AttributeItem::ItemViewList_t &list) override
    {
        commands.append({sDeviceId, list});
    }

    // Every slot transmitter of the receiver goes.
    void OnGatewayRemoved(const QString &sGatewayId) override
    {
        using Item = Orvo::TransmitterDevice::Attributes::Item;
        for (const QString &sId : GetDeviceIds()) {
            if (GetAttributes(sId)->GetValue(Item::sRezizeGatewayId).toString() == sGatewayId)
                RemoveDevice(sId, true);
        }
    }

    struct Request_t
    {
        QString sDeviceId;
        Orvo::AttributeItem::ItemViewList_t list;
    };
    QList<Request_t> configs;
    QList<Request_t> commands;
    QList<Orvo::DevicePayload::Ptr_t> payloads;

protected:
    void CreateDevice(const Orvo::Connector::Ptr_t &pConnector) override
    {
        const auto pDummy = pConnector.dynamicCast<Orvo::DummyConnector>();
        if (!pDummy)
            return;
        QVariantMap values;
        {
            const std::lock_guard locker(m_lock);
            values = m_initialValues.take(pDummy->GetId());
        }
        InitializeDevice(Orvo::Device::Ptr_t(new StandInSlotTransmitter(pDummy, values)));
    }

private:
    // Read on the pool thread that creates the device.
    std::mutex m_lock;
    QMap<QString, QVariantMap> m_initialValues;
};

// A receiver payload about one slot transmitter.
inline Orvo::DevicePayload::Ptr_t SlotPayload(const QString &sReceiverId, const QString &sTransmitterId,
                                              const QVariantMap &values)
{
    auto pPayload = Orvo::DevicePayload::Ptr_t::create();
    pPayload->sourceId = sReceiverId;
    pPayload->targetId = sTransmitterId;
    pPayload->settings = values;
    return pPayload;
}

// The transmitter store's factory of the stand-in, which also hands the stand-in to the test.
inline Orvo::TransmitterStore::RezizeControllerFactory_t
StandInRezizeFactory(QSharedPointer<StandInSlotTransmitterController> *pMade = nullptr)
{
    return [pMade]() -> QSharedPointer<Orvo::TransmitterController> {
        const auto pController = Orvo::Controller<StandInSlotTransmitterController>::Create();
        if (pMade)
            *pMade = pController;
        return pController;
    };
}

// What a gateway was asked to put on the radio after its initialisation: its load messages (expiry
// byte and transmitter frame) and the load and kill commands in order.
struct RadioLoad
{
    int expireTime = -1;
    ZeltTest::SentFrame frame;
};

inline QList<RadioLoad> Loads(const FakeZeltGateway &fake)
{
    using namespace Orvo::Zelt::GatewayDevicePayload;
    QList<RadioLoad> loads;
    for (const FakeZeltGateway::Request &request : fake.GetRequests()) {
        if (request.kind != FakeZeltGateway::Kind::ApplicationPacket
            || request.command != ApplicationMode::TransmitterLoadMessage || request.payload.size() < 2)
            continue;
        loads.append({uint8_t(request.payload.at(1)), ZeltTest::ReadFrame(request.payload.mid(2))});
    }
    return loads;
}

inline QList<int> RadioCommands(const FakeZeltGateway &fake)
{
    using namespace Orvo::Zelt::GatewayDevicePayload;
    QList<int> commands;
    for (const FakeZeltGateway::Request &request : fake.GetRequests()) {
        if (request.kind == FakeZeltGateway::Kind::ApplicationPacket
            && (request.command == ApplicationMode::TransmitterLoadMessage
                || request.command == ApplicationMode::TransmitterMessageKill))
            commands.append(request.command);
    }
    return commands;
}

// Fake Zelt gateways on loopback TCP, handed to the store's own gateway controller as its scanner
// would hand them; and the heartbeats of one transmitter that they hear.
class FakeGateways
{
public:
    inline static const uint16_t kTransmitterId = 0x1234;
    inline static const QString kTransmitter = QStringLiteral("4660");

    explicit FakeGateways(Orvo::TransmitterStore &store) : m_store(store) {}

    // A gateway with that serial number and firmware, connected and initialised.
    FakeZeltGateway *Add(uint16_t serialNumber, uint8_t firmwareRevision = 4, uint8_t rfChannel = 11)
    {
        m_fakes.push_back(std::make_unique<FakeZeltGateway>());
        FakeZeltGateway *pFake = m_fakes.back().get();
        pFake->SetSerialNumber(serialNumber);
        pFake->SetFirmwareVersion(1, 10, firmwareRevision);
        FakeZeltGateway::Config_t config = pFake->GetConfig();
        config.rfChannel = rfChannel;
        pFake->SetConfig(config);
        if (!pFake->ListenTcp())
            return nullptr;
        using ConnectorItem = Orvo::Zelt::TcpSocketConnector::Attributes::Item;
        auto pConnector =
            QSharedPointer<Orvo::Zelt::TcpSocketConnector>::create(QStringLiteral("tcp-%1").arg(serialNumber));
        // The firmware version as the gateway's discovery reply gives it.
        pConnector->SetValues({{ConnectorItem::sIp, pFake->GetTcpAddress().toString()},
                               {ConnectorItem::sPort, uint(pFake->GetTcpPort())},
                               {ConnectorItem::sFirmwareVersionMajor, 1u},
                               {ConnectorItem::sFirmwareVersionMinor, 10u},
                               {ConnectorItem::sFirmwareVersionRevision, uint(firmwareRevision)}});
        m_store.GetGatewayController()->OnConnectorFound(pConnector, Orvo::ExternalDevicePayload::Ptr_t::create());
        const QString sId = QString::number(serialNumber);
        // The row shows that the store has handled the addition too.
        if (!QTest::qWaitFor([&]() { return m_store.GetConnectedGatewayModel()->indexOf("modelUuid", sId) >= 0; },
                             kStoreWaitMs))
            return nullptr;
        pFake->ClearRequests();
        return pFake;
    }

    // Closes the gateway's link, as unplugging it does, and forgets it.
    void Remove(FakeZeltGateway *pFake)
    {
        for (auto it = m_fakes.begin(); it != m_fakes.end(); ++it) {
            if (it->get() == pFake) {
                m_fakes.erase(it);
                return;
            }
        }
    }

    // The gateway hears a heartbeat of the transmitter. It sends secured frames, so the frames sent
    // to it carry the session's link id.
    static void Hear(FakeZeltGateway &fake, const ZeltTest::Heartbeat_t &heartbeat, int8_t rssi = -55)
    {
        fake.Send(Orvo::Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(
            ZeltTest::HeartbeatFrame(heartbeat, kTransmitterId, 0, true), 1, rssi));
    }

    // The transmitter heard through the gateway until its row holds that heartbeat counter.
    bool HearUntilRow(FakeZeltGateway &fake, uint16_t counter, int8_t rssi = -55)
    {
        return HearUntilRow(fake, ZeltTest::TypicalHeartbeat(3, counter), rssi);
    }
    bool HearUntilRow(FakeZeltGateway &fake, const ZeltTest::Heartbeat_t &heartbeat, int8_t rssi = -55)
    {
        // The first heartbeat of a new transmitter waits for its device and then reaches it.
        Hear(fake, heartbeat, rssi);
        if (!QTest::qWaitFor(
                [&]() {
                    return Orvo::Utils::IsSameValue(
                        RowValue(Orvo::TransmitterDevice::Attributes::Item::sHeartbeatCounter),
                        uint(heartbeat.heartbeatCounter));
                },
                kStoreWaitMs))
            return false;
        // A new row is built from the device's tree, so it can show the heartbeat before the update
        // that carries it has come through the store's queue: let that arrive too, so that what
        // follows sees only later heartbeats. The queue takes at least one event a pass, the first
        // slice posted and the rest on a zero-interval timer (a busy machine ends slices early), so a
        // few passes of the whole loop empty it.
        for (int nPass = 0; nPass < 8; ++nPass)
            QCoreApplication::processEvents();
        return true;
    }

    // The "value" of a role of the transmitter's row; invalid while there is no row.
    QVariant RowValue(const QString &sRole) const
    {
        QSListModel *pModel = m_store.GetTxConnectedModel();
        const int row = pModel->indexOf("modelUuid", kTransmitter);
        return row < 0 ? QVariant() : pModel->get(row).value(sRole).toMap().value("value");
    }

private:
    Orvo::TransmitterStore &m_store;
    std::vector<std::unique_ptr<FakeZeltGateway>> m_fakes;
};

} // namespace TestSupport
