#pragma once

#include "devices/UdpConnector.h"

namespace Orvo {
namespace Zelt {

// A connector kind of the Zelt family: its generic kind with a few gateway facts among its settings
// ("property" items without defaults, empty until a discovery reply or the simulated gateway's
// settings fill them); opening, reading, writing, signals, messages, ownership and threads are exactly
// those of the base kind, and so is the protocol, so code that switches on the protocol treats a Zelt
// connector like its base.
//
// Two constructors each: from a connector id (the base kind's items, then the added ones), and by
// conversion from another connector (a copy of that connector's id and values with a fresh,
// unconnected transport; nothing is added, so the copy has exactly the keys of its source).
//
// The simulated gateway's UDP endpoint; adds nothing. A simulator that receives through a socket it
// shares among its connectors uses the protected constructors with UdpConnector::Reception::Delivered.
class UdpConnector : public Orvo::UdpConnector
{
    Q_OBJECT

public:
    explicit UdpConnector(const QString &sId);
    explicit UdpConnector(const Connector::Ptr_t &pOther);
    ~UdpConnector() override;

protected:
    UdpConnector(const QString &sId, Reception reception);
    UdpConnector(const Connector::Ptr_t &pOther, Reception reception);
};

} // namespace Zelt
} // namespace Orvo
