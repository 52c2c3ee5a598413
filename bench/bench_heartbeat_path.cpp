// The path of one Zelt heartbeat, stage by stage, each beside a plain-Qt baseline measured in the same
// run: the gateway's relay payload read into the heartbeat record, the mapping's writes into a real
// transmitter tree, the list-model row update with the live-data object of a visible strip following
// it, and the whole path from relay to live object. Three kinds of heartbeat stream:
//   - "Typical": what a transmitter in use reports from one heartbeat to the next. Its settings,
//     versions and limits stay; its readings move: two heartbeats alternate that differ in the
//     counter, the battery voltage, current and remaining capacity, the MCU temperature and the RSSI
//     the gateway heard.
//   - "EveryField": two heartbeats alternate that differ in every field a transmitter can report
//     differently (settings, versions and limits too), as if it were re-configured at every heartbeat:
//     the worst case of the mapping, not a typical one.
//   - "CounterOnly": only the counter moves.
//
// Unless told otherwise, the program takes medians of five repetitions in random interleaving, so
// that every figure and its baseline see the same machine load, also for a selection of benchmarks:
//   build/bench/bench_heartbeat_path [--benchmark_filter=...]
// An argument for repetitions, interleaving or aggregates replaces those defaults.

#include "core/ModelUtils.h"
#include "core/qml/DeviceLiveData.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"
#include "devices/TransmitterDevice.h"
#include "devices/zelt/HeartbeatMapping.h"
#include "devices/zelt/TransmitterDevice.h"
#include "devices/zelt/TransmitterPacketParser.h"
#include "tests/support/ZeltTransmitterTestData.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QQmlPropertyMap>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace Orvo;
using ZeltTransmitter = Orvo::Zelt::TransmitterDevice;
using Heartbeat_t = ZeltTest::Heartbeat_t;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using Item = ZeltTransmitter::Attributes::Item;

