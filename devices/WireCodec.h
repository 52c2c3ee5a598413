#pragma once

// The wire toolkit of every binary device family: numbers taken from attribute values, bytes read
// from and appended to buffers in either byte order, fixed-width texts, wire records and packet
// framing. Everything here is stateless and may be used from any thread; nothing allocates beyond
// the byte arrays it returns. Reading helpers that take an index expect the caller to have checked
// that the bytes are there; everything that checks a length says so and logs (debug) or answers
// false instead of reading past the end.
//
// ---- Wire records: one field list for both directions ----
//
// A wire record is a struct whose members are the fields as they stand on the wire, in wire order:
// uint8_t and int8_t for single bytes, Wire::Be16/Be32/Le16/Le32 (and the signed BeS16 ...) for
// wider integers, uint8_t[N] for fixed-width texts, MAC addresses and opaque bytes. Every member has
// alignment 1, so the record has no padding and is copied from and to buffers with memcpy (CopyRaw,
// RawToBytes); a static_assert on its size and alignment stands under each record. A zeroing default
// constructor fills reserved bytes.
//
// The host record holds the same values in host form (integers, QString). The wire record declares
// its field list once, as a static member template:
//
//     struct RawThing_t
//     {
//         uint8_t kind;
//         Wire::Le16 count;
//         uint8_t name[16];
//
//         RawThing_t();                              // zero-filled
//         explicit RawThing_t(const Thing_t &thing); // Wire::EncodeFields(thing, *this)
//         template <typename Codec, typename Host, typename Raw>
//         static void Fields(Codec &codec, Host &host, Raw &raw)
//         {
//             codec.Field(host.kind, raw.kind);
//             codec.Field(host.count, raw.count);
//             codec.Text(host.name, raw.name);
//         }
//     };
//     Thing_t::Thing_t(const RawThing_t &raw) { Wire::DecodeFields(raw, *this); }
//
// Wire::EncodeFields runs the list with the Encoder (host -> wire), Wire::DecodeFields with the
// Decoder (wire -> host). Field matches a host integer to a wire integer of exactly the same type
// (a mismatch does not compile), byte arrays to byte arrays of the same size; Text and Mac convert
// between QString and a fixed-width field; FieldWrittenOnly is a field the encoder writes and the
// decoder leaves alone. Fields may also be grouped in a free function template with the same three
// parameters (for fields two layouts share) and called from Fields.
//
// ---- Packet framing ----
//
// CrcFraming describes one packet kind as header, payload and a 16-bit CRC (Utils::Crc16 over
// header and payload) in one byte order, optionally with a stored value that means "no CRC
// computed". Each family states it once per packet kind, next to the packet's constants, and uses it
// in both its builder and its parser.

#include "core/Utils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtEndian>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace Orvo {
namespace Wire {

enum class ByteOrder
{
    Big,
    Little,
};

// ---- Numbers taken from attribute values ----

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

// ---- Reading from a buffer (the caller has checked that the bytes are there) ----

inline uint8_t ByteAt(QByteArrayView data, qsizetype index)
{
    return static_cast<uint8_t>(data.at(index));
}

inline uint16_t Be16At(QByteArrayView data, qsizetype index)
{
    return qFromBigEndian<uint16_t>(data.data() + index);
}

inline uint32_t Be32At(QByteArrayView data, qsizetype index)
{
    return qFromBigEndian<uint32_t>(data.data() + index);
}

inline uint16_t Le16At(QByteArrayView data, qsizetype index)
{
    return qFromLittleEndian<uint16_t>(data.data() + index);
}

inline uint32_t Le32At(QByteArrayView data, qsizetype index)
{
    return qFromLittleEndian<uint32_t>(data.data() + index);
}

// Text of a fixed-width field: the bytes up to the first zero byte, or all of them, as Latin-1.
inline QString ReadText(const uint8_t *field, uint32_t width)
{
    uint32_t length = 0;
    while (length < width && field[length] != 0)
        ++length;
    return QString::fromLatin1(reinterpret_cast<const char *>(field), static_cast<qsizetype>(length));
}

// ---- Appending to a buffer ----

inline void AppendBe16(QByteArray &bytes, uint16_t value)
{
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xFF));
}

inline void AppendBe32(QByteArray &bytes, uint32_t value)
{
    AppendBe16(bytes, static_cast<uint16_t>(value >> 16));
    AppendBe16(bytes, static_cast<uint16_t>(value & 0xFFFF));
}

inline void AppendLe16(QByteArray &bytes, uint16_t value)
{
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
}

inline void AppendLe32(QByteArray &bytes, uint32_t value)
{
    AppendLe16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    AppendLe16(bytes, static_cast<uint16_t>(value >> 16));
}

// ---- Wire record fields ----

// An integer as it stands in a wire record: its bytes in the record's byte order, alignment 1.
// Read with Value, written with Set; there is no implicit conversion, so a field is never taken for
// a host number by mistake.
template <typename T, ByteOrder Order> struct Number
{
    static_assert(std::is_integral_v<T> && sizeof(T) > 1, "single bytes are plain uint8_t or int8_t fields");

    uint8_t bytes[sizeof(T)];

    T Value() const
    {
        if constexpr (Order == ByteOrder::Big)
            return qFromBigEndian<T>(bytes);
        else
            return qFromLittleEndian<T>(bytes);
    }
    void Set(T value)
    {
        if constexpr (Order == ByteOrder::Big)
            qToBigEndian<T>(value, bytes);
        else
            qToLittleEndian<T>(value, bytes);
    }
};

