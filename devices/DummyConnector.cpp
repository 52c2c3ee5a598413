/*
 * Init and IsConnected succeed without keeping any state, while Open, Write and Read each log the
 * connector's id at debug level and return false.
 */
#include "devices/DummyConnector.h"

#include "core/Utils.h"

namespace Orvo {

DummyConnector::DummyConnector(const QString &sId)
    : Connector(ConnectorAttributes::Ptr_t::create(Attributes::Item::Protocol::sDummy), sId)
{}

DummyConnector::DummyConnector(const Connector::Ptr_t &pConnector)
    : Connector(SourceAttributes(pConnector, Attributes::Item::Protocol::sDummy))
{}

DummyConnector::~DummyConnector() = default;

bool DummyConnector::Init()
{
    return true;
}

bool DummyConnector::Open()
{
    Utils::LogDebug({QStringLiteral("Failed to open a dummy connector"), GetId()});
    return false;
}

void DummyConnector::Close() {}

// The answer is constant, so it stays true after a failed Open and after Close.
bool DummyConnector::IsConnected() const
{
    return true;
}

bool DummyConnector::Write(const QByteArray &data) const
{
    Q_UNUSED(data)
    Utils::LogDebug({QStringLiteral("Failed to write to a dummy connector"), GetId()});
    return false;
}

// The caller's buffer is left as it was; only the return value tells that nothing was read.
bool DummyConnector::Read(QByteArray &data) const
{
    Q_UNUSED(data)
    Utils::LogDebug({QStringLiteral("Failed to read from a dummy connector"), GetId()});
    return false;
}

void DummyConnector::BuildDefaultAttributes() const {}

} // namespace Orvo
