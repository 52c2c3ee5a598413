/*
 * Talks to one gateway over a connector and keeps its attributes up to date. Received bytes gather
 * in one locked buffer; the current operation mode picks the parser, which extracts messages, may
 * change the mode and hands each message to a handler that fills attributes or emits a relay
 * payload. The mode is thus both the parser switch and the answer that probes wait for: a probing
 * value is set, a query is written, and a parsed reply confirms the target mode. Initialisation
 * needs this order: find the mode, read the metrics, visit Terminal mode for the remaining version
 * parts if the gateway has it, then return to Application mode. Commands from the transmitter side
 * go out only in Application mode.
 */
#include "devices/zelt/GatewayDevice.h"

#include "core/Attributes.h"
#include "core/Utils.h"
#include "devices/WireCodec.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEvent>
#include <QStringList>

namespace Orvo {
namespace Zelt {

using namespace GatewayDevicePayload;
using namespace GatewayDevicePayload::Packet::Payload;
using Item = GatewayDevice::Attributes::Item;
using SubItem = Item::SubItem;

namespace {

// Application command 44 is sent by gateways; nothing in it is used here.
constexpr uint16_t wIgnoredApplicationCommand = 44;

// The firmware version word from which a USB gateway offers a terminal mode (1.10).
constexpr uint16_t wFirstTerminalModeFirmware = 0x010A;

// The items that travel in the gateway's configuration record. SetConfig writes a packet only for
// these keys, so the list has to name the same nine items as ReadConfigValues and ConfigOfValues.
const QStringList &ConfigKeys()
{
    static const QStringList keys{Item::sName,
                                  Item::sRfChannel,
                                  Item::sRfPower,
                                  Item::sRetryCount,
                                  Item::sRetryInterval,
                                  Item::sEthDisconnectOnIdle,
                                  Item::sEthIdleDisconnectTime,
                                  Item::sVisibleTxrExpireTime,
                                  Item::sBacklightEnable};
    return keys;
}

// A register value as a number: decimal digits within 32 bits, else 0.
uint RegisterNumber(const QString &text)
{
    // Parsed as 64 bits so that a number above 32 bits is seen as such: 4294967297 gives 0 and is
    // not cut down to 1. Text that is no number, such as "1A", gives 0 too.
    bool fOk = false;
    const qulonglong value = text.toULongLong(&fOk, 10);
    return fOk && value <= 0xFFFFFFFFull ? static_cast<uint>(value) : 0u;
}

} // namespace

// One counter for all gateway devices of the process, so ids are unique across gateways until it
// wraps. It is incremented before use, so the first id sent is 1.
std::atomic<uint16_t> GatewayDevice::s_wTransactionId{0};

// The buffer and the timer are children of the device, so they follow it when it is moved to
// another thread.
GatewayDevice::GatewayDevice(const QString &sId)
    : Orvo::GatewayDevice(Attributes::Item::Family::sZeltGateway, sId),
      m_pIncomingBuffer(new QBuffer(this)),
      m_pParseTimer(new QTimer(this))
{
    // With a single shot of 0 ms the rest of a long buffer is parsed on the next pass of the event
    // loop, after other pending events had their turn.
    m_pParseTimer->setSingleShot(true);
    m_pParseTimer->setInterval(0);
    connect(m_pParseTimer, &QTimer::timeout, this, &GatewayDevice::ContinueParsing);
}

GatewayDevice::~GatewayDevice() = default;

// ---- Transaction counter ----

uint16_t GatewayDevice::NextTransactionId()
{
    // Unsigned atomics wrap: 65535 is followed by 0.
    return static_cast<uint16_t>(++s_wTransactionId);
}

// Reads the last id handed out without taking a new one; 0 before the first packet.
uint16_t GatewayDevice::GetTransactionId()
{
    return s_wTransactionId.load();
}

// ---- Simple queries ----

QString GatewayDevice::GetExpectedUsbDescription()
{
    return QStringLiteral("Gateway");
}

// The mode is atomic because the thread that waits for a mode need not be the one that parses the
// reply which sets it.
GatewayDevice::OperationMode_e GatewayDevice::GetOperationMode() const
{
    return static_cast<OperationMode_e>(m_operationMode.load());
}

void GatewayDevice::SetOperationMode(OperationMode_e mode)
{
    m_operationMode.store(mode);
}

uint8_t GatewayDevice::GetLastBootloaderAckCode() const
{
    return m_lastBootloaderAckCode.load();
}

bool GatewayDevice::HasTerminalCapability() const
{
    return m_fTerminalCapable;
}

void GatewayDevice::SetTerminalCapability(bool fCapable)
{
    m_fTerminalCapable = fCapable;
}

bool GatewayDevice::IsUpdateable()
{
    // In Bootloader mode the answer does not depend on a version, which may not have been read
    // there.
    if (GetOperationMode() == Bootloader)
        return true;
    const QString sVersion = GetValue(Item::sBootloaderVersion).toString();
    // An empty version means that no bootloader version has been read, and counts as not
    // updateable.
    return !sVersion.isEmpty() && sVersion != QStringLiteral("1.10");
}

bool GatewayDevice::UpdateFirmware(const FirmwareImages_t &images)
{
    Q_UNUSED(images)
    return false;
}

bool GatewayDevice::IsBroadcastStopSupported(const QVariant &major, const QVariant &minor, const QVariant &revision)
{
    // A part that was never read converts to 0, so version 1.10 without a revision counts as
    // 1.10.0. Examples: 1.10.3 gives false, 1.10.4 and 1.11.0 give true, and 2.0.0 gives true by
    // its major number alone.
    const uint nMajor = major.toUInt();
    const uint nMinor = minor.toUInt();
    const uint nRevision = revision.toUInt();
    return nMajor > 1 || (nMajor == 1 && (nMinor > 10 || (nMinor == 10 && nRevision >= 4)));
}

// ---- Mode probes and switches ----

bool GatewayDevice::WaitForMode(OperationMode_e target, uint32_t stepMs)
{
    // Only watches the mode; it sends nothing. The reply has to be read and parsed while this
    // waits, or the wait runs into its timeout.
    return Utils::WaitForCondition(stepMs, nModeWaitTimeoutMs,
                                   [this, target]() { return GetOperationMode() == target; });
}

// Repeats a write and the wait for its reply, since a single packet or reply may be lost. With no
// answer the caller is blocked for nModeAttempts full timeouts, plus whatever the attempt itself
// sleeps.
bool GatewayDevice::RunModeAttempts(OperationMode_e target, uint32_t stepMs, const std::function<void()> &attempt)
{
    for (int nAttempt = 0; nAttempt < nModeAttempts; ++nAttempt) {
        attempt();
        if (WaitForMode(target, stepMs))
            return true;
    }
    return false;
}

// Asks whether the gateway is in the target mode without switching it. A probe that fails puts the
// former mode back, so that one failed question does not lose what was known.
bool GatewayDevice::Probe(OperationMode_e probing, OperationMode_e target, uint32_t stepMs,
                          const std::function<void()> &write)
{
    const OperationMode_e remembered = GetOperationMode();
    const bool fConfirmed = RunModeAttempts(target, stepMs, [this, probing, &write]() {
        // The probing value goes in before the write: it selects the parser for the reply, and it
        // clears a target mode remembered from earlier, which would otherwise count as
        // confirmation at once.
        SetOperationMode(probing);
        write();
    });
    if (!fConfirmed)
        SetOperationMode(remembered);
    return fConfirmed;
}

// Any of the three probes works the same way: the query has the packet format of the mode in
// question, and a message that its parser accepts is the proof.
bool GatewayDevice::IsApplicationMode()
{
    return Probe(ProbingApplication, Application, nModeWaitStepMs,
                 [this]() { WritePacket(GatewayPacketBuilder::BuildConfigQueryPacket(NextTransactionId())); });
}

bool GatewayDevice::IsTerminalMode()
{
    return Probe(ProbingTerminal, Terminal, nModeWaitStepMs,
                 [this]() { WritePacket(GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::OperatingMode)); });
}

bool GatewayDevice::IsBootloaderMode()
{
    return Probe(ProbingBootloader, Bootloader, nBootloaderWaitStepMs,
                 [this]() { WritePacket(GatewayPacketBuilder::BuildDummyPacket()); });
}

// The three WaitFor methods send nothing. They suit a caller that has already written something
// whose reply will set the mode.
bool GatewayDevice::WaitForApplicationMode()
{
    return WaitForMode(Application, nModeWaitStepMs);
}

bool GatewayDevice::WaitForTerminalMode()
{
    return WaitForMode(Terminal, nModeWaitStepMs);
}

bool GatewayDevice::WaitForBootloaderMode()
{
    return WaitForMode(Bootloader, nBootloaderWaitStepMs);
}

// The switch command goes out while the mode still selects the parser of the mode being left; the
// confirming query goes out once the mode is the probing value of the new one.
bool GatewayDevice::SetApplicationMode()
{
    // A mode already confirmed is taken as it stands, without a new query.
    if (GetOperationMode() == Application)
        return true;
    const bool fSwitched = RunModeAttempts(Application, nModeWaitStepMs, [this]() {
        SetOperationMode(ProbingTerminal);
        WritePacket(GatewayPacketBuilder::BuildSetApplicationModePacket());
        // Gives the gateway time to change over before it is asked in the new mode's format. The
        // parser of the old mode stays selected during the pause, for replies still on their way.
        Utils::QSleep(nModeWaitStepMs);
        SetOperationMode(ProbingApplication);
        WritePacket(GatewayPacketBuilder::BuildConfigQueryPacket(NextTransactionId()));
    });
    if (fSwitched)
        return true;
    // Unlike a failed probe, a failed switch does not restore the former mode: the command may
    // have taken effect without a reply. While the mode is Undetermined, received bytes are kept
    // unparsed and ReadDevicePayload drops its payloads.
    SetOperationMode(Undetermined);
    Utils::LogWarning({QStringLiteral("Failed to put ZELT Gateway in Application mode"), GetId()});
    return false;
}

bool GatewayDevice::SetTerminalMode()
{
    // This attribute comes from the metrics reply, so the metrics have to be read before a switch
    // to Terminal mode can succeed.
    if (!GetValue(Item::sHasTerminalMode).toBool()) {
        Utils::LogWarning({QStringLiteral("ZELT Gateway Terminal mode not available"), GetId()});
        return false;
    }
    if (GetOperationMode() == Terminal)
        return true;
    // The mirror of SetApplicationMode: the switch command is an Application mode packet with a
    // transaction id, and the confirming query is a register read in Terminal mode format.
    const bool fSwitched = RunModeAttempts(Terminal, nModeWaitStepMs, [this]() {
        SetOperationMode(ProbingApplication);
        WritePacket(GatewayPacketBuilder::BuildSetTerminalModePacket(NextTransactionId()));
        Utils::QSleep(nModeWaitStepMs);
        SetOperationMode(ProbingTerminal);
        WritePacket(GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::OperatingMode));
    });
    if (fSwitched)
        return true;
    SetOperationMode(Undetermined);
    Utils::LogWarning({QStringLiteral("Failed to put ZELT Gateway in Terminal mode"), GetId()});
    return false;
}

