#pragma once

#include "devices/ReceiverController.h"

#include <QHash>
#include <QHostAddress>
#include <QSet>

namespace Orvo {

class UdpScanner;

namespace Em373x {

// The controller of the EM 3732 receivers. It binds the process-wide receiver socket (port 8138),
// asks for the receivers by mDNS on every scanner period, turns every usable answer into a receiver
// connector and creates a receiver device for each connector it has not seen yet. The scanner's
// period also drives the keep-alive check of every device.
//
// The requester identifier written into every request is fixed at construction from the host's
// first network interface. Two receivers that announce the same identifier (an empty one included)
// cannot both be shown: the first one stays, the second is refused with a warning (once per
// connector), and is taken as soon as the first has gone (the last connector refused for an id is
// kept for that, and its creation ordered when the device holding the id leaves the map). One
// exception: a newcomer at the holder's address on another port is the same receiver started again
// there, when the holder has heard nothing from its own port for s_nStaleHolderMs. Datagrams reach
// the connectors by address, so the newcomer's own traffic would keep such a holder alive for as
// long as it talks; the holder is removed instead and the newcomer taken at once.
//
// Ownership: the scanner is a QObject child of the controller; devices as in DeviceController.
// Everything but CreateDevice runs on the controller's thread. A receiver's updates reach the
// listeners at once (ForwardsAtOnce): the receiver store writes its rows as a report comes, without
// a pass of the event loop per report. Made as Controller<Em373x::ReceiverController>
// (DeviceController).
class ReceiverController : public Orvo::ReceiverController
{
    Q_OBJECT

public:
    static constexpr quint32 nFallbackRequesterId = 0x0A0B0C0D;
    // How long a holder's own port must have been silent for a newcomer at its address to replace it.
    // The keep-alive has a live receiver stream its meters, so it is heard many times a second.
    static constexpr qint64 s_nStaleHolderMs = 3000;

    ReceiverController();
    ~ReceiverController() override;

    // From the local IPv4 address of the first non-loopback interface; the fallback without one.
    static quint32 GenerateRequesterId();
    // a.b.c.d as a·2^24 + b·2^16 + c·2^8 + d; the fallback for a null or non-IPv4 address.
    static quint32 RequesterIdFromAddress(const QHostAddress &address);
    quint32 GetRequesterId() const { return m_requesterId; }

    QString GetFamily() const override;
    void SetScannerPeriod(unsigned int period) override;
    void StartScanner() override;
    void StopScanner() override;
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override;

    UdpScanner *GetScanner() const { return m_pScanner; }

public Q_SLOTS:
    void OnConnectorFound(const Orvo::Connector::Ptr_t &pConnector,
                          const Orvo::ExternalDevicePayload::Ptr_t &pPayload) override;
    // Refuses a device whose id another device of the map already has.
    void OnDeviceInitialized(const Orvo::Device::Ptr_t &pDevice) override;

protected:
    void CreateDevice(const Connector::Ptr_t &pConnector) override;
    bool ForwardsAtOnce() const override { return true; }
    // The shared socket delivers to a device's connector on the socket's thread under the
    // connector-map lock, also while the device still loads on its pool thread: the move to the
    // controller's thread happens under that lock, never during a delivery.
    void HandOverToControllerThread(const Device::Ptr_t &pDevice) override;

private:
    // Whether a device of the map other than one on that connector has the id.
    bool IsIdTakenByAnother(const QString &sDeviceId, const QString &sConnectorId) const;
    // Removes the device holding the id when pNewcomer is at its address on another port and the
    // holder's own port has been silent for s_nStaleHolderMs; true when it did.
    bool RemoveStaleHolder(const QString &sDeviceId, const Connector::Ptr_t &pNewcomer);
    // Warns of the refusal (once per connector) and keeps the connector for the id.
    void Refuse(const QString &sDeviceId, const Connector::Ptr_t &pConnector);
    // Orders the creation for the connector last refused for the id, if any; after the id's holder left.
    void TakeRefused(const QString &sDeviceId);

    UdpScanner *const m_pScanner;
    const quint32 m_requesterId;
    // Connectors refused for an id in use, warned about once until a device leaves the map.
    QSet<QString> m_refusedConnectorIds;
    // The last connector refused for each id in use; bounded by the ids of the map.
    QHash<QString, Connector::Ptr_t> m_refusedByDeviceId;
};

} // namespace Em373x
} // namespace Orvo
