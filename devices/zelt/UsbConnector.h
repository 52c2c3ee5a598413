#pragma once

#include "devices/UsbConnector.h"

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
// The USB gateway's serial port; adds nothing.
class UsbConnector : public Orvo::UsbConnector
{
    Q_OBJECT

public:
    explicit UsbConnector(const QString &sId);
    explicit UsbConnector(const Connector::Ptr_t &pOther);
    ~UsbConnector() override;
};

} // namespace Zelt
} // namespace Orvo
