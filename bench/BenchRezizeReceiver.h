#pragma once

// A Rezize AD4Q receiver as the receiver benchmarks start from: its model and quadversity mode
// reported, the attributes of every channel made, one slot transmitter linked on channel 1, and its
// attributes loaded, so that every report after this is one of a receiver in a running show.
// Owned by the benchmark that makes it, on the benchmark's thread.

#include "devices/rezize/ReceiverDevice.h"
#include "devices/TcpSocketConnector.h"

#include <QStringList>

namespace BenchSupport {

class LoadedAd4q : public Orvo::Rezize::ReceiverDevice
{
public:
    LoadedAd4q() : ReceiverDevice(QSharedPointer<Orvo::TcpSocketConnector>::create(QStringLiteral("R2")))
    {
        ParseIncomingData("< REP MODEL {AD4Q} >< REP QUADVERSITY_MODE OFF >");
        const QStringList channels = GetAllChannels();
        for (const QString &sChannel : channels)
            CreateChannelAttributes(sChannel);
        ParseIncomingData("< REP 1 SLOT_TX_MODEL 3 AD2 >< REP 1 SLOT_TX_DEVICE_ID 3 {Vox1} >"
                          "< REP 1 SLOT_STATUS 3 LINKED.ACTIVE >< REP 1 TX_DEVICE_ID {Vox1} >");
        m_fAttributesLoaded = true;
    }
};

} // namespace BenchSupport
