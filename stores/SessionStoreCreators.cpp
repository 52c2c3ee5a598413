#include "stores/SessionStoreCreators.h"

#include "core/qml/Store.h"
#include "stores/ChannelStore.h"
#include "stores/FrequencyStore.h"
#include "stores/GroupStore.h"
#include "stores/NoteStore.h"
#include "stores/ReceiverStore.h"
#include "stores/TransmitterStore.h"

namespace Orvo {

const QList<SessionStoreCreators::Kind> &SessionStoreCreators::CreationOrder()
{
    static const QList<Kind> s_order{Kind::Transmitter, Kind::Channel, Kind::Frequency,
                                     Kind::Receiver,    Kind::Group,   Kind::Note};
    return s_order;
}

QString SessionStoreCreators::GetStoreId(Kind kind)
{
    switch (kind) {
    case Kind::Transmitter: return QStringLiteral("transmitterStore");
    case Kind::Channel: return QStringLiteral("channelStore");
    case Kind::Frequency: return QStringLiteral("frequencyStore");
    case Kind::Receiver: return QStringLiteral("receiverStore");
    case Kind::Group: return QStringLiteral("groupStore");
    case Kind::Note: return QStringLiteral("NoteStore");
    }
    return QString();
}

SessionStoreCreators SessionStoreCreators::ForThisBuild()
{
    // A session store joins the program with one line here, for example
    //     creators.Set(Kind::Channel, [](QObject *pParent) { return new ChannelStore(pParent); });
    // The application store then creates it in its place of the creation order, registers it in
    // the session, passes it every action and wires its signals (see the wiring table in
    // AppStore.cpp).
    SessionStoreCreators creators;
    creators.Set(Kind::Transmitter, [](QObject *pParent) { return new TransmitterStore(pParent); });
    creators.Set(Kind::Channel, [](QObject *pParent) { return new ChannelStore(pParent); });
    creators.Set(Kind::Frequency, [](QObject *pParent) { return new FrequencyStore(pParent); });
    creators.Set(Kind::Receiver, [](QObject *pParent) { return new ReceiverStore(pParent); });
    creators.Set(Kind::Group, [](QObject *pParent) { return new GroupStore(pParent); });
    creators.Set(Kind::Note, [](QObject *pParent) { return new NoteStore(pParent); });
    return creators;
}

void SessionStoreCreators::Set(Kind kind, Creator_t creator)
{
    if (creator)
        m_creators.insert(kind, std::move(creator));
    else
        m_creators.remove(kind);
}

Store *SessionStoreCreators::Create(Kind kind, QObject *pParent) const
{
    const auto it = m_creators.constFind(kind);
    if (it == m_creators.cend())
        return nullptr;
    return (*it)(pParent);
}

} // namespace Orvo
