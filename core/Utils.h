#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace Orvo {
namespace Utils {

// The zero MAC address as text and as bytes, and the separator of its fields.
extern const QString sZeroMacAddress;
extern const QByteArray abZeroMacAddress;
extern const QString sMacAddressSeparator;

// Level functions: the parts are joined by " - ", prefixed by the level tag and emitted on the
// Qt message stream of that level (category "default", no file, function or line).
void LogDebug(const QStringList &parts);
void LogInfo(const QStringList &parts);
void LogWarning(const QStringList &parts);
void LogCritical(const QStringList &parts);

// Captured groups 1..n of the first match of pattern in text (dot matches line breaks).
QStringList QMatch(const QString &text, const QString &pattern);
// The same with an expression compiled once by a caller that matches often (built with
// QRegularExpression::DotMatchesEverythingOption for the same result); an invalid one matches nothing.
QStringList QMatch(const QString &text, const QRegularExpression &expression);
// The same with the standard POSIX extended grammar.
std::vector<std::string> Match(const std::string &text, const std::string &pattern);

namespace Detail {
template <typename T> QString ToText(const T &value)
{
    if constexpr (std::is_constructible_v<QVariant, const T &>)
        return QVariant(value).toString();
    else
        return QVariant::fromValue(value).toString();
}
} // namespace Detail

// Each argument converted with QVariant::toString and appended, nothing in between.
template <typename... Args> QString Concatenate(const Args &...args)
{
    QString result;
    ((result += Detail::ToText(args)), ...);
    return result;
}

QString GenerateUuid();

uint16_t SwapBytes(uint16_t value);
uint32_t SwapBytes(uint32_t value);

int64_t GetEpochTime();

// Index of the first occurrence of sequence in data; 0xFFFFFFFF when absent.
uint32_t FindSequence(const uint8_t *data, uint32_t dataLength, const uint8_t *sequence, uint32_t sequenceLength);

// Blocks without processing events.
void Sleep(uint32_t milliseconds);
// Runs a local event loop for that long; false at once when the process is about to quit.
bool QSleep(uint32_t milliseconds);
// Polls the predicate until it holds (true), the time-out passes or the process is about to quit.
bool WaitForCondition(uint32_t pollIntervalMs, uint32_t timeoutMs, const std::function<bool()> &predicate);

void SetAboutToQuitFlag();
bool GetAboutToQuitFlag();

// CRC-16 with polynomial 0x1021, MSB first, no reflection, no final XOR (XMODEM with initial 0).
uint16_t Crc16(const uint8_t *data, uint16_t length, uint16_t initialValue);
// The same over any number of bytes (taken in chunks of at most 65,535 bytes), continuing from
// initialValue.
uint16_t Crc16(QByteArrayView data, uint16_t initialValue = 0);

// Fixed-width Latin-1 field: as many bytes of the text as fit, then zero bytes.
void ConvertAndFill(const QString &text, uint8_t *buffer, uint32_t bufferSize);

// Uniform integer in [minimum, maximum]; swapped bounds are put in order.
int32_t Random(int32_t minimum, int32_t maximum);

QVariantMap MapFromJson(const QString &json);
QVariantMap MapFromJsonFile(const QString &filePath);
QString JsonFromMap(const QVariantMap &map);
bool JsonFileFromMap(const QVariantMap &map, const QString &filePath);

QList<QNetworkInterface> GetNetworkInterfaces();
QHostAddress GetLocalIpAddress(const QNetworkInterface &networkInterface);
QHostAddress GetLocalIpAddress(const QString &interfaceName);

QByteArray MacAddressFromString(const QString &text);
QString MacAddressFromBytes(const QByteArray &bytes);

} // namespace Utils
} // namespace Orvo
