/*
 * Collects free helpers for logging, pattern matching, checksums, waiting, random numbers, JSON,
 * network interfaces and MAC addresses. Most failures come back as a plain value, such as an empty
 * list or map, a null address or the all-zero MAC address, so callers test the result. The state
 * shared between calls is the quit flag and the random generator. The flag stops waiting:
 * WaitForCondition sleeps through QSleep, which refuses to start once the flag is set.
 */
#include "core/Utils.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <mutex>
#include <random>
#include <regex>

namespace Orvo {
namespace Utils {

const QString sZeroMacAddress = QStringLiteral("00:00:00:00:00:00");
const QByteArray abZeroMacAddress(6, '\0');
const QString sMacAddressSeparator = QStringLiteral(":");

namespace {

const QString sLogPartSeparator = QStringLiteral(" - ");

// Goes from false to true and is not reset here. Relaxed access is enough because the flag
// publishes no other data.
std::atomic<bool> s_fAboutToQuit{false};

// A logger without file, line or function. Qt 6.4's default QMessageLogger() leaves the
// category null, so the category is named explicitly here.
QMessageLogger DefaultLogger()
{
    return QMessageLogger(nullptr, 0, nullptr, "default");
}

QString JoinLogParts(const char *prefix, const QStringList &parts)
{
    return QLatin1String(prefix) + parts.join(sLogPartSeparator);
}

// Table entry i is the CRC of the single byte i with an initial value of 0.
struct Crc16Table
{
    uint16_t entries[256];
    constexpr Crc16Table() : entries()
    {
        for (int i = 0; i < 256; ++i) {
            // The byte starts in the high half and is shifted out bit by bit. For i = 1, seven
            // shifts take 0x0100 to 0x8000; the eighth drops the top bit and leaves 0x1021.
            uint16_t crc = static_cast<uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<uint16_t>((crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1));
            entries[i] = crc;
        }
    }
};
constexpr Crc16Table s_crc16Table;

} // namespace

// QDebug writes a QString in quotes and escapes it, so the parts "a" and "b" appear as "[DBG] a -
// b" including the quotes, on one line.
void LogDebug(const QStringList &parts)
{
    DefaultLogger().debug() << JoinLogParts("[DBG] ", parts);
}

void LogInfo(const QStringList &parts)
{
    DefaultLogger().info() << JoinLogParts("[INF] ", parts);
}

void LogWarning(const QStringList &parts)
{
    DefaultLogger().warning() << JoinLogParts("[WRN] ", parts);
}

void LogCritical(const QStringList &parts)
{
    DefaultLogger().critical() << JoinLogParts("[CRI] ", parts);
}

QStringList QMatch(const QString &text, const QString &pattern)
{
    return QMatch(text, QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption));
}

// Returns the groups without the whole match. Groups after the last one that took part are left
// out, so the length varies: (a)|(b) gives one entry for "a" but an empty one and "b" for "b". A
// pattern without groups gives an empty list even when it matches.
QStringList QMatch(const QString &text, const QRegularExpression &expression)
{
    if (!expression.isValid())
        return {};
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return {};
    QStringList groups;
    for (int i = 1; i <= match.lastCapturedIndex(); ++i)
        groups.append(match.captured(i));
    return groups;
}

// Uses POSIX extended syntax, and unlike QMatch gives each group an entry after a match: (a)|(b)
// on "a" returns "a" and an empty string. An invalid pattern returns an empty vector.
std::vector<std::string> Match(const std::string &text, const std::string &pattern)
{
    std::vector<std::string> groups;
    try {
        const std::regex expression(pattern, std::regex::extended);
        std::smatch match;
        if (!std::regex_search(text, match, expression))
            return groups;
        for (size_t i = 1; i < match.size(); ++i)
            groups.push_back(match[i].matched ? match[i].str() : std::string());
    } catch (const std::regex_error &) {
        groups.clear();
    }
    return groups;
}

QString GenerateUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

uint16_t SwapBytes(uint16_t value)
{
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

// Reverses the four bytes: 0x12345678 becomes 0x78563412.
uint32_t SwapBytes(uint32_t value)
{
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8)
           | ((value & 0xFF000000u) >> 24);
}

int64_t GetEpochTime()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Returns the offset of the first match, or 0xFFFFFFFF for none: 02 03 in 01 02 03 is found at 1.
// An empty sequence matches at 0, even in empty data.
uint32_t FindSequence(const uint8_t *data, uint32_t dataLength, const uint8_t *sequence, uint32_t sequenceLength)
{
    if (sequenceLength > dataLength)
        return 0xFFFFFFFFu;
    if (sequenceLength == 0)
        return 0;
    for (uint32_t position = 0; position + sequenceLength <= dataLength; ++position) {
        uint32_t i = 0;
        while (i < sequenceLength && data[position + i] == sequence[i])
            ++i;
        if (i == sequenceLength)
            return position;
    }
    return 0xFFFFFFFFu;
}

// Blocks the thread, its events included; QSleep keeps them running.
void Sleep(uint32_t milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(milliseconds);
}

// Waits in a local event loop, so slots and timers of this thread can run before it returns, and
// callers must expect their state to change. The flag is read just once, at the start: a sleep
// under way runs on.
bool QSleep(uint32_t milliseconds)
{
    if (GetAboutToQuitFlag())
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The timer takes an int; without the cap a larger value would turn negative.
    timer.start(static_cast<int>(qMin<uint32_t>(milliseconds, INT32_MAX)));
    loop.exec();
    return true;
}

bool WaitForCondition(uint32_t pollIntervalMs, uint32_t timeoutMs, const std::function<bool()> &predicate)
{
    // A steady clock: a wall-clock step must neither end the wait early nor stretch it.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Time is checked before the predicate, so a timeout of 0 returns false without calling
        // it. With a poll of 100 and a timeout of 250, it is tested at about 0, 100 and 200, and
        // the wait gives up at about 300.
        if (waited.hasExpired(static_cast<qint64>(timeoutMs)) || (timeoutMs == 0))
            return false;
        if (predicate())
            return true;
        if (!QSleep(pollIntervalMs))
            return false;
    }
}