bool GatewayDevice::SetBootloaderMode()
{
    if (GetOperationMode() == Bootloader)
        return true;
    // The confirming packet is the same dummy packet that IsBootloaderMode uses; its answer also
    // leaves the code that GetLastBootloaderAckCode returns. Pause and polling use the
    // bootloader's own step time.
    const bool fSwitched = RunModeAttempts(Bootloader, nBootloaderWaitStepMs, [this]() {
        SetOperationMode(ProbingApplication);
        WritePacket(GatewayPacketBuilder::BuildSetBootloaderModePacket(NextTransactionId()));
        Utils::QSleep(nBootloaderWaitStepMs);
        SetOperationMode(ProbingBootloader);
        WritePacket(GatewayPacketBuilder::BuildDummyPacket());
    });
    if (fSwitched)
        return true;
    SetOperationMode(Undetermined);
    Utils::LogWarning({QStringLiteral("Failed to put ZELT Gateway in Bootloader mode"), GetId()});
    return false;
}

// ---- Initialisation ----

bool GatewayDevice::Init()
{
    // Needs a connector that is already open, since both steps write to the gateway and wait for
    // replies.
    if (IsGatewayDevice())
        return LoadAttributes();
    Utils::LogWarning({QStringLiteral("Failed to confirm the device is a ZELT Gateway"), GetId()});
    return false;
}

