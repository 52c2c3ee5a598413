#pragma once

// Helpers of the Zelt payload and packet code for reading and writing wire bytes: numbers taken from
// attribute values, big-endian words, fixed-width texts and packed records. Used only inside
// devices/zelt/.

#include "core/Utils.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstring>

namespace Orvo {
namespace Zelt {
namespace Wire {

// An attribute value as an unsigned number of 64 bits; the callers keep the low bits they need.
// Negative numbers keep their two's-complement bits, texts that are no number give 0.
inline uint64_t ToUnsigned(const QVariant &value)
{
    bool ok = false;
    const qlonglong signedValue = value.toLongLong(&ok);
    if (ok)
        return static_cast<uint64_t>(signedValue);
    const qulonglong unsignedValue = value.toULongLong(&ok);
    return ok ? static_cast<uint64_t>(unsignedValue) : 0;
}

inline uint8_t ToU8(const QVariant &value)
{
    return static_cast<uint8_t>(ToUnsigned(value) & 0xFFu);
}

inline uint16_t ToU16(const QVariant &value)
{
    return static_cast<uint16_t>(ToUnsigned(value) & 0xFFFFu);
}

inline uint32_t ToU32(const QVariant &value)
{
    return static_cast<uint32_t>(ToUnsigned(value) & 0xFFFFFFFFu);
}

// Signed fields keep the low bits of the number in two's complement.
inline int8_t ToS8(const QVariant &value)
{
    return static_cast<int8_t>(ToU8(value));
}

inline int16_t ToS16(const QVariant &value)
{
    return static_cast<int16_t>(ToU16(value));
}

// Text of a fixed-width field: the bytes up to the first zero byte, or all of them.
inline QString ReadText(const uint8_t *field, uint32_t width)
{
    uint32_t length = 0;
    while (length < width && field[length] != 0)
        ++length;
    return QString::fromLatin1(reinterpret_cast<const char *>(field), static_cast<qsizetype>(length));
}

// The byte at index and the big-endian word at index; the caller has checked that they are there.
inline uint8_t ByteAt(const QByteArray &data, qsizetype index)
{
    return static_cast<uint8_t>(data.constData()[index]);
}

inline uint16_t WordAt(const QByteArray &data, qsizetype index)
{
    return static_cast<uint16_t>((ByteAt(data, index) << 8) | ByteAt(data, index + 1));
}

// Appends a big-endian word or long.
inline void AppendWord(QByteArray &bytes, uint16_t value)
{
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xFF));
}

inline void AppendLong(QByteArray &bytes, uint32_t value)
{
    AppendWord(bytes, static_cast<uint16_t>(value >> 16));
    AppendWord(bytes, static_cast<uint16_t>(value & 0xFFFF));
}

// Copies the packed wire record at the start of bytes into raw. When bytes are shorter than the record
// it logs failureText with both sizes and answers false.
template <typename Raw> bool CopyRaw(const QByteArray &bytes, Raw &raw, const QString &failureText)
{
    if (static_cast<size_t>(bytes.size()) < sizeof(Raw)) {
        Utils::LogDebug({failureText, QString::number(bytes.size()), QString::number(sizeof(Raw))});
        return false;
    }
    std::memcpy(&raw, bytes.constData(), sizeof(Raw));
    return true;
}

// Reads a record from the packed wire record at the start of bytes; record is left as it was when
// bytes are too short.
template <typename Raw, typename Record>
bool DecodeRecord(const QByteArray &bytes, Record &record, const QString &failureText)
{
    Raw raw;
    if (!CopyRaw(bytes, raw, failureText))
        return false;
    record = Record(raw);
    return true;
}

// The bytes of a packed wire record.
template <typename Raw> QByteArray RawToBytes(const Raw &raw)
{
    return QByteArray(reinterpret_cast<const char *>(&raw), static_cast<qsizetype>(sizeof(Raw)));
}

} // namespace Wire
} // namespace Zelt
} // namespace Orvo
