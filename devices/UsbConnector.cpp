/*
 * Talks to a device on a serial port that is picked by the serial number in the attributes, not by
 * a port name. Open makes a new QSerialPort from the attributes each time, and its readyRead is
 * passed on as IncomingData, after which the reader fetches the bytes with Read. When the device
 * goes away, a flag takes the port out of service at once and a queued call closes it. Open, Close
 * and the error handler share the port pointer and that flag, and IsConnected combines them for
 * Read and Write.
 */
#include "devices/UsbConnector.h"

#include "core/Utils.h"
#include "devices/SerialPortList.h"

#include <limits>

namespace Orvo {

namespace {

using Item = UsbConnector::Attributes::Item;

} // namespace

UsbConnector::UsbConnector(const QString &sId)
    : Connector(ConnectorAttributes::Ptr_t::create(Item::Protocol::sUsb), sId)
{
    BuildDefaultAttributes();
}

// The default attributes are built here only for a null source.
UsbConnector::UsbConnector(const Connector::Ptr_t &pOther) : Connector(SourceAttributes(pOther, Item::Protocol::sUsb))
{
    WarnIfInUse(pOther);
    if (!pOther)
        BuildDefaultAttributes();
}

UsbConnector::~UsbConnector()
{
    // The port is a child QObject, deleted only by the QObject base after this body has run, so
    // its signals are cut first.
    if (m_pPort)
        QObject::disconnect(m_pPort, nullptr, nullptr, nullptr);
}

void UsbConnector::BuildDefaultAttributes() const
{
    m_pAttributes->AddProperty(Item::sSerialNumber, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sDescription, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sBaudRate, AttributeItem::UnsignedInteger);
    m_pAttributes->AddProperty(Item::sPort, AttributeItem::UnsignedInteger);
}

bool UsbConnector::Init()
{
    if (!m_pAttributes->Contains(Item::sProtocol)) {
        Utils::LogDebug({QStringLiteral("No connector has been provided"), GetId()});
        return false;
    }
    if (GetProtocol() != Item::Protocol::sUsb) {
        Utils::LogDebug({QStringLiteral("Invalid connector type"), GetId()});
        return false;
    }
    return Open();
}

bool UsbConnector::Open()
{
    // An open port is left as it is, so attributes changed since then take effect only after Close
    // and another Open.
    if (IsConnected()) {
        Utils::LogWarning({QStringLiteral("USB device is open already"), GetId()});
        return true;
    }

    const unsigned int baudRate = GetValue(Item::sBaudRate).toUInt();
    const QString sSerialNumber = GetValue(Item::sSerialNumber).toString();

    // A failed open or a lost device leaves its port object behind; it is dropped before the new
    // one takes its place.
    DropPort();
    m_fDeviceLost = false;
    auto *pPort = new QSerialPort(this);
    m_pPort = pPort;
    connect(pPort, &QSerialPort::readyRead, this, &Connector::IncomingData);
    // The handler gets the port it was connected for, so that it can tell a replaced port from the
    // current one.
    connect(pPort, &QSerialPort::errorOccurred, this,
            [this, pPort](QSerialPort::SerialPortError error) { OnPortError(pPort, error); });

    const SerialPortList::PortList_t ports = SerialPortList::AvailablePorts();
    for (const SerialPortEntry_t &entry : ports) {
        // The first match wins. Without a match no port name is set, and the failure is reported
        // by the open call below.
        if (entry.serialNumber == sSerialNumber) {
            pPort->setPortName(entry.systemLocation.isEmpty() ? entry.portName : entry.systemLocation);
            break;
        }
    }

    pPort->setBaudRate(static_cast<qint32>(baudRate), QSerialPort::AllDirections);
    pPort->setDataBits(QSerialPort::Data8);
    pPort->setParity(QSerialPort::NoParity);
    pPort->setStopBits(QSerialPort::OneStop);
    pPort->setFlowControl(QSerialPort::NoFlowControl);

    if (!pPort->open(QIODevice::ReadWrite)) {
        Utils::LogWarning({QStringLiteral("Failed to open USB connector"), GetId(), pPort->errorString()});
        return false;
    }
    return true;
}

void UsbConnector::OnPortError(QSerialPort *pPort, QSerialPort::SerialPortError error)
{
    if (pPort != m_pPort)
        return;
    // Other errors, such as a timeout, leave the port in service.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    if (!pPort->isOpen() || m_fDeviceLost)
        return;

    // A port whose device went away keeps reporting errors on every notification: take it out of
    // service at the first one and say so once. The port is closed on the next pass of the event
    // loop, outside the port's own notification.
    m_fDeviceLost = true;
    Utils::LogWarning({QStringLiteral("USB connector lost its device"), GetId(), pPort->errorString()});
    QPointer<QSerialPort> pGuard(pPort);
    // Close or Open may delete this port before the queued call runs. The guard is then null, and
    // a port opened meanwhile is not touched.
    QMetaObject::invokeMethod(
        this,
        [pGuard]() {
            if (pGuard)
                pGuard->close();
        },
        Qt::QueuedConnection);
}

void UsbConnector::DropPort()
{
    QSerialPort *pPort = m_pPort;
    // Cleared before the port is closed, so IsConnected is already false while it shuts down.
    m_pPort = nullptr;
    if (!pPort)
        return;
    QObject::disconnect(pPort, nullptr, nullptr, nullptr);
    pPort->close();
    // Deleted later: Close may be called from a slot of the port's own signals.
    pPort->deleteLater();
}

void UsbConnector::Close()
{
    DropPort();
    m_fDeviceLost = false;
}

bool UsbConnector::IsConnected() const
{
    // The flag covers the time between the loss and the queued close, when the port still counts
    // as open.
    return m_pPort && !m_fDeviceLost && m_pPort->error() != QSerialPort::ResourceError && m_pPort->isOpen();
}

bool UsbConnector::Write(const QByteArray &data) const
{
    if (!IsConnected()) {
        Utils::LogWarning({QStringLiteral("USB connector is not opened"), GetId()});
        return false;
    }
    const qint64 written = m_pPort->write(data);
    if (written == -1) {
        Utils::LogWarning({QStringLiteral("Failed to write to USB connector"), GetId()});
        return false;
    }
    // QSerialPort buffers writes: success means all bytes were accepted, not that they have been
    // sent.
    if (written == data.size())
        return true;
    Utils::LogWarning({QStringLiteral("Incomplete write to USB connector"), GetId()});
    return false;
}

bool UsbConnector::Read(QByteArray &data) const
{
    if (!IsConnected()) {
        Utils::LogWarning({QStringLiteral("USB connector is not opened"), GetId()});
        return false;
    }

    const qint64 available = m_pPort->bytesAvailable();
    const qsizetype n = static_cast<qsizetype>(qBound<qint64>(0, available, qint64(std::numeric_limits<int>::max())));
    data = QByteArray(n, '\0');

    qsizetype total = 0;
    qint64 got = 1;
    // A short read is continued: with 10 bytes available, reads of 6 and 4 give a total of 10. If
    // the second read returns 0, the result is false and data keeps 4 trailing zero bytes. With
    // nothing available the loop is skipped and Read succeeds with empty data.
    while (got > 0 && total < n) {
        got = m_pPort->read(data.data() + total, n - total);
        if (got > 0)
            total += static_cast<qsizetype>(got);
    }
    if (got < 0) {
        Utils::LogWarning({QStringLiteral("Failed to read from USB connector"), GetId()});
        return false;
    }
    if (total == n)
        return true;
    Utils::LogWarning({QStringLiteral("Incomplete read from USB connector"), GetId()});
    return false;
}

void UsbConnector::SetBaudRate(unsigned int baudRate)
{
    if (baudRate == GetValue(Item::sBaudRate).toUInt())
        return;
    // The attribute changes only once the port has accepted the rate; without a port it keeps its
    // old value.
    if (m_pPort && m_pPort->setBaudRate(static_cast<qint32>(baudRate), QSerialPort::AllDirections)) {
        m_pAttributes->SetValue(Item::sBaudRate, baudRate);
        return;
    }
    Utils::LogWarning({QStringLiteral("Failed to set USB connector's baud rate"), GetId()});
}

} // namespace Orvo