bool GatewayDevice::IsGatewayDevice()
{
    // Application mode is tried first. A gateway found in Terminal mode is switched back, so
    // success leaves the device in Application mode either way. Bootloader mode is not probed
    // here.
    if (IsApplicationMode())
        return true;
    return IsTerminalMode() && SetApplicationMode();
}

bool GatewayDevice::LoadAttributes()
{
    // In Bootloader mode the metrics query and the registers used below are not available, so the
    // attributes come from a separate loader.
    if (GetOperationMode() == Bootloader) {
        LoadBootloaderModeAttributes();
        return true;
    }
    LoadAttributesFromConnector();

    WritePacket(GatewayPacketBuilder::BuildMetricsQueryPacket(NextTransactionId()));
    // The reply is recognised by its effect, not by its transaction id: ParseMetricsReplyPayload
    // fills the serial number. It sets the terminal mode flag in the same call, which is why the
    // flag can be read after this wait.
    const bool fSerialNumber = Utils::WaitForCondition(
        nModeWaitStepMs, nModeWaitTimeoutMs, [this]() { return !GetValue(Item::sSerialNumber).toString().isEmpty(); });
    if (!fSerialNumber) {
        Utils::LogWarning({QStringLiteral("Failed to read ZELT Gateway Application mode attributes"), GetId()});
        return false;
    }
    // From here on the device is known by the gateway's serial number.
    GetAttributes()->SetId(GetValue(Item::sSerialNumber).toString());

    if (GetValue(Item::sHasTerminalMode).toBool()) {
        if (!SetTerminalMode())
            return false;
        // Major and minor firmware numbers are already known from the metrics reply; the firmware
        // revision and the bootloader version are read from registers.
        for (const TerminalMode::Register_e registerId :
             {TerminalMode::FirmwareVersionRevision, TerminalMode::BootloaderVersionMajor,
              TerminalMode::BootloaderVersionMinor, TerminalMode::BootloaderVersionRevision})
            WritePacket(GatewayPacketBuilder::BuildReadRegisterPacket(registerId));
        // The bootloader revision is the last register asked for, so its arrival is taken as the
        // sign that the replies before it are in. Changing the order of the list above means
        // changing this condition.
        const bool fBootloaderVersion = Utils::WaitForCondition(nModeWaitStepMs, nModeWaitTimeoutMs, [this]() {
            return !GetAttributes()->GetSubItemValue(Item::sBootloaderVersion, SubItem::sRevision).toString().isEmpty();
        });
        if (!fBootloaderVersion) {
            Utils::LogWarning({QStringLiteral("Failed to read ZELT Gateway Terminal mode attributes"), GetId()});
            return false;
        }
        // Relays and commands for transmitters need Application mode, so the device must not be
        // left in Terminal mode.
        if (!SetApplicationMode())
            return false;
    }

    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // Worked out last because the decision needs the revision, which only the Terminal mode visit
    // supplies.
    pTree->SetValue(Item::sBroadcastStopSupport,
                    IsBroadcastStopSupported(pTree->GetSubItemValue(Item::sFirmwareVersion, SubItem::sMajor),
                                             pTree->GetSubItemValue(Item::sFirmwareVersion, SubItem::sMinor),
                                             pTree->GetSubItemValue(Item::sFirmwareVersion, SubItem::sRevision)));
    return true;
}

