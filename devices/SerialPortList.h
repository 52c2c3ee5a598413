#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace Orvo {

// One serial port of the host, as the USB connector and the USB scanner need it.
struct SerialPortEntry_t
{
    QString portName;       // short name, e.g. "ttyUSB0"
    QString systemLocation; // what the port is opened by, e.g. "/dev/ttyUSB0"
    QString description;
    QString manufacturer;
    QString serialNumber;
    quint16 vendorIdentifier = 0;
    quint16 productIdentifier = 0;
    bool hasVendorIdentifier = false;
    bool hasProductIdentifier = false;
};

// The host's list of serial ports, behind a replaceable provider. By default the list is the one
// the serial port module reports; a test hands in its own list (for example pseudo-terminals, which
// the system list never shows). Thread-safe: any thread may list, several at once; the provider is
// called on the listing thread and must therefore be thread-safe itself. SetProvider returns only
// once no call of the previous provider is running any more, so whatever that provider refers to
// may go away right after. A provider must not call SetProvider.
class SerialPortList
{
public:
    using PortList_t = QList<SerialPortEntry_t>;
    using Provider_t = std::function<PortList_t()>;

    // The ports in the provider's order.
    static PortList_t AvailablePorts();
    // Replaces the provider; an empty function restores the system list.
    static void SetProvider(const Provider_t &provider);
    // The system's own list, whatever provider is set.
    static PortList_t SystemPorts();
};

} // namespace Orvo
