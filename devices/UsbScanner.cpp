#include "devices/UsbScanner.h"

#include "core/Attributes.h"
#include "devices/SerialPortList.h"
#include "devices/UsbConnector.h"

namespace Orvo {

UsbScanner::UsbScanner(QObject *parent) : Scanner(parent) {}

UsbScanner::~UsbScanner() = default;

void UsbScanner::Scan()
{
    using Item = UsbConnector::Attributes::Item;

    const SerialPortList::PortList_t ports = SerialPortList::AvailablePorts();
    for (const SerialPortEntry_t &port : ports) {
        // Only a serial number tells a device apart from the next one of its kind.
        if (port.serialNumber.isEmpty())
            continue;

        const QString sConnectorId = port.description + Attributes::sIdSeparator + port.serialNumber;
        auto pConnector = QSharedPointer<UsbConnector>::create(sConnectorId);
        pConnector->SetValues({{Item::sDescription, port.description},
                               {Item::sSerialNumber, port.serialNumber},
                               {Item::sBaudRate, s_nBaudRate},
                               {Item::sPort, -1}});
        emit ConnectorFound(pConnector, ExternalDevicePayload::Ptr_t::create(QByteArray()));
    }
}

} // namespace Orvo