namespace {

const QString kFamily = QStringLiteral("zeltTransmitter");
const QString kUuidKey = QStringLiteral("modelUuid");
const QString kGateway = QStringLiteral("GW-0001");
// A view of 16 strips keeps 16 live objects checked out, one of them for the transmitter measured.
constexpr int kVisibleStrips = 16;
// Relays prepared ahead, with counters 1 .. kRelays; cycling through them again is accepted (the
// counter "wrapped").
constexpr int kRelays = 2048;

// The kinds of heartbeat stream (see the head of the file).
enum class Stream_e
{
    CounterOnly,
    Typical,
    EveryField
};

// The second heartbeat of the typical runs: a transmitter's readings a heartbeat later.
Heartbeat_t NextReadingsHeartbeat(uint16_t counter)
{
    Heartbeat_t heartbeat = ZeltTest::TypicalHeartbeat(3, counter);
    heartbeat.lastRssi = -52;
    heartbeat.batteryVoltage = 3690;
    heartbeat.batteryAverageCurrent = -362;
    heartbeat.batteryRemainingCapacity = 1499;
    heartbeat.mcuTemperature = 37;
    return heartbeat;
}

// The second heartbeat of the every-field runs: every field that a transmitter reports differently from
// one heartbeat to the next differs, within the limits the mapping derives.
Heartbeat_t OtherHeartbeat(uint16_t counter)
{
    Heartbeat_t heartbeat = ZeltTest::TypicalHeartbeat(3, counter);
    heartbeat.firmwareVersionMajor = 2;
    heartbeat.firmwareVersionMinor = 5;
    heartbeat.firmwareVersionRevision = 3;
    heartbeat.hardwareVersionMajor = 4;
    heartbeat.hardwareVersionMinor = 2;
    heartbeat.statusBits = 0x02 | 0x10 | 0x40; // power mode 2, unmuted, charge state 2, unlocked, encrypted
    heartbeat.batteryVoltage = 3650;
    heartbeat.resetCode = 3;
    heartbeat.hardwareFeatures = 7;
    heartbeat.audioMicGain = 4;
    heartbeat.rfModemChannel = 8;
    heartbeat.rfModemPowerInner = 9;
    heartbeat.ledEnable = 0;
    heartbeat.sleepWakeInterval = 3000;
    heartbeat.frequency = 480250;
    heartbeat.frequencyMin = 470025;
    heartbeat.frequencyMax = 542025;
    heartbeat.frequencyStep = 5;
    heartbeat.groupMask = 0x000A;
    heartbeat.uiFeatureBitMask = 0x149; // on/off 1, LEDs mode 2, brightness 1, aux 1, nothing supported
    heartbeat.paPowerCount = 4;
    heartbeat.paPowerSelected = 3;
    heartbeat.paPowerLevel1 = 21;
    heartbeat.paPowerLevel2 = 22;
    heartbeat.paPowerLevel3 = 23;
    heartbeat.paPowerLevel4 = 24;
    heartbeat.paPowerLevel5 = 25;
    heartbeat.name = QStringLiteral("Backing vocal");
    heartbeat.batteryStateOfCharge = 86;
    heartbeat.batteryAverageCurrent = -355;
    heartbeat.batteryTemperature = 27;
    heartbeat.batteryDesignedCapacity = 2100;
    heartbeat.batteryFullAvailableCapacity = 1890;
    heartbeat.batteryRemainingCapacity = 1490;
    heartbeat.rfModemPowerOuter = 10;
    heartbeat.mcuTemperature = 37;
    heartbeat.faultCounter = 5;
    return heartbeat;
}

Heartbeat_t HeartbeatFor(Stream_e stream, int index)
{
    const auto counter = static_cast<uint16_t>(index + 1);
    if (index % 2 == 0 || stream == Stream_e::CounterOnly)
        return ZeltTest::TypicalHeartbeat(3, counter);
    return stream == Stream_e::Typical ? NextReadingsHeartbeat(counter) : OtherHeartbeat(counter);
}

// The relays of one run, counters 1 .. kRelays; in the typical and every-field runs two heartbeats
// alternate, and in the typical ones the RSSI the gateway heard alternates with them.
std::vector<Orvo::DevicePayload::Ptr_t> MakeRelays(const QString &sTransmitterId, Stream_e stream)
{
    const uint16_t transmitterId = ZeltTransmitter::TransmitterIdFromDeviceId(sTransmitterId);
    std::vector<Orvo::DevicePayload::Ptr_t> relays;
    relays.reserve(kRelays);
    for (int i = 0; i < kRelays; ++i) {
        const QByteArray frame = ZeltTest::HeartbeatFrame(HeartbeatFor(stream, i), transmitterId, 0, true);
        const int8_t rssi = (stream == Stream_e::Typical && i % 2 == 1) ? -63 : -60;
        relays.push_back(ZeltTest::Relay(kGateway, sTransmitterId, frame, rssi, 5));
    }
    return relays;
}

QString TransmitterIdOf(int row)
{
    return QString::number(1000 + row);
}

QString UuidOf(int row)
{
    return QStringLiteral("zeltTransmitter::%1").arg(TransmitterIdOf(row));
}

// The row a transmitter store keeps for a transmitter: every attribute of the tree under its id, with
// its whole sub-item map, and the uuid.
QVariantMap RowOf(const QVariantMap &treeMap, int row)
{
    QVariantMap values = treeMap;
    values.insert(kUuidKey, UuidOf(row));
    return values;
}

// A list model of transmitter rows, with a vault that mirrors every role and live objects checked out
// for the strips of one view, among them the measured row (none when fLiveObjects is false: the
// vault then only looks up that no object is out).
struct Grid
{
    explicit Grid(int rows, bool fLiveObjects = true)
    {
        const QVariantMap treeMap = ZeltTransmitter::GetDefaultAttributesMap(kFamily)->GetMap();
        QVariantList storage;
        storage.reserve(rows);
        for (int row = 0; row < rows; ++row)
            storage.append(RowOf(treeMap, row));
        model = std::make_unique<QSListModel>(kUuidKey, nullptr);
        model->setStorage(storage);
        measured = rows / 2;
        vault = new UiModelObjectVault(model.get(), model->get(0).keys(), kUuidKey);
        if (!fLiveObjects)
            return;
        for (int strip = 0; strip < kVisibleStrips; ++strip)
            checkedOut << UuidOf((measured + strip * std::max(1, rows / kVisibleStrips)) % rows);
        for (const QString &uuid : std::as_const(checkedOut))
            vault->CheckOut(uuid);
        live = static_cast<DeviceLiveData *>(vault->CheckOut(UuidOf(measured)));
    }
    ~Grid()
    {
        if (!live)
            return;
        vault->CheckIn(UuidOf(measured));
        for (const QString &uuid : std::as_const(checkedOut))
            vault->CheckIn(uuid);
    }