// ---- Receive buffer ----

GatewayDevice::IncomingBufferLock_t GatewayDevice::IncomingBufferLock()
{
    // The lock is held until the last copy of the returned pointer is gone, so a caller should
    // keep it no longer than it uses the buffer.
    return IncomingBufferLock_t::create(m_incomingBufferLock);
}

QByteArray GatewayDevice::GetIncomingData()
{
    const IncomingBufferLock_t pLock = IncomingBufferLock();
    return m_pIncomingBuffer->data();
}

void GatewayDevice::StoreIncomingData(const QByteArray &data)
{
    // Replaces the whole content. The caller must hold the buffer lock. The write count lets
    // ParseBufferedStream notice that the buffer changed while it was dispatching.
    m_pIncomingBuffer->setData(data);
    ++m_nIncomingBufferWrites;
}

void GatewayDevice::AppendIncomingData(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    // The parse below takes the same lock again on this thread, and ReadConnector already holds it
    // when it calls here, so the mutex has to be recursive.
    const std::lock_guard locker(m_incomingBufferLock);
    // Written in place: the buffer is never open as a device, so its byte array is the whole of it.
    m_pIncomingBuffer->buffer().append(data);
    ++m_nIncomingBufferWrites;
    // Parsing comes before the size limit, so that complete messages in a large chunk are handled
    // before any byte is dropped.
    ParseIncomingData();
    LimitIncomingBuffer();
}

// The connector must be set before this call, as its signals are connected without a null check.
void GatewayDevice::AttachConnector()
{
    const Connector::Ptr_t pConnector = GetConnector();
    connect(pConnector.data(), &Connector::IncomingData, this, &GatewayDevice::OnIncomingData);
    connect(pConnector.data(), &Connector::Disconnected, this, &GatewayDevice::OnDisconnected);
}

bool GatewayDevice::InitConnectorAndGateway()
{
    const Connector::Ptr_t pConnector = GetConnector();
    // A connector that fails to open is closed here. If the gateway itself fails afterwards, the
    // connector stays open.
    if (!pConnector->Init()) {
        pConnector->Close();
        return false;
    }
    // The qualified name runs this class's Init, so an override in a derived class can call this
    // method without ending up in itself.
    return GatewayDevice::Init();
}

void GatewayDevice::DetachAndCloseConnector()
{
    const Connector::Ptr_t pConnector = GetConnector();
    // Removes all connections of the connector's signals, not just those of this device. It comes
    // before Close so that closing does not report a disconnection to anyone.
    QObject::disconnect(pConnector.data(), nullptr, nullptr, nullptr);
    pConnector->Close();
}

void GatewayDevice::ReadConnector(const QString &sFailureText)
{
    // Held over both the read and the append: m_readBytes is shared by all reads of this device,
    // and a second reader in between could overwrite it or put its bytes into the stream out of
    // order.
    const std::lock_guard locker(m_incomingBufferLock);
    if (!GetConnector()->Read(m_readBytes)) {
        Utils::LogWarning({sFailureText, GetId()});
        return;
    }
    AppendIncomingData(m_readBytes);
}

void GatewayDevice::LimitIncomingBuffer()
{
    const qsizetype nSize = m_pIncomingBuffer->data().size();
    // A backlog is data that parsing has not reached yet because its time slice ran out, not data
    // that failed to parse, so it has its own limit.
    const qsizetype nMaxSize = m_fParseBacklog ? nMaxBacklogBufferSize : nMaxIncomingBufferSize;
    if (nSize <= nMaxSize) {
        // The flag makes the warning appear once per overflow. It is cleared only when the buffer
        // fits again, so a steady flow of unusable bytes does not fill the log.
        m_fIncomingBufferOverflow = false;
        return;
    }
    // Nothing in the oldest bytes has formed a message so far; the newest are the ones a mode that is
    // set later, or the end of a message, can still use.
    if (!m_fIncomingBufferOverflow)
        Utils::LogWarning({QStringLiteral("ZELT Gateway receive buffer overflow - oldest bytes dropped"),
                           QString::number(nSize - nMaxIncomingBufferSize), GetId()});
    m_fIncomingBufferOverflow = true;
    m_pIncomingBuffer->buffer().remove(0, nSize - nMaxSize);
    ++m_nIncomingBufferWrites;
}