void SetAboutToQuitFlag()
{
    s_fAboutToQuit.store(true, std::memory_order_relaxed);
}

bool GetAboutToQuitFlag()
{
    return s_fAboutToQuit.load(std::memory_order_relaxed);
}

// Works from the high byte down. Passing the result of one block as initialValue of the next gives
// the CRC of both together; length 0 returns initialValue.
uint16_t Crc16(const uint8_t *data, uint16_t length, uint16_t initialValue)
{
    uint16_t crc = initialValue;
    for (uint16_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>(((crc << 8) & 0xFFFF) ^ s_crc16Table.entries[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

uint16_t Crc16(QByteArrayView data, uint16_t initialValue)
{
    uint16_t crc = initialValue;
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
    qsizetype remaining = data.size();
    while (remaining > 0) {
        // The other overload takes a 16-bit length, so longer data goes in pieces with the CRC
        // carried over: 100000 bytes run as 65535 and 34465.
        const auto chunk = static_cast<uint16_t>(qMin<qsizetype>(remaining, 0xFFFF));
        crc = Crc16(bytes, chunk, crc);
        bytes += chunk;
        remaining -= chunk;
    }
    return crc;
}

// Writes the whole buffer: "abc" into five bytes gives a, b, c, 0, 0. A text that fills the buffer
// is cut to fit and gets no terminating zero.
void ConvertAndFill(const QString &text, uint8_t *buffer, uint32_t bufferSize)
{
    if (!buffer || bufferSize == 0)
        return;
    const QByteArray latin1 = text.toLatin1();
    const uint32_t count = qMin<uint32_t>(bufferSize, static_cast<uint32_t>(text.size()));
    for (uint32_t i = 0; i < bufferSize; ++i)
        buffer[i] = i < count ? static_cast<uint8_t>(latin1.at(static_cast<int>(i))) : 0;
}

// Both bounds are included and may come in either order. The generator is seeded once, on first
// use.
int32_t Random(int32_t minimum, int32_t maximum)
{
    static std::mutex s_mutex;
    static std::mt19937 s_generator([] {
        std::random_device device;
        return device();
    }());
    if (minimum > maximum)
        std::swap(minimum, maximum);
    std::uniform_int_distribution<int32_t> distribution(minimum, maximum);
    // The generator is shared by all threads and changes with each draw; the distribution is local
    // and needs no lock.
    std::lock_guard<std::mutex> lock(s_mutex);
    return distribution(s_generator);
}

QVariantMap MapFromJson(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    // Invalid JSON and a top-level array both end here, so the caller cannot tell them from an
    // empty object.
    if (!document.isObject())
        return {};
    return document.object().toVariantMap();
}

QVariantMap MapFromJsonFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    return document.object().toVariantMap();
}

QString JsonFromMap(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

bool JsonFileFromMap(const QVariantMap &map, const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    const bool written = file.write(json) == json.size();
    // Closing flushes buffered data, so a write error may show only now; the error is therefore
    // read afterwards.
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

QList<QNetworkInterface> GetNetworkInterfaces()
{
    QList<QNetworkInterface> result;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : all) {
        if (!networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack))
            result.append(networkInterface);
    }
    return result;
}

// Picks the first IPv4 address that is not loopback and has a netmask; a null address means there
// is none.
QHostAddress GetLocalIpAddress(const QNetworkInterface &networkInterface)
{
    const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
    for (const QNetworkAddressEntry &entry : entries) {
        const QHostAddress address = entry.ip();
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress(QHostAddress::LocalHost)
            && !address.isLoopback() && !entry.netmask().toString().isEmpty())
            return address;
    }
    return {};
}

QHostAddress GetLocalIpAddress(const QString &interfaceName)
{
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : all) {
        // The first interface of that name decides, even when it has no suitable address.
        if (networkInterface.humanReadableName() == interfaceName)
            return GetLocalIpAddress(networkInterface);
    }
    return {};
}

// Needs six hexadecimal fields, of which a single digit is enough: "a:b:c:1:2:3" gives 0A 0B 0C 01
// 02 03. One unreadable field voids the whole address.
QByteArray MacAddressFromString(const QString &text)
{
    const QStringList parts = text.split(sMacAddressSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 6)
        return abZeroMacAddress;
    QByteArray bytes;
    bytes.reserve(6);
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok)
            return abZeroMacAddress;
        bytes.append(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

QString MacAddressFromBytes(const QByteArray &bytes)
{
    if (bytes.size() != 6)
        return sZeroMacAddress;
    QStringList fields;
    // The cast keeps bytes from 0x80 up from being read as negative where char is signed. Each
    // field has two lower-case digits: 0x0A becomes "0a".
    for (char byte : bytes)
        fields.append(QStringLiteral("%1").arg(static_cast<uint8_t>(byte), 2, 16, QLatin1Char('0')));
    return fields.join(sMacAddressSeparator);
}

} // namespace Utils
} // namespace Orvo