    std::unique_ptr<QSListModel> model;
    UiModelObjectVault *vault = nullptr; // a child of the model
    DeviceLiveData *live = nullptr;
    QStringList checkedOut;
    int measured = 0;
};

// ---- Plain-Qt baselines ----

// The fields of a heartbeat record as a plain struct, read with qFromBigEndian.
struct PlainRecord
{
    quint8 bytes[24];
    quint16 words[20];
    quint32 longs[6];
};

// The CRC and decode floor: Qt's CRC-16 over the frame and every field read from the bytes.
bool PlainDecode(const QByteArray &data, PlainRecord &record)
{
    if (data.size() < 98)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const quint16 crc = qChecksum(QByteArrayView(data.constData() + 2, data.size() - 6));
    for (int i = 0; i < 24; ++i)
        record.bytes[i] = p[10 + i];
    for (int i = 0; i < 20; ++i)
        record.words[i] = qFromBigEndian<quint16>(p + 34 + 2 * i);
    for (int i = 0; i < 6; ++i)
        record.longs[i] = qFromBigEndian<quint32>(p + 74 + 4 * i) ^ crc;
    return true;
}

// Every key of a transmitter's tree (88), and the 60 of them that a heartbeat writes.
QStringList AllKeys()
{
    return ZeltTransmitter::GetDefaultAttributesMap(kFamily)->GetMap().keys();
}

QStringList SixtyKeys()
{
    return AllKeys().mid(0, 60);
}

// A keyed store of every key of a transmitter, kept from one heartbeat to the next.
QVariantMap PlainStore()
{
    QVariantMap store;
    for (const QString &key : AllKeys())
        store.insert(key, QVariant(0));
    return store;
}

// 60 inserts into the persistent store: the floor of writing one heartbeat into a keyed store.
void PlainSixtyInserts(QVariantMap &store, const QStringList &keys, int n)
{
    for (int i = 0; i < keys.size(); ++i)
        store.insert(keys.at(i), QVariant(n + i));
}

// A minimal list model: rows of QVariantMap, a role per key, one dataChanged per row update.
class PlainListModel : public QAbstractListModel
{
public:
    PlainListModel(const QStringList &keys, int rows)
    {
        for (int i = 0; i < keys.size(); ++i) {
            m_roles.insert(keys.at(i), Qt::UserRole + i);
            m_roleNames.insert(Qt::UserRole + i, keys.at(i).toUtf8());
        }
        QVariantMap row;
        for (const QString &key : keys)
            row.insert(key, QVariant(0));
        m_rows.fill(row, rows);
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return m_rows.at(index.row()).value(QString::fromUtf8(m_roleNames.value(role)));
    }
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

    // The row takes the values of the keys from the store, with one dataChanged for all of them.
    void UpdateFrom(int row, const QVariantMap &store, const QStringList &keys)
    {
        QVariantMap &target = m_rows[row];
        if (m_keyRoles.size() != keys.size()) {
            m_keyRoles.clear();
            for (const QString &key : keys)
                m_keyRoles.append(m_roles.value(key));
        }
        for (const QString &key : keys)
            target.insert(key, store.value(key));
        emit dataChanged(index(row), index(row), m_keyRoles);
    }