using Be16 = Number<uint16_t, ByteOrder::Big>;
using Be32 = Number<uint32_t, ByteOrder::Big>;
using BeS16 = Number<int16_t, ByteOrder::Big>;
using BeS32 = Number<int32_t, ByteOrder::Big>;
using Le16 = Number<uint16_t, ByteOrder::Little>;
using Le32 = Number<uint32_t, ByteOrder::Little>;
using LeS16 = Number<int16_t, ByteOrder::Little>;
using LeS32 = Number<int32_t, ByteOrder::Little>;

static_assert(sizeof(Be32) == 4 && alignof(Be32) == 1, "wire numbers are unaligned byte arrays");

// MAC address fields: six bytes on the wire, "aa:bb:cc:dd:ee:ff" in the host record. A malformed
// text goes out as six zero bytes.
void MacToBytes(const QString &text, uint8_t (&field)[6]);
QString MacFromBytes(const uint8_t (&field)[6]);

// Runs a record's field list from the host record into the wire record.
class Encoder
{
public:
    void Field(uint8_t host, uint8_t &wire) const { wire = host; }
    void Field(int8_t host, int8_t &wire) const { wire = host; }
    template <typename T, ByteOrder Order> void Field(T host, Number<T, Order> &wire) const { wire.Set(host); }
    template <size_t N> void Field(const uint8_t (&host)[N], uint8_t (&wire)[N]) const { std::memcpy(wire, host, N); }
    // As many Latin-1 bytes of the text as fit, then zero bytes.
    template <size_t N> void Text(const QString &host, uint8_t (&wire)[N]) const
    {
        Utils::ConvertAndFill(host, wire, static_cast<uint32_t>(N));
    }
    void Mac(const QString &host, uint8_t (&wire)[6]) const { MacToBytes(host, wire); }
    template <typename Host, typename Wire> void FieldWrittenOnly(const Host &host, Wire &wire) const
    {
        Field(host, wire);
    }
};

// Runs a record's field list from the wire record into the host record.
class Decoder
{
public:
    void Field(uint8_t &host, uint8_t wire) const { host = wire; }
    void Field(int8_t &host, int8_t wire) const { host = wire; }
    template <typename T, ByteOrder Order> void Field(T &host, const Number<T, Order> &wire) const
    {
        host = wire.Value();
    }
    template <size_t N> void Field(uint8_t (&host)[N], const uint8_t (&wire)[N]) const { std::memcpy(host, wire, N); }
    template <size_t N> void Text(QString &host, const uint8_t (&wire)[N]) const
    {
        host = ReadText(wire, static_cast<uint32_t>(N));
    }
    void Mac(QString &host, const uint8_t (&wire)[6]) const { host = MacFromBytes(wire); }
    template <typename Host, typename Wire> void FieldWrittenOnly(Host &, const Wire &) const {}
};

template <typename Host, typename Raw> void EncodeFields(const Host &host, Raw &raw)
{
    const Encoder codec;
    Raw::Fields(codec, host, raw);
}

template <typename Raw, typename Host> void DecodeFields(const Raw &raw, Host &host)
{
    const Decoder codec;
    Raw::Fields(codec, host, raw);
}

// ---- Wire records and byte arrays ----

// Copies the wire record at the start of bytes into raw. When bytes are shorter than the record it
// logs failureText with both sizes (debug) and answers false.
template <typename Raw> bool CopyRaw(QByteArrayView bytes, Raw &raw, const QString &failureText)
{
    static_assert(std::is_trivially_copyable_v<Raw>, "wire records are plain bytes");
    if (static_cast<size_t>(bytes.size()) < sizeof(Raw)) {
        Utils::LogDebug({failureText, QString::number(bytes.size()), QString::number(sizeof(Raw))});
        return false;
    }
    std::memcpy(&raw, bytes.data(), sizeof(Raw));
    return true;
}

// Reads a host record from the wire record at the start of bytes; record is left as it was when
// bytes are too short.
template <typename Raw, typename Record>
bool DecodeRecord(QByteArrayView bytes, Record &record, const QString &failureText)
{
    Raw raw;
    if (!CopyRaw(bytes, raw, failureText))
        return false;
    record = Record(raw);
    return true;
}

// The bytes of a wire record.
template <typename Raw> QByteArray RawToBytes(const Raw &raw)
{
    static_assert(std::is_trivially_copyable_v<Raw>, "wire records are plain bytes");
    return QByteArray(reinterpret_cast<const char *>(&raw), static_cast<qsizetype>(sizeof(Raw)));
}

// ---- Packet framing ----

// A packet kind framed as header, payload and a CRC-16 (Utils::Crc16, initial value 0) over header
// and payload, stored in crcOrder. When noCrc is set, a stored check word of that value means that
// the sender computed none, and the packet passes the check whatever its content.
struct CrcFraming
{
    static constexpr qsizetype nCrcLength = 2;

    qsizetype headerLength = 0;
    ByteOrder crcOrder = ByteOrder::Big;
    std::optional<uint16_t> noCrc;

    constexpr qsizetype FramingLength() const { return headerLength + nCrcLength; }

    // header, payload, the CRC over both. The header is taken as given (its length is the caller's).
    QByteArray Frame(QByteArrayView header, QByteArrayView payload) const;
    // header, payload, the no-CRC value (0 when the kind has none).
    QByteArray FrameWithoutCrc(QByteArrayView header, QByteArrayView payload) const;
    // Whether the last two bytes of a packet of at least FramingLength bytes hold the CRC over the
    // bytes before them, or the no-CRC value. False for a shorter packet.
    bool IsIntact(QByteArrayView packet) const;
    // The bytes between header and CRC; empty for a packet shorter than FramingLength.
    QByteArray Payload(QByteArrayView packet) const;
};

} // namespace Wire
} // namespace Orvo