void GatewayDevice::ContinueParsing()
{
    const std::lock_guard locker(m_incomingBufferLock);
    // A read that came before the timer may have parsed the rest already; then nothing is left to
    // do.
    if (!m_fParseBacklog)
        return;
    ParseIncomingData();
    LimitIncomingBuffer();
}

bool GatewayDevice::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::ThreadChange && m_pParseTimer->isActive()) {
        // Sent on the old thread, before the timer hears of the move. Qt would take the running
        // timer along by a queued registration on the new thread; a read there before that call
        // runs starts the timer again under a new id, the queued call then registers the old id as
        // well, and that registration outlives the timer and fires on it once the device is
        // deleted. The run that was due goes as a queued call instead, which moves with the device.
        m_pParseTimer->stop();
        QMetaObject::invokeMethod(this, &GatewayDevice::ContinueParsing, Qt::QueuedConnection);
    }
    return Orvo::GatewayDevice::event(pEvent);
}

void GatewayDevice::ParseIncomingData()
{
    // A probing mode shares the parser of its target mode, which is how a probe can understand the
    // reply. With any other mode the bytes stay in the buffer for a later parse, within the size
    // limit.
    switch (GetOperationMode()) {
    case Application:
    case ProbingApplication: ParseApplicationModePackets(); break;
    case Terminal:
    case ProbingTerminal: ParseTerminalModePackets(); break;
    case Bootloader:
    case ProbingBootloader: ParseBootloaderModePackets(); break;
    default: Utils::LogWarning({QStringLiteral("Failed to parse incoming packet - unknown operation mode")}); break;
    }
}

// Runs one parser over the buffer until it finds no further complete message. The parser gets the
// start position and sets next to the end of what it used. For example, with 30 bytes and messages
// ending at 12 and 24, it is called at 0, 12 and 24; if the third call finds nothing and leaves
// next at 24, the first 24 bytes are removed and 6 wait for more data.
void GatewayDevice::ParseBufferedStream(const StreamParser_t &parseNext)
{
    const std::lock_guard locker(m_incomingBufferLock);
    // A shared snapshot, so that a dispatch that reaches the buffer again cannot move the bytes
    // being parsed.
    m_fParseBacklog = false;
    // Copying the byte array shares its data; a later write to the buffer detaches and leaves this
    // snapshot as it was.
    QByteArray data = m_pIncomingBuffer->data();
    if (data.isEmpty())
        return;
    // Remembered to tell after the loop whether a handler has changed the buffer.
    const quint64 nWrites = m_nIncomingBufferWrites;
    // Extract and dispatch, again from where the last message ended; then drop what the parser has
    // consumed or found useless. An incomplete message stays.
    uint32_t position = 0;
    uint32_t next = 0;
    QElapsedTimer slice;
    slice.start();
    while (parseNext(data, position, next)) {
        // A parser that reports a message without moving forward would otherwise keep this loop
        // going for ever.
        if (next <= position)
            break;
        position = next;
        // The time is checked after a message, so each run that finds one makes progress however
        // slow its handler is. When the last byte is used up there is no rest to schedule.
        if (slice.nsecsElapsed() >= nParseSliceNs && position < uint32_t(data.size())) {
            // The rest waits for the next run; the timer lives on this device's thread.
            m_fParseBacklog = true;
            m_pParseTimer->start();
            break;
        }
    }
    // Nothing was consumed or found useless, so the buffer stays as it is and waits for more
    // bytes.
    if (next == 0)
        return;
    if (m_nIncomingBufferWrites == nWrites) {
        // Untouched meanwhile: the consumed bytes leave the front of the buffer without a copy once
        // the snapshot has let go of it.
        data = QByteArray();
        // The minimum keeps the count within the buffer in case the parser points past its end.
        m_pIncomingBuffer->buffer().remove(0, qMin<qsizetype>(next, m_pIncomingBuffer->data().size()));
        ++m_nIncomingBufferWrites;
        return;
    }
    StoreIncomingData(data.mid(static_cast<qsizetype>(next)));
}

void GatewayDevice::ParseApplicationModePackets()
{
    ParseBufferedStream([this](const QByteArray &data, uint32_t position, uint32_t &next) {
        // The mode is read anew for each message, because an earlier message in the same buffer
        // may have changed it. The parser gets it by reference and can turn a probing value into
        // the confirmed one.
        OperationMode_e mode = GetOperationMode();
        ApplicationMode::CommandId_e commandId{};
        uint16_t transactionId = 0;
        QByteArray payload;
        if (!GatewayPacketParser::ParseNextApplicationModePacket(data, position, mode, commandId, transactionId,
                                                                 payload, next))
            return false;
        // Stored before the dispatch, so that handlers and the signals they emit already see the
        // confirmed mode.
        SetOperationMode(mode);
        ParseApplicationModePayload(commandId, transactionId, payload);
        return true;
    });
}