    void Update(int row, const QVariantMap &values)
    {
        QVariantMap &target = m_rows[row];
        QList<int> roles;
        roles.reserve(values.size());
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            target.insert(it.key(), it.value());
            roles.append(m_roles.value(it.key()));
        }
        emit dataChanged(index(row), index(row), roles);
    }

private:
    QHash<QString, int> m_roles;
    QHash<int, QByteArray> m_roleNames;
    QList<int> m_keyRoles;
    QList<QVariantMap> m_rows;
};

// ---- Stage 1: relay payload to heartbeat record ----

void BM_RelayToRecord(benchmark::State &state)
{
    const auto relays = MakeRelays(TransmitterIdOf(0), Stream_e::EveryField);
    size_t i = 0;
    for (auto _ : state) {
        const auto &pRelay = relays[i++ % relays.size()];
        QString sGateway;
        int8_t rssi = 0;
        QByteArray frame;
        Zelt::TransmitterPacketParser::ParseGatewayRelayPayload(pRelay, sGateway, rssi, frame);
        Zelt::TransmitterDevicePayload::CommandId_e command{};
        uint16_t transactionId = 0, linkId = 0;
        bool fSecured = false;
        QByteArray payload;
        Zelt::TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, fSecured, payload);
        Heartbeat_t heartbeat;
        if (!Zelt::TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat))
            state.SkipWithError("the relay did not parse");
        benchmark::DoNotOptimize(heartbeat.heartbeatCounter);
    }
}
BENCHMARK(BM_RelayToRecord);

