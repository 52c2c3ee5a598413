#include "devices/rezize/DevicePayload.h"

#include <QDataStream>
#include <QIODevice>

namespace Orvo {
namespace Rezize {

namespace {

template <typename Container> QByteArray Build(const Container &container)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << container;
    return bytes;
}

template <typename Container> Container Parse(const QByteArray &bytes)
{
    Container container;
    QDataStream stream(bytes);
    stream >> container;
    // Qt clears what it read of a container it could not read whole; make sure of it.
    if (stream.status() != QDataStream::Ok)
        container.clear();
    return container;
}

} // namespace

QByteArray BuildAttributePayload(const QMap<QString, QVariant> &map)
{
    return Build(map);
}

QMap<QString, QVariant> ParseAttributePayload(const QByteArray &bytes)
{
    return Parse<QMap<QString, QVariant>>(bytes);
}

QByteArray BuildItemRequestPayload(const QList<QString> &items)
{
    return Build(items);
}

QList<QString> ParseItemRequestPayload(const QByteArray &bytes)
{
    // The stream reserves room for as many elements as the count claims before it reads one; a count
    // that the bytes cannot hold (every string takes at least its 4-byte length) is refused first.
    QDataStream stream(bytes);
    quint32 nCount = 0;
    stream >> nCount;
    if (stream.status() != QDataStream::Ok || nCount > static_cast<quint32>((bytes.size() - 4) / 4))
        return {};
    return Parse<QList<QString>>(bytes);
}

} // namespace Rezize
} // namespace Orvo