void GatewayDevice::ParseTerminalModePackets()
{
    ParseBufferedStream([this](const QByteArray &data, uint32_t position, uint32_t &next) {
        OperationMode_e mode = GetOperationMode();
        TerminalMode::CommandId_e commandId{};
        uint16_t registerId = 0;
        QByteArray value;
        if (!GatewayPacketParser::ParseNextTerminalModePacket(data, position, mode, commandId, registerId, value, next))
            return false;
        // For a probe this line is the actual answer: WaitForMode sees the new value here,
        // whatever the register's content is.
        SetOperationMode(mode);
        ParseTerminalModePayload(commandId, registerId, value);
        return true;
    });
}

void GatewayDevice::ParseBootloaderModePackets()
{
    ParseBufferedStream([this](const QByteArray &data, uint32_t position, uint32_t &next) {
        OperationMode_e mode = GetOperationMode();
        BootloaderMode::CommandId_e commandId{};
        BootloaderMode::AckCode_e ackCode{};
        if (!GatewayPacketParser::ParseNextBootloaderModePacket(data, position, mode, commandId, ackCode, next))
            return false;
        // As in the other two modes, the mode is stored first; a thread waiting in WaitForMode may
        // therefore go on before the acknowledge code below is stored.
        SetOperationMode(mode);
        ParseBootloaderModePayload(commandId, ackCode);
        return true;
    });
}

// ---- Dispatch of replies ----

void GatewayDevice::ParseApplicationModePayload(ApplicationMode::CommandId_e commandId, uint16_t transactionId,
                                                const QByteArray &payload)
{
    // Replies are not matched to requests by id. Code that waits for a reply watches the attribute
    // or mode that the reply changes.
    Q_UNUSED(transactionId)
    switch (static_cast<uint16_t>(commandId)) {
    case ApplicationMode::ConfigReply: ParseConfigReplyPayload(payload); break;
    // Listed by itself so that it is not reported as an unknown command.
    case wIgnoredApplicationCommand: break;
    case ApplicationMode::MetricsReply: ParseMetricsReplyPayload(payload); break;
    case ApplicationMode::TransmitterReplyMessage: SendToTransmitter(payload); break;
    default:
        m_complaints.LogDebug({QStringLiteral("Failed to parse Application mode packet - unknown command"),
                               QString::number(static_cast<uint16_t>(commandId))});
        break;
    }
}

void GatewayDevice::ParseTerminalModePayload(TerminalMode::CommandId_e commandId, uint16_t registerId,
                                             const QByteArray &value)
{
    if (commandId == TerminalMode::RegisterValue) {
        ParseRegisterReplyPayload(registerId, value);
        return;
    }
    // The gateway echoes the read and write commands it was sent.
    m_complaints.LogDebug({QStringLiteral("Failed to parse Terminal mode packet - unknown command"),
                           QString::number(static_cast<uint8_t>(commandId))});
}

void GatewayDevice::ParseBootloaderModePayload(BootloaderMode::CommandId_e commandId, BootloaderMode::AckCode_e ackCode)
{
    if (commandId == BootloaderMode::Poke) {
        // Kept for GetLastBootloaderAckCode, and atomic because the reader may be on another
        // thread.
        m_lastBootloaderAckCode.store(ackCode);
        return;
    }
    m_complaints.LogDebug({QStringLiteral("Failed to parse Bootloader mode packet - unknown command"),
                           QString::number(static_cast<uint8_t>(commandId))});
}

void GatewayDevice::ParseConfigReplyPayload(const QByteArray &payload)
{
    // A reply shorter than the record is dropped (the codec says so at debug level).
    AttributeItem::ItemViewList_t values;
    if (ReadConfigValues(payload, values))
        GetAttributes()->SetValues(values);
}

bool GatewayDevice::ReadConfigValues(const QByteArray &payload, AttributeItem::ItemViewList_t &values)
{
    // Decoded into a local record first, so a payload that is too short leaves the caller's list
    // untouched.
    Config_t config;
    if (!Config_t::FromByteArray(payload, config))
        return false;
    // The casts store the numbers uniformly as uint, whatever width their fields have in the
    // record.
    values = {{Item::sName, config.name},
              {Item::sRfChannel, uint(config.rfChannel)},
              {Item::sRfPower, uint(config.rfPower)},
              {Item::sRetryCount, uint(config.retryCount)},
              {Item::sEthDisconnectOnIdle, uint(config.ethernetDisconnectOnIdle)},
              {Item::sBacklightEnable, uint(config.backlightEnable)},
              {Item::sRetryInterval, uint(config.retryInterval)},
              {Item::sEthIdleDisconnectTime, uint(config.ethernetIdleDisconnectTime)},
              {Item::sVisibleTxrExpireTime, uint(config.visibleTransmitterExpireTime)}};
    return true;
}

// The reverse of ReadConfigValues. The lookup is passed in, so the caller decides which values
// fill the record, such as the requested ones in SetConfig.
Config_t GatewayDevice::ConfigOfValues(const std::function<QVariant(const QString &)> &value)
{
    // The order is that of the Config_t constructor, not that of the list in ReadConfigValues. The
    // lookups all return QVariant, so the compiler does not notice two swapped arguments.
    return Config_t(value(Item::sName), value(Item::sRfChannel), value(Item::sRfPower), value(Item::sRetryCount),
                    value(Item::sRetryInterval), value(Item::sEthDisconnectOnIdle), value(Item::sEthIdleDisconnectTime),
                    value(Item::sVisibleTxrExpireTime), value(Item::sBacklightEnable));
}

