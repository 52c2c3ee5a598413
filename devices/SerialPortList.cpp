/*
 * Answers requests for the port list either from an installed provider or from Qt's enumeration.
 * Provider and lock are function-local statics, built on first use, so they are ready even for a
 * caller that runs during static initialisation.
 */
#include "devices/SerialPortList.h"

#include <QSerialPortInfo>

#include <mutex>
#include <shared_mutex>

namespace Orvo {

namespace {

// Held shared for the whole of a provider's call, exclusively while the provider is replaced.
std::shared_mutex &ProviderLock()
{
    static std::shared_mutex lock;
    return lock;
}

SerialPortList::Provider_t &Provider()
{
    static SerialPortList::Provider_t provider;
    return provider;
}

} // namespace

SerialPortList::PortList_t SerialPortList::AvailablePorts()
{
    std::shared_lock locker(ProviderLock());
    // The shared lock stays held until the provider has returned, which is what makes SetProvider
    // wait for running calls.
    if (const Provider_t &provider = Provider())
        return provider();
    // The system list touches no shared state, so the lock goes first and a slow enumeration does
    // not hold up SetProvider.
    locker.unlock();
    return SystemPorts();
}

void SerialPortList::SetProvider(const Provider_t &provider)
{
    const std::unique_lock locker(ProviderLock());
    Provider() = provider;
}

SerialPortList::PortList_t SerialPortList::SystemPorts()
{
    PortList_t result;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    result.reserve(ports.size());
    for (const QSerialPortInfo &info : ports) {
        SerialPortEntry_t entry;
        entry.portName = info.portName();
        entry.systemLocation = info.systemLocation();
        entry.description = info.description();
        entry.manufacturer = info.manufacturer();
        entry.serialNumber = info.serialNumber();
        entry.hasVendorIdentifier = info.hasVendorIdentifier();
        entry.vendorIdentifier = info.vendorIdentifier();
        entry.hasProductIdentifier = info.hasProductIdentifier();
        entry.productIdentifier = info.productIdentifier();
        result.append(entry);
    }
    return result;
}

} // namespace Orvo
