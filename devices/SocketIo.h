#pragma once

// The byte moving that the TCP connectors share; each connector logs failures in its own words.

#include <QAbstractSocket>
#include <QByteArray>

#include <limits>

namespace Orvo {
namespace SocketIo {

// Whether bytes can go through the socket: it is connected (or bound).
inline bool IsUp(const QAbstractSocket *pSocket)
{
    if (!pSocket)
        return false;
    const QAbstractSocket::SocketState state = pSocket->state();
    return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::BoundState;
}

// Writes data and flushes it out; false when the socket took fewer bytes than there are.
inline bool WriteAll(QAbstractSocket *pSocket, const QByteArray &data)
{
    const qint64 written = pSocket->write(data);
    pSocket->flush();
    return written == data.size();
}

// Empties data, keeping its room when it holds its bytes alone (see ReadAvailable).
inline void EmptyKeepingRoom(QByteArray &data)
{
    if (data.isDetached())
        data.resize(0);
    else
        data = QByteArray();
}

// Reads every byte waiting on the socket but the last nKeep (data is empty when none is); false
// when fewer bytes arrive than the socket announced. A data that holds its bytes alone keeps its
// room and is read into, so that a caller that reads into the same array again and again (a paced
// read every few milliseconds) allocates nothing: a fresh array of a few kilobytes for every read
// made the allocator merge its freed small blocks each time.
inline bool ReadAvailable(QAbstractSocket *pSocket, QByteArray &data, qint64 nKeep = 0)
{
    const qint64 available = pSocket->bytesAvailable() - nKeep;
    if (available < 1) {
        EmptyKeepingRoom(data);
        return true;
    }
    const qsizetype n = static_cast<qsizetype>(qMin<qint64>(available, std::numeric_limits<int>::max()));
    if (data.isDetached())
        data.resize(n);
    else
        data = QByteArray(n, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < n) {
        const qint64 got = pSocket->read(data.data() + total, n - total);
        if (got <= 0)
            break;
        total += static_cast<qsizetype>(got);
    }
    if (total < n)
        data.resize(total);
    return total == n;
}

} // namespace SocketIo
} // namespace Orvo