void GatewayDevice::ParseMetricsReplyPayload(const QByteArray &payload)
{
    Metrics_t metrics;
    if (!Metrics_t::FromByteArray(payload, metrics))
        return;
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // Terminal mode needs both a recent firmware and a device marked as capable. The version word
    // compares as a plain number because the major part is its high byte: 0x0109 is too old,
    // 0x010A and 0x0200 are not.
    pTree->SetValues(
        {{Item::sSerialNumber, uint(metrics.serialNumber)},
         {Item::sHasTerminalMode, metrics.firmwareVersion >= wFirstTerminalModeFirmware && m_fTerminalCapable}});
    // The high byte is the major and the low byte the minor number: 0x010A gives 1 and 10. The
    // version text is rebuilt only if one of them changed, so repeated metrics replies cause no
    // needless update.
    const AttributeItem::ItemViewList_t changed =
        pTree->SetSubItemValues({{Item::sFirmwareVersion, SubItem::sMajor, uint(metrics.firmwareVersion >> 8)},
                                 {Item::sFirmwareVersion, SubItem::sMinor, uint(metrics.firmwareVersion & 0xFFu)}});
    if (!changed.isEmpty())
        UpdateFirmwareVersionAttribute();
}

void GatewayDevice::SetVersionPart(const QString &sItem, const QString &sSubItem, const QByteArray &text)
{
    GetAttributes()->SetSubItemValue(sItem, sSubItem, RegisterNumber(QString::fromLatin1(text)));
}

void GatewayDevice::ParseRegisterReplyPayload(uint16_t registerId, const QByteArray &value)
{
    switch (registerId) {
    // Here the serial number is stored as text, while the metrics reply stores a number.
    // LoadAttributes reads it through toString, which handles both.
    case TerminalMode::SerialNumber: GetAttributes()->SetValue(Item::sSerialNumber, QString::fromLatin1(value)); break;
    case TerminalMode::FirmwareVersionMajor:
        SetVersionPart(Item::sFirmwareVersion, SubItem::sMajor, value);
        UpdateFirmwareVersionAttribute();
        break;
    case TerminalMode::FirmwareVersionMinor:
        SetVersionPart(Item::sFirmwareVersion, SubItem::sMinor, value);
        UpdateFirmwareVersionAttribute();
        break;
    case TerminalMode::FirmwareVersionRevision:
        SetVersionPart(Item::sFirmwareVersion, SubItem::sRevision, value);
        UpdateFirmwareVersionAttribute();
        break;
    // Each register brings one part of a version, and the text is rebuilt after each. Until the
    // last part is in, the bootloader version is incomplete.
    case TerminalMode::BootloaderVersionMajor:
        SetVersionPart(Item::sBootloaderVersion, SubItem::sMajor, value);
        UpdateBootloaderVersionAttribute();
        break;
    case TerminalMode::BootloaderVersionMinor:
        SetVersionPart(Item::sBootloaderVersion, SubItem::sMinor, value);
        UpdateBootloaderVersionAttribute();
        break;
    case TerminalMode::BootloaderVersionRevision:
        SetVersionPart(Item::sBootloaderVersion, SubItem::sRevision, value);
        UpdateBootloaderVersionAttribute();
        break;
    // Other registers change no attribute. The reply to the OperatingMode query ends here too: its
    // work was done when the parser confirmed Terminal mode.
    default: break;
    }
}

void GatewayDevice::UpdateVersionAttribute(const QString &sItem)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // Joins the parts that are known: 1 and 10 give two numbers with one separator, and a revision
    // of 4 adds a second separator and the 4. A revision of 0 is still shown, as only an empty one
    // is left out.
    QString sVersion = pTree->GetSubItemValue(sItem, SubItem::sMajor).toString() + Orvo::Attributes::sVersionSeparator
                       + pTree->GetSubItemValue(sItem, SubItem::sMinor).toString();
    const QString sRevision = pTree->GetSubItemValue(sItem, SubItem::sRevision).toString();
    if (!sRevision.isEmpty())
        sVersion += Orvo::Attributes::sVersionSeparator + sRevision;
    pTree->SetValue(sItem, sVersion);
}

void GatewayDevice::UpdateFirmwareVersionAttribute()
{
    UpdateVersionAttribute(Item::sFirmwareVersion);
}

void GatewayDevice::UpdateBootloaderVersionAttribute()
{
    UpdateVersionAttribute(Item::sBootloaderVersion);
}

// ---- Configuration ----

void GatewayDevice::SetConfig(const AttributeItem::ItemViewList_t &itemViewList)
{
    // Items are handled one by one, so a list with three changed configuration values writes three
    // packets, each with the requests made up to then.
    for (const AttributeItem::ItemView_t &view : itemViewList)
        SetConfig(view.path, view.item, view.value);
}