void BM_RelayToRecord_BaselineCrcDecode(benchmark::State &state)
{
    const auto relays = MakeRelays(TransmitterIdOf(0), Stream_e::EveryField);
    size_t i = 0;
    for (auto _ : state) {
        PlainRecord record;
        if (!PlainDecode(relays[i++ % relays.size()]->data, record))
            state.SkipWithError("short relay");
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_RelayToRecord_BaselineCrcDecode);

// ---- Stage 2: the mapping's tree writes ----

// The views of the previous heartbeat stay alive, as the model's row keeps them, so every change
// must leave the sub-item map it shares with them.
void TreeWrites(benchmark::State &state, Stream_e stream)
{
    auto pTree = ZeltTransmitter::GetDefaultAttributesMap(kFamily);
    Zelt::HeartbeatMapping mapping(*pTree);
    std::vector<Heartbeat_t> heartbeats;
    for (int i = 0; i < kRelays; ++i)
        heartbeats.push_back(HeartbeatFor(stream, i));
    const QDateTime start = QDateTime::currentDateTimeUtc();
    ItemViewList_t previous;
    ItemViewList_t views;
    // Past the first heartbeat (which also writes the fixed limits).
    mapping.Apply(heartbeats[0], true, 0, start, previous);
    size_t i = 1;
    qint64 nViews = 0;
    for (auto _ : state) {
        views.clear();
        views.reserve(64);
        mapping.Apply(heartbeats[i % heartbeats.size()], true, 0, start.addMSecs(qint64(i)), views);
        ++i;
        nViews += views.size();
        std::swap(previous, views);
    }
    state.counters["views"] = double(nViews) / double(state.iterations());
    // 25 properties, 6 version parts, 9 limits, 18 configuration and 17 status values.
    state.counters["ns/write"] = benchmark::Counter(double(state.iterations()) * 75.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TreeWrites_Typical(benchmark::State &state)
{
    TreeWrites(state, Stream_e::Typical);
}
BENCHMARK(BM_TreeWrites_Typical)->Unit(benchmark::kMicrosecond);

void BM_TreeWrites_EveryField(benchmark::State &state)
{
    TreeWrites(state, Stream_e::EveryField);
}
BENCHMARK(BM_TreeWrites_EveryField)->Unit(benchmark::kMicrosecond);

void BM_TreeWrites_CounterOnly(benchmark::State &state)
{
    TreeWrites(state, Stream_e::CounterOnly);
}
BENCHMARK(BM_TreeWrites_CounterOnly)->Unit(benchmark::kMicrosecond);

void BM_TreeWrites_Baseline60Keys(benchmark::State &state)
{
    const QStringList keys = SixtyKeys();
    QVariantMap store = PlainStore();
    int n = 0;
    for (auto _ : state) {
        PlainSixtyInserts(store, keys, ++n);
        benchmark::DoNotOptimize(store);
    }
}
BENCHMARK(BM_TreeWrites_Baseline60Keys)->Unit(benchmark::kMicrosecond);

// One write of a configuration value with limits (the frequency, with minimum, maximum and step),
// through the tree's single-value write. A changing value alternates between two; the sub-item map of
// the previous value stays held, as a model row holds it.
void TreeWrite(benchmark::State &state, bool fChanging)
{
    auto pTree = ZeltTransmitter::GetDefaultAttributesMap(kFamily);
    Zelt::HeartbeatMapping mapping(*pTree);
    ItemViewList_t views;
    mapping.Apply(ZeltTest::TypicalHeartbeat(3, 1), false, 0, QDateTime::currentDateTimeUtc(), views);
    const QVariant values[] = {QVariant(470125u), QVariant(470150u)};
    QVariantMap held = pTree->GetSubItemMap(Item::sFrequency);
    size_t i = 0;
    for (auto _ : state) {
        bool fChanged = false;
        pTree->SetValue({}, Item::sFrequency, values[fChanging ? (++i & 1) : 0], fChanged, false);
        if (fChanging)
            held = pTree->GetSubItemMap(Item::sFrequency);
        benchmark::DoNotOptimize(fChanged);
    }
}

void BM_TreeWrite_Unchanged(benchmark::State &state)
{
    TreeWrite(state, false);
}
BENCHMARK(BM_TreeWrite_Unchanged);

void BM_TreeWrite_Changed(benchmark::State &state)
{
    TreeWrite(state, true);
}
BENCHMARK(BM_TreeWrite_Changed);

// ---- Stage 3: the row update and its live object ----

void RowUpdate(benchmark::State &state, Stream_e stream, bool fLiveObjects = true)
{
    const int rows = int(state.range(0));
    Grid grid(rows, fLiveObjects);
    // The views of two heartbeats as the device emits them.
    auto pTree = ZeltTransmitter::GetDefaultAttributesMap(kFamily);
    Zelt::HeartbeatMapping mapping(*pTree);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    ItemViewList_t first;
    mapping.Apply(HeartbeatFor(stream, 0), true, 0, start, first);
    ItemViewList_t batches[2];
    mapping.Apply(HeartbeatFor(stream, 1), true, 0, start.addMSecs(1), batches[0]);
    mapping.Apply(HeartbeatFor(stream, 2), true, 0, start.addMSecs(2), batches[1]);
    const QString uuid = UuidOf(grid.measured);
    Utils::SetModelValue(grid.model.get(), uuid, first);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Utils::SetModelValue(grid.model.get(), uuid, batches[i++ & 1]));
    const QVariant expected = ItemView_t::GetValue(batches[(i - 1) & 1], Item::sHeartbeatCounter, QVariant());
    if (grid.live && grid.live->value(Item::sHeartbeatCounter) != expected)
        state.SkipWithError("the live object did not follow its row");
    state.counters["views"] = double(batches[0].size());
    state.counters["roles"] = double(grid.model->roleNames().size());
}

void BM_RowUpdate_Typical(benchmark::State &state)
{
    RowUpdate(state, Stream_e::Typical);
}
BENCHMARK(BM_RowUpdate_Typical)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_RowUpdate_EveryField(benchmark::State &state)
{
    RowUpdate(state, Stream_e::EveryField);
}
BENCHMARK(BM_RowUpdate_EveryField)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_RowUpdate_CounterOnly(benchmark::State &state)
{
    RowUpdate(state, Stream_e::CounterOnly);
}
BENCHMARK(BM_RowUpdate_CounterOnly)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The same row updates with no live object checked out: the difference to the runs above is what the
// live objects cost.
void BM_RowUpdate_Typical_NoLiveObject(benchmark::State &state)
{
    RowUpdate(state, Stream_e::Typical, false);
}
BENCHMARK(BM_RowUpdate_Typical_NoLiveObject)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_RowUpdate_CounterOnly_NoLiveObject(benchmark::State &state)
{
    RowUpdate(state, Stream_e::CounterOnly, false);
}
BENCHMARK(BM_RowUpdate_CounterOnly_NoLiveObject)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_RowUpdate_BaselineMinimalModel(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QStringList keys = SixtyKeys();
    PlainListModel model(keys, rows);
    // A typical heartbeat's worth of changed keys.
    const QStringList changed = keys.mid(0, 53);
    QVariantMap values[2];
    for (int v = 0; v < 2; ++v) {
        for (const QString &key : changed)
            values[v].insert(key, QVariant(v));
    }
    size_t i = 0;
    for (auto _ : state)
        model.Update(rows / 2, values[i++ & 1]);
}
BENCHMARK(BM_RowUpdate_BaselineMinimalModel)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// ---- One role of a live object ----

// Two versions of the heartbeat counter's attribute map, as the row holds it.
std::pair<QVariant, QVariant> CounterMaps()
{
    Grid grid(1, false);
    QVariantMap attribute = grid.model->get(0).value(Item::sHeartbeatCounter).toMap();
    QVariantMap other = attribute;
    other.insert(QStringLiteral("value"), attribute.value(QStringLiteral("value")).toUInt() + 1);
    return {attribute, other};
}

// A role written by name through the object's C++ interface, with a value that changes on every write
// or with the same value again (the stored attribute map compared in full).
// A deep copy of a value, with its own data down to the texts of keys and entries, as a map that a
// device's heartbeat makes anew arrives.
QVariant OwnCopy(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        QVariantMap copy;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            copy.insert(QString(it.key().constData(), it.key().size()), OwnCopy(it.value()));
        return copy;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList copy;
        for (const QVariant &element : value.toList())
            copy.append(OwnCopy(element));
        return copy;
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return QString(text.constData(), text.size());
    }
    return value;
}

template <typename Map> void RoleInsert(benchmark::State &state, Map &map, bool fChanging)
{
    const auto [first, second] = CounterMaps();
    const QVariant values[2] = {first, second};
    map.insert(Item::sHeartbeatCounter, first);
    size_t i = 0;
    for (auto _ : state)
        map.insert(Item::sHeartbeatCounter, values[fChanging ? (++i & 1) : 0]);
    if (map.value(Item::sHeartbeatCounter) != values[fChanging ? (i & 1) : 0])
        state.SkipWithError("the role was not written");
}

void BM_LiveObjectRole_Changed(benchmark::State &state)
{
    DeviceLiveData live(UuidOf(0), nullptr);
    RoleInsert(state, live, true);
}
BENCHMARK(BM_LiveObjectRole_Changed);

void BM_LiveObjectRole_Unchanged(benchmark::State &state)
{
    DeviceLiveData live(UuidOf(0), nullptr);
    RoleInsert(state, live, false);
}
BENCHMARK(BM_LiveObjectRole_Unchanged);

// The same attribute map again, as a copy with its own data: compared entry by entry, nothing signalled.
void BM_LiveObjectRole_EqualCopy(benchmark::State &state)
{
    DeviceLiveData live(UuidOf(0), nullptr);
    const QVariant first = CounterMaps().first;
    const QVariant copy = OwnCopy(first);
    live.insert(Item::sHeartbeatCounter, first);
    for (auto _ : state)
        live.insert(Item::sHeartbeatCounter, copy);
    if (!live.value(Item::sHeartbeatCounter).toMap().isSharedWith(first.toMap()))
        state.SkipWithError("the equal copy replaced the value");
    state.counters["entries"] = double(first.toMap().size());
}
BENCHMARK(BM_LiveObjectRole_EqualCopy);

void BM_LiveObjectRole_BaselinePropertyMap_Changed(benchmark::State &state)
{
    QQmlPropertyMap map;
    RoleInsert(state, map, true);
}
BENCHMARK(BM_LiveObjectRole_BaselinePropertyMap_Changed);

void BM_LiveObjectRole_BaselinePropertyMap_Unchanged(benchmark::State &state)
{
    QQmlPropertyMap map;
    RoleInsert(state, map, false);
}
BENCHMARK(BM_LiveObjectRole_BaselinePropertyMap_Unchanged);

// ---- Check-out of a live object ----

void BM_CheckOutLiveObject(benchmark::State &state)
{
    Grid grid(200);
    const QString uuid = UuidOf(3);
    for (auto _ : state) {
        QObject *object = grid.vault->CheckOut(uuid);
        benchmark::DoNotOptimize(object);
        state.PauseTiming();
        grid.vault->CheckIn(uuid);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["roles"] = double(grid.model->roleNames().size());
}
BENCHMARK(BM_CheckOutLiveObject)->Unit(benchmark::kMillisecond);

void BM_CheckOutLiveObject_BaselineBatchInsert(benchmark::State &state)
{
    Grid grid(200);
    const QVariantMap row = grid.model->get(3);
    QVariantHash values;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        values.insert(it.key(), it.value());
    for (auto _ : state) {
        auto *object = new QQmlPropertyMap;
        object->insert(values);
        benchmark::DoNotOptimize(object);
        state.PauseTiming();
        delete object;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CheckOutLiveObject_BaselineBatchInsert)->Unit(benchmark::kMillisecond);

// ---- The whole path: relay payload to live object ----

void WholePath(benchmark::State &state, Stream_e stream)
{
    const int rows = int(state.range(0));
    Grid grid(rows);
    const QString sTransmitterId = TransmitterIdOf(grid.measured);
    const QString uuid = UuidOf(grid.measured);
    auto pDevice = QSharedPointer<ZeltTransmitter>::create(QSharedPointer<DummyConnector>::create(sTransmitterId));
    qint64 nUpdates = 0;
    QObject::connect(pDevice.data(), &Device::AttributesUpdated,
                     [&](const QString &, const QString &, const ItemViewList_t &views) {
                         Utils::SetModelValue(grid.model.get(), uuid, views);
                         ++nUpdates;
                     });
    const auto relays = MakeRelays(sTransmitterId, stream);
    // Past the first heartbeat (which also writes the fixed limits).
    pDevice->RequestSendDevicePayload(relays[0]);
    nUpdates = 0;
    size_t i = 1;
    for (auto _ : state)
        pDevice->RequestSendDevicePayload(relays[i++ % relays.size()]);
    if (nUpdates < state.iterations())
        state.SkipWithError("a heartbeat was not accepted");
    if (grid.live->value(Item::sHeartbeatCounter).toMap().value(QStringLiteral("value")).toUInt()
        != uint(((i - 1) % relays.size()) + 1))
        state.SkipWithError("the live object did not follow the heartbeats");
}

void BM_WholePath_Typical(benchmark::State &state)
{
    WholePath(state, Stream_e::Typical);
}
BENCHMARK(BM_WholePath_Typical)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_WholePath_EveryField(benchmark::State &state)
{
    WholePath(state, Stream_e::EveryField);
}
BENCHMARK(BM_WholePath_EveryField)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_WholePath_CounterOnly(benchmark::State &state)
{
    WholePath(state, Stream_e::CounterOnly);
}
BENCHMARK(BM_WholePath_CounterOnly)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The whole path for as many transmitters as the grid has rows, each with a tree and a row of its
// own, their heartbeats in turn: between two heartbeats of one transmitter those of all the others
// pass, as in a show, so that its tree, its mapping and its row have left the processor's cache. The
// time is per heartbeat; the typical stream of each transmitter.
// One heartbeat of the turns, a function of its own so that a profiler can count its calls and what
// they cost apart from the set-up (valgrind --tool=callgrind --toggle-collect='*TakeTurn*').
[[gnu::noinline]] void TakeTurn(const QSharedPointer<ZeltTransmitter> &pDevice,
                                const Orvo::DevicePayload::Ptr_t &pRelay)
{
    pDevice->RequestSendDevicePayload(pRelay);
}

void BM_WholePath_Typical_Turns(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Grid grid(rows);
    struct Transmitter_t
    {
        QSharedPointer<ZeltTransmitter> pDevice;
        std::vector<Orvo::DevicePayload::Ptr_t> relays;
    };
    // Fewer relays per transmitter than the single runs: 2 alternate, and the counter goes up by
    // cycling through them with a fresh one each turn.
    constexpr int kTurnRelays = 64;
    std::vector<Transmitter_t> transmitters(rows);
    qint64 nUpdates = 0;
    for (int row = 0; row < rows; ++row) {
        const QString sTransmitterId = TransmitterIdOf(row);
        const QString uuid = UuidOf(row);
        Transmitter_t &transmitter = transmitters[row];
        transmitter.pDevice =
            QSharedPointer<ZeltTransmitter>::create(QSharedPointer<DummyConnector>::create(sTransmitterId));
        QObject::connect(transmitter.pDevice.data(), &Device::AttributesUpdated,
                         [&grid, &nUpdates, uuid](const QString &, const QString &, const ItemViewList_t &views) {
                             Utils::SetModelValue(grid.model.get(), uuid, views);
                             ++nUpdates;
                         });
        const uint16_t transmitterId = ZeltTransmitter::TransmitterIdFromDeviceId(sTransmitterId);
        for (int i = 0; i < kTurnRelays; ++i) {
            const QByteArray frame =
                ZeltTest::HeartbeatFrame(HeartbeatFor(Stream_e::Typical, i), transmitterId, 0, true);
            transmitter.relays.push_back(ZeltTest::Relay(kGateway, sTransmitterId, frame, i % 2 ? -63 : -60, 5));
        }
    }
    // Past the first heartbeats, whose writes settle the attributes that a transmitter then leaves
    // alone: the turns measure the steady show.
    constexpr int kSettleTurns = 4;
    for (int nTurn = 0; nTurn < kSettleTurns; ++nTurn) {
        for (Transmitter_t &transmitter : transmitters)
            transmitter.pDevice->RequestSendDevicePayload(transmitter.relays[nTurn]);
    }
    nUpdates = 0;
    size_t nTurn = kSettleTurns;
    int row = 0;
    for (auto _ : state) {
        TakeTurn(transmitters[row].pDevice, transmitters[row].relays[nTurn % kTurnRelays]);
        if (++row == rows) {
            row = 0;
            ++nTurn;
        }
    }
    if (nUpdates < state.iterations())
        state.SkipWithError("a heartbeat was not accepted");
}
BENCHMARK(BM_WholePath_Typical_Turns)->Arg(800)->Unit(benchmark::kMicrosecond);

// The baselines of the three stages in a row, as plain Qt would do the work without waste: the
// frame's CRC and decode, one clock read, 60 inserts into a persistent store of the 88 keys (one of
// them the time), and a minimal list-model row taking the same 60 values with one dataChanged.
void BM_WholePath_Baseline(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const auto relays = MakeRelays(TransmitterIdOf(0), Stream_e::EveryField);
    const QStringList keys = SixtyKeys();
    const QStringList allButTheTime = keys.mid(1);
    QVariantMap store = PlainStore();
    PlainListModel model(keys, rows);
    size_t i = 0;
    for (auto _ : state) {
        PlainRecord record;
        PlainDecode(relays[i++ % relays.size()]->data, record);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        PlainSixtyInserts(store, allButTheTime, record.words[0] + int(i));
        store.insert(keys.at(0), now);
        model.UpdateFrom(rows / 2, store, keys);
    }
}
BENCHMARK(BM_WholePath_Baseline)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Without options of their own for them: medians of five, in random interleaving.
    std::vector<char *> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    const bool fOwnRepetitions = std::any_of(argv + 1, argv + argc, [](const char *szArgument) {
        for (const char *szOption : {"--benchmark_repetitions", "--benchmark_enable_random_interleaving",
                                     "--benchmark_report_aggregates_only", "--benchmark_display_aggregates_only"}) {
            if (std::strncmp(szArgument, szOption, std::strlen(szOption)) == 0)
                return true;
        }
        return false;
    });
    if (!fOwnRepetitions) {
        arguments.push_back(repetitions);
        arguments.push_back(interleaving);
        arguments.push_back(aggregates);
    }
    return BenchSupport::RunBenchmarks(int(arguments.size()), arguments.data());
}
