#pragma once

#include "core/AttributeItem.h"
#include "devices/ConnectorAttributes.h"

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class QThread;

namespace Orvo {

// Abstract transport endpoint through which a device reaches its equipment.
//
// Every connector carries its own attribute tree (id = connector id, "protocol" = transport). The
// tree is owned by shared pointer only; it has the connector as QObject parent for thread affinity
// only (Utils::SetAffinityParent), and the connector gives it up before it is destroyed. The
// transport objects of the concrete kinds (sockets, servers, serial ports) are QObject children of
// the connector, owned by it. So everything lives on the connector's thread: MoveToThread (or
// QObject::moveToThread) hands the connector, its transport objects and its tree over together.
class Connector : public QObject
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<Connector>;

    // The connector's tree becomes a new copy of the tree pointed to; the caller's tree is never
    // shared. A null pointer gives an empty tree (and a warning).
    explicit Connector(const ConnectorAttributes::Ptr_t &pAttributes);
    // As above, then the tree's id is set to sId.
    Connector(const ConnectorAttributes::Ptr_t &pAttributes, const QString &sId);
    ~Connector() override;

    Connector(const Connector &) = delete;
    Connector &operator=(const Connector &) = delete;

    // Prepares the transport (creates sockets or ports, connects their signals).
    virtual bool Init() = 0;
    // Opens the transport; true at once when it is connected already.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsConnected() const = 0;
    // Sends bytes.
    virtual bool Write(const QByteArray &data) const = 0;
    // Replaces data with what has arrived.
    virtual bool Read(QByteArray &data) const = 0;
    // Adds the connector kind's items to its tree.
    virtual void BuildDefaultAttributes() const = 0;

    QString GetId() const;
    QString GetProtocol() const;
    // The value of a top-level item; invalid when the tree lacks it.
    QVariant GetValue(const QString &sKey) const;
    // Stores the values and returns the changed items.
    AttributeItem::ItemViewList_t SetValues(const AttributeItem::ItemViewList_t &views) const;
    // The tree itself (shared, not copied).
    ConnectorAttributes::Ptr_t GetAttributes() const;

    // Moves the connector with its transport objects and its attribute tree to pThread. Must be
    // called on the connector's current thread.
    void MoveToThread(QThread *pThread);

Q_SIGNALS:
    // Bytes have arrived and can be read.
    void IncomingData();
    // The transport went down.
    void Disconnected();

protected:
    // The tree of pOther for a conversion constructor; a null source gives a tree of sProtocol
    // (and a warning), so the connector is still usable.
    static ConnectorAttributes::Ptr_t SourceAttributes(const Ptr_t &pOther, const QString &sProtocol);
    // Logs the in-use warning when the source of a conversion is connected.
    static void WarnIfInUse(const Ptr_t &pOther);

    const ConnectorAttributes::Ptr_t m_pAttributes;
};

} // namespace Orvo
