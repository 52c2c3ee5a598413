/*
 * Puts the protocol entry into a connector's attribute tree and reads it back as text.
 */
#include "devices/ConnectorAttributes.h"

namespace Orvo {

ConnectorAttributes::ConnectorAttributes(const QString &sProtocol) : Attributes()
{
    BuildDefaultItems(sProtocol);
}

// Adds no default entry, so a dictionary without a protocol gives a tree whose GetProtocol returns
// an empty string.
ConnectorAttributes::ConnectorAttributes(const QVariantMap &rawAttributeDictionary) : Attributes(rawAttributeDictionary)
{}

ConnectorAttributes::ConnectorAttributes(const ConnectorAttributes &other) : Attributes(other) {}

ConnectorAttributes::~ConnectorAttributes() = default;

void ConnectorAttributes::BuildDefaultItems(const QString &sProtocol)
{
    AddProperty(Item::sProtocol, AttributeItem::String, sProtocol);
}

QString ConnectorAttributes::GetProtocol() const
{
    if (!Contains(Item::sProtocol))
        return QString();
    return GetValue(Item::sProtocol).toString();
}

} // namespace Orvo
