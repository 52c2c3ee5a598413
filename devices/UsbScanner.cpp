#include "devices/UsbScanner.h"

#include "core/Attributes.h"
#include "core/BackgroundPool.h"
#include "core/Utils.h"
#include "devices/UsbConnector.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace Orvo {

namespace {

// Runs on the worker: everything it touches is the thread-safe port list.
SerialPortList::PortList_t ListPorts()
{
    try {
        return SerialPortList::AvailablePorts();
    } catch (const std::exception &error) {
        Utils::LogWarning({QStringLiteral("Listing the serial ports failed"), QString::fromLocal8Bit(error.what())});
    } catch (...) {
        Utils::LogWarning({QStringLiteral("Listing the serial ports failed")});
    }
    return {};
}

} // namespace

UsbScanner::UsbScanner(QObject *parent)
    : Scanner(parent), m_pWatcher(new QFutureWatcher<SerialPortList::PortList_t>(this))
{
    connect(m_pWatcher, &QFutureWatcherBase::finished, this, &UsbScanner::OnListed);
}

UsbScanner::~UsbScanner()
{
    // Detaches from a listing that may still run; the worker finishes without us.
    disconnect(m_pWatcher, nullptr, this, nullptr);
    delete m_pWatcher;
    m_pWatcher = nullptr;
}

void UsbScanner::Scan()
{
    if (m_fListing)
        return;
    m_fListing = true;
    m_pWatcher->setFuture(QtConcurrent::run(&Utils::BackgroundPool(), &ListPorts));
}

void UsbScanner::OnListed()
{
    using Item = UsbConnector::Attributes::Item;

    m_fListing = false;
    const QFuture<SerialPortList::PortList_t> future = m_pWatcher->future();
    const SerialPortList::PortList_t ports =
        future.isValid() && future.resultCount() > 0 ? future.result() : SerialPortList::PortList_t();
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
    emit ListingDone();
}

} // namespace Orvo
