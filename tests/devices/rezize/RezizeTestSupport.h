#pragma once

// Helpers of the Rezize receiver tests: a receiver whose loading state the tests can set, built
// from a model report without a connection, and a record of the payloads it emits.

#include "devices/rezize/DevicePayload.h"
#include "devices/rezize/ReceiverDevice.h"
#include "tests/support/ConnectorTestSupport.h"

#include <QList>
#include <QObject>

namespace RezizeTest {

using Orvo::AttributeItem;
using Views = Orvo::AttributeItem::ItemViewList_t;
using Path = Orvo::AttributeItem::NestedItems_t;

inline Path ChannelPath(const QString &sChannel)
{
    return {{QStringLiteral("channels"), sChannel}};
}
inline Path AntennaPath(const QString &sChannel, const QString &sAntenna)
{
    return {{QStringLiteral("channels"), sChannel}, {QStringLiteral("antennas"), sAntenna}};
}
inline Path SlotPath(const QString &sChannel, const QString &sSlot)
{
    return {{QStringLiteral("channels"), sChannel}, {QStringLiteral("slots"), sSlot}};
}

class TestReceiver : public Orvo::Rezize::ReceiverDevice
{
public:
    explicit TestReceiver(const Orvo::Connector::Ptr_t &pConnector) : ReceiverDevice(pConnector) {}
    explicit TestReceiver(const QString &sId = QStringLiteral("R2"))
        : ReceiverDevice(QSharedPointer<Orvo::TcpSocketConnector>::create(sId))
    {}

    void SetLoaded(bool fLoaded) { m_fAttributesLoaded = fLoaded; }
    bool IsLoaded() const { return m_fAttributesLoaded; }
    int Model() const { return m_nModel; }
    bool Quadversity() const { return m_fQuadversityOn; }

    // The receiver reports its model (and quadversity) and gets the channel elements, as loading
    // gives them, without asking it for anything.
    void Build(const QString &sModel, bool fQuadversity = false)
    {
        ParseIncomingData(QStringLiteral("< REP MODEL {%1} >< REP QUADVERSITY_MODE %2 >")
                              .arg(sModel, fQuadversity ? QStringLiteral("ON") : QStringLiteral("OFF"))
                              .toLatin1());
        const QStringList channels = GetAllChannels();
        for (const QString &sChannel : channels)
            CreateChannelAttributes(sChannel);
    }
    // Opens the connection only (no loading).
    bool Connect() { return m_pConnector && m_pConnector->Init(); }
    void Feed(const QString &sText) { ParseIncomingData(sText.toLatin1()); }

    QVariant Value(const Path &path, const QString &sKey) const { return GetAttributes()->GetValue(path, sKey); }

    void Deliver(const Orvo::DevicePayload::Ptr_t &pPayload) { ReadDevicePayload(pPayload); }
    void Configure(const Views &views) { SetConfig(views); }
};

// One emitted payload, with its data read back.
struct Payload_t
{
    int nType = -1;
    QString sSource;
    QString sTarget;
    QStringList destinations;
    QMap<QString, QVariant> map;
};

// Records every payload the device emits, in order.
class PayloadRecorder : public QObject
{
public:
    explicit PayloadRecorder(Orvo::Device *pDevice)
    {
        connect(pDevice, &Orvo::Device::DevicePayloadAvailable, this,
                [this](const Orvo::DevicePayload::Ptr_t &pPayload) {
                    Payload_t payload;
                    payload.nType = pPayload->type;
                    payload.sSource = pPayload->sourceId;
                    payload.sTarget = pPayload->targetId;
                    payload.destinations = pPayload->destinationIds;
                    payload.map = Orvo::Rezize::ParseAttributePayload(pPayload->data);
                    m_payloads.append(payload);
                });
    }
    QList<Payload_t> Payloads() const { return m_payloads; }
    // The payloads for one transmitter, in order.
    QList<Payload_t> For(const QString &sTarget) const
    {
        QList<Payload_t> found;
        for (const Payload_t &payload : m_payloads) {
            if (payload.sTarget == sTarget)
                found.append(payload);
        }
        return found;
    }
    void Clear() { m_payloads.clear(); }

private:
    QList<Payload_t> m_payloads;
};

// A request payload of a slot transmitter to its receiver.
inline Orvo::DevicePayload::Ptr_t Request(int nType, const QString &sSource, const QString &sReceiver,
                                          const QByteArray &data)
{
    auto pPayload = QSharedPointer<Orvo::Rezize::DevicePayload>::create();
    pPayload->type = nType;
    pPayload->sourceId = sSource;
    pPayload->targetId = sReceiver;
    pPayload->destinationIds = QStringList{sReceiver};
    pPayload->data = data;
    return pPayload;
}

} // namespace RezizeTest
