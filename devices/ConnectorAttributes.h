#pragma once

#include "core/Attributes.h"

#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace Orvo {

// The attribute tree of a connector: its id is the connector id, its "protocol" property names the
// transport. The concrete connector kinds add their own transport items (addresses, ports, serial
// numbers) as properties.
class ConnectorAttributes : public Attributes
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<ConnectorAttributes>;

    struct Item : public Attributes::Item
    {
        inline static const QString sProtocol = QStringLiteral("protocol");
    };

    // An empty tree holding only the "protocol" property with that value.
    explicit ConnectorAttributes(const QString &sProtocol);
    // A tree built from a raw attribute dictionary.
    explicit ConnectorAttributes(const QVariantMap &rawAttributeDictionary);
    // A deep, independent copy; no signal connection is copied.
    ConnectorAttributes(const ConnectorAttributes &other);
    ~ConnectorAttributes() override;

    ConnectorAttributes &operator=(const ConnectorAttributes &) = delete;

    // Adds the "protocol" property with that value to this tree.
    void BuildDefaultItems(const QString &sProtocol);

    // The value of "protocol" as a string; empty when the tree has no such item.
    QString GetProtocol() const;
};

} // namespace Orvo
