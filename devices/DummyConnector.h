#pragma once

#include "devices/Connector.h"

namespace Orvo {

// The connector of devices without a transport of their own: always connected, refuses every
// transfer.
class DummyConnector : public Connector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public ConnectorAttributes::Item
        {
            struct Protocol
            {
                inline static const QString sDummy = QStringLiteral("dummy");
            };
        };
    };

    explicit DummyConnector(const QString &sId);
    // A dummy connector whose tree is a copy of pConnector's (same id, protocol and values).
    explicit DummyConnector(const Connector::Ptr_t &pConnector);
    ~DummyConnector() override;

    bool Init() override;
    bool Open() override;
    void Close() override;
    bool IsConnected() const override;
    bool Write(const QByteArray &data) const override;
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;
};

} // namespace Orvo