void GatewayDevice::SetConfig(const AttributeItem::NestedItems_t &path, const QString &sKey, const QVariant &value)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    bool fChanged = false;
    // The request is recorded before the key is checked, so an item outside the configuration
    // keeps its requested value although no packet is sent. Asking again for the same value sets
    // no change and ends here.
    pTree->SetRequestedValue(path, sKey, value, fChanged);
    if (!fChanged)
        return;
    if (!ConfigKeys().contains(sKey)) {
        Utils::LogDebug(
            {QStringLiteral("The attribute item for the given identifier cannot be updated"), sKey, GetId()});
        return;
    }
    // The gateway takes its whole configuration at once: the values not asked for go out unchanged.
    const Config_t config = ConfigOfValues([&pTree](const QString &sItem) { return pTree->GetRequestedValue(sItem); });
    WritePacket(GatewayPacketBuilder::BuildConfigSetPacket(&config, NextTransactionId()));
}

// ---- Relay between gateways and transmitters ----

void GatewayDevice::SendToTransmitter(const QByteArray &relayPayload)
{
    // The id becomes the source of the relay; without one the message is dropped.
    const QString sGatewayId = GetId();
    if (sGatewayId.isEmpty())
        return;
    // Comes before the reads at fixed offsets below, which rely on this minimum length.
    if (relayPayload.size() < nMinRelayPayloadLength) {
        m_complaints.LogDebug({QStringLiteral("Invalid ZELT Gateway relay payload size"),
                               QString::number(relayPayload.size()), QString::number(nMinRelayPayloadLength),
                               sGatewayId});
        return;
    }
    // Byte 2 is the frame's type, bytes 8 and 9 the frame's source id (frame bytes 6 and 7).
    const uint8_t frameType = Wire::ByteAt(relayPayload, 2);
    if (!TransmitterDevicePayload::IsKnownFrameType(frameType)) {
        m_complaints.LogDebug(
            {QStringLiteral("Invalid transmitter frame type"), QString::number(frameType), sGatewayId});
        return;
    }
    // The id is the decimal text of a big-endian 16-bit number: bytes 0x01 and 0x2C give "300".
    const QString sTransmitterId = QString::number(Wire::Be16At(relayPayload, 8));

    const auto pPayload = QSharedPointer<DevicePayload>::create();
    pPayload->type = DevicePayload::Relay;
    pPayload->sourceId = sGatewayId;
    pPayload->targetId = sTransmitterId;
    pPayload->destinationIds = QStringList{sTransmitterId};
    // The payload is passed on whole, with the two bytes in front of the frame, so the offsets
    // used above hold for the receiver as well.
    pPayload->data = relayPayload;
    const QVariant rfChannel = GetValue(Item::sRfChannel);
    const auto cached = m_relaySettings.constFind(DevicePayload::Settings::sRfChannel);
    // The settings map is built again only when the radio channel changes. Otherwise successive
    // relays share the same map data, which saves an allocation per message.
    if (cached == m_relaySettings.constEnd() || !Utils::IsSameValue(cached.value(), rfChannel))
        m_relaySettings = QVariantMap{{DevicePayload::Settings::sRfChannel, rfChannel}};
    pPayload->settings = m_relaySettings;
    emit DevicePayloadAvailable(pPayload);
}

void GatewayDevice::ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    // Outside Application mode, and so also during a probe or a switch, payloads are dropped
    // without a log entry and are not queued for later.
    if (!pPayload || GetOperationMode() != Application)
        return;
    switch (pPayload->type) {
    case DevicePayload::StopBroadcast: StopCurrentBroadcast(); break;
    // A unicast has a fixed expiry time and leaves a running broadcast alone.
    case DevicePayload::Unicast:
        WritePacket(GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(
            pPayload->data, NextTransactionId(), ApplicationMode::Constants_t::ucUnicastExpireTime));
        break;
    case DevicePayload::Broadcast: {
        // The sender may set the expiry time in the payload's settings; if the entry is missing,
        // the default applies. The stop packet goes out before the new message because it is not
        // limited to one transmitter and could otherwise remove the message just loaded.
        const uint8_t expireTime =
            Wire::ToU8(pPayload->settings.value(DevicePayload::Settings::sBroadcastExpireTime,
                                                uint(ApplicationMode::Constants_t::ucDefaultBroadcastExpireTime)));
        // A new broadcast always replaces the one in progress.
        StopCurrentBroadcast();
        WritePacket(
            GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(pPayload->data, NextTransactionId(), expireTime));
        break;
    }
    default:
        Utils::LogDebug(
            {QStringLiteral("Cannot handle ZELT Gateway payload type"), QString::number(pPayload->type), GetId()});
        break;
    }
}

void GatewayDevice::StopCurrentBroadcast()
{
    // The device keeps no record of whether a broadcast is running, so this packet is sent each
    // time, also when there is nothing to stop.
    MessageKill_t messageKill;
    messageKill.address = ApplicationMode::Constants_t::wKillAllAddress;
    WritePacket(GatewayPacketBuilder::BuildTransmitterMessageKillPacket(messageKill, NextTransactionId()));
}

} // namespace Zelt
} // namespace Orvo
