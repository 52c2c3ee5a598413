/*
 * Gives the transports a common base: a private attribute tree, answers read from it, and helpers
 * for building one connector from another. CopyTree fills m_pAttributes in the initializer list
 * and never yields null, so the accessors use the pointer unchecked. In a conversion,
 * SourceAttributes picks the tree and the constructor then copies it, which keeps later changes to
 * the two connectors apart.
 */
#include "devices/Connector.h"

#include "core/ThreadAffinity.h"
#include "core/Utils.h"

#include <QThread>

namespace Orvo {

namespace {

ConnectorAttributes::Ptr_t CopyTree(const ConnectorAttributes::Ptr_t &pAttributes)
{
    if (!pAttributes) {
        Utils::LogWarning({QStringLiteral("Connector created without attributes")});
        return ConnectorAttributes::Ptr_t::create(QString());
    }
    return ConnectorAttributes::Ptr_t::create(*pAttributes);
}

} // namespace

Connector::Connector(const ConnectorAttributes::Ptr_t &pAttributes)
    : QObject(nullptr), m_pAttributes(CopyTree(pAttributes))
{
    Utils::SetAffinityParent(this, m_pAttributes.data());
}

// The delegated constructor has finished the copy by now, so the new id lands in this connector's
// tree and the source keeps its own.
Connector::Connector(const ConnectorAttributes::Ptr_t &pAttributes, const QString &sId) : Connector(pAttributes)
{
    m_pAttributes->SetId(sId);
}

Connector::~Connector()
{
    // The tree may outlive the connector through other shared pointers; QObject must not delete it.
    Utils::ClearAffinityParent(this, m_pAttributes.data());
}

QString Connector::GetId() const
{
    return m_pAttributes->GetId();
}

QString Connector::GetProtocol() const
{
    return m_pAttributes->GetProtocol();
}

QVariant Connector::GetValue(const QString &sKey) const
{
    if (!m_pAttributes->Contains(sKey))
        return QVariant();
    return m_pAttributes->GetValue(sKey);
}

// Const covers only the pointer here: the tree behind it does change.
AttributeItem::ItemViewList_t Connector::SetValues(const AttributeItem::ItemViewList_t &views) const
{
    return m_pAttributes->SetValues(views);
}

ConnectorAttributes::Ptr_t Connector::GetAttributes() const
{
    return m_pAttributes;
}

void Connector::MoveToThread(QThread *pThread)
{
    // The transport objects and the tree follow as QObject children.
    moveToThread(pThread);
}

ConnectorAttributes::Ptr_t Connector::SourceAttributes(const Ptr_t &pOther, const QString &sProtocol)
{
    // Still the source's live tree, with its own protocol entry; sProtocol plays no part here.
    if (pOther)
        return pOther->GetAttributes();
    Utils::LogWarning({QStringLiteral("Connector created from no connector"), sProtocol});
    return ConnectorAttributes::Ptr_t::create(sProtocol);
}

void Connector::WarnIfInUse(const Ptr_t &pOther)
{
    if (pOther && pOther->IsConnected())
        Utils::LogWarning(
            {QStringLiteral("Creating a Device with a Connector that is already in use"), pOther->GetId()});
}

} // namespace Orvo
