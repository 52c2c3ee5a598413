#pragma once

// Properties every resynchronising stream parser must keep, checked by the fuzz targets of the
// stream parsers. A read loop runs the parser as a device's receive loop does: append what arrived,
// take messages from the returned positions for as long as the parser finds one, then drop the
// leading bytes it allows.
//
// - Pieces: the stream fed in two reads, split anywhere, gives the same messages and keeps the same
//   bytes as the stream fed in one read.
// - Work: the bytes a read loop examines stay within a fixed multiple of the bytes it was given, on
//   the input itself and on the input repeated to a long stream (past the reach of a 16-bit length
//   field for a parser that reads lengths, where one that waits for or checksums whatever a header
//   claims would exceed any bound).
//
// ParseNext is bool(const QByteArray &buffer, uint32_t position, Message &message, uint32_t &next,
// uint64_t *bytesExamined); Message needs operator==.

#include "FuzzSupport.h"

#include <QByteArrayList>
#include <QHash>
#include <QList>

#include <cstdint>

namespace SonavikFuzz {

template <typename Message> struct StreamRead
{
    QList<Message> messages;
    QByteArray kept;
    uint64_t work = 0;
};

template <typename Message, typename ParseNext>
StreamRead<Message> ReadInPieces(const QByteArrayList &pieces, const ParseNext &parseNext)
{
    StreamRead<Message> read;
    QByteArray buffer;
    for (const QByteArray &piece : pieces) {
        buffer += piece;
        const uint32_t size = static_cast<uint32_t>(buffer.size());
        uint32_t position = 0;
        uint32_t next = 0;
        Message message{};
        while (parseNext(buffer, position, message, next, &read.work)) {
            FUZZ_CHECK(next > position && next <= size);
            read.messages.append(message);
            position = next;
        }
        FUZZ_CHECK(next <= size);
        buffer.remove(0, next);
    }
    read.kept = buffer;
    return read;
}

// longLength: how long the repeated input grows. A quarter of the inputs, picked by their hash, are
// checked that way, to keep the fuzzer fast.
template <typename Message, typename ParseNext>
void CheckStreamProperties(const QByteArray &bytes, uint64_t workPerByte, qsizetype longLength,
                           const ParseNext &parseNext)
{
    const size_t hash = qHash(bytes);
    const StreamRead<Message> whole = ReadInPieces<Message>({bytes}, parseNext);
    FUZZ_CHECK(whole.work <= workPerByte * (static_cast<uint64_t>(bytes.size()) + 1));

    const auto checkSplit = [&](qsizetype at) {
        const StreamRead<Message> twoReads = ReadInPieces<Message>({bytes.left(at), bytes.mid(at)}, parseNext);
        FUZZ_CHECK(twoReads.messages == whole.messages);
        FUZZ_CHECK(twoReads.kept == whole.kept);
    };
    if (bytes.size() <= 64) {
        for (qsizetype at = 0; at <= bytes.size(); ++at)
            checkSplit(at);
    } else {
        checkSplit(static_cast<qsizetype>(hash % static_cast<size_t>(bytes.size() + 1)));
    }

    if (!bytes.isEmpty() && bytes.size() <= 256 && (hash >> 8) % 4 == 0) {
        const QByteArray longInput = bytes.repeated(longLength / bytes.size() + 1);
        const StreamRead<Message> longRead = ReadInPieces<Message>({longInput}, parseNext);
        FUZZ_CHECK(longRead.work <= workPerByte * (static_cast<uint64_t>(longInput.size()) + 1));
    }
}

} // namespace SonavikFuzz
