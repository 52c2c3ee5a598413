// Cost of the attribute tree's hot paths on a transmitter-sized tree: 84 attributes (properties,
// config items with limits, status items, a command) and an RSSI list with one element per gateway;
// and on a receiver-sized one: a dozen device attributes and four channels of about fifty, each with
// a list of antennas, written along paths into the list elements as the receivers' reports are.

#include "core/Attributes.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

using namespace Orvo;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using NestedItems_t = AttributeItem::NestedItems_t;

namespace {

// With the one command these make the 84 top-level attributes: 31 + 22 + 30 + 1. HeartbeatViews
// writes properties 0 to 23 and every status, so with fewer than 24 properties it would name items
// the tree does not have.
constexpr int nProperties = 31;
constexpr int nConfigs = 22;
constexpr int nStatuses = 30;
constexpr int nGateways = 4;

// The index is padded to two digits, so 7 gives "transmitterProperty07" and the ids of a kind keep
// one length up to 99.
QString PropertyId(int i)
{
    return QStringLiteral("transmitterProperty%1").arg(i, 2, 10, QLatin1Char('0'));
}
QString ConfigId(int i)
{
    return QStringLiteral("transmitterConfig%1").arg(i, 2, 10, QLatin1Char('0'));
}
QString StatusId(int i)
{
    return QStringLiteral("transmitterStatus%1").arg(i, 2, 10, QLatin1Char('0'));
}
// A path of one step, the list's name and the element's key: index 3 gives rssiList / GW-1003.
NestedItems_t GatewayPath(int i)
{
    return {{QStringLiteral("rssiList"), QStringLiteral("GW-%1").arg(1000 + i)}};
}

// The types repeat every five indexes, two of the five being unsigned. The tree builders and
// HeartbeatViews both ask here, so a value written to item i has the type the item was added with.
AttributeItem::ValueType_e TypeOf(int i)
{
    static const AttributeItem::ValueType_e types[] = {AttributeItem::UnsignedInteger, AttributeItem::SignedInteger,
                                                       AttributeItem::UnsignedInteger, AttributeItem::String,
                                                       AttributeItem::Boolean};
    return types[i % 5];
}

// Neighbouring values of n give different results for every type listed, a Boolean by its parity.
// The alternating heartbeats depend on that: n = 1 and n = 2 must not share a value for any item.
QVariant ValueFor(AttributeItem::ValueType_e type, int n)
{
    switch (type) {
    case AttributeItem::SignedInteger: return QVariant(-n);
    case AttributeItem::UnsignedInteger: return QVariant(uint(n));
    case AttributeItem::String: return QVariant(QString::number(n));
    case AttributeItem::Boolean: return QVariant(n % 2 == 0);
    default: return QVariant(n);
    }
}

Attributes::Ptr_t BuildTransmitterTree()
{
    auto pTree = Attributes::Ptr_t::create();
    pTree->SetId(QStringLiteral("4D2A9F01"));
    for (int i = 0; i < nProperties; ++i)
        pTree->AddProperty(PropertyId(i), TypeOf(i));
    for (int i = 0; i < nConfigs; ++i) {
        pTree->AddConfig(ConfigId(i), TypeOf(i));
        // Only the unsigned configs take limits, those with i % 5 equal to 0 or 2: 9 of the 22.
        // The limits are unsigned literals, like the values they bound.
        if (TypeOf(i) == AttributeItem::UnsignedInteger) {
            pTree->SetSubItemValue(ConfigId(i), MapAttributeItem::Item::SubItem::sValueMin, 0u);
            pTree->SetSubItemValue(ConfigId(i), MapAttributeItem::Item::SubItem::sValueMax, 100000u);
            pTree->SetSubItemValue(ConfigId(i), MapAttributeItem::Item::SubItem::sValueStep, 1u);
        }
    }
    for (int i = 0; i < nStatuses; ++i)
        pTree->AddStatus(StatusId(i), TypeOf(i));
    pTree->AddCommand(QStringLiteral("identifyMe"));
    pTree->AddMapList(QStringLiteral("rssiList"));
    // All four gateways get their three items here, though a heartbeat writes only to the first
    // two.
    for (int i = 0; i < nGateways; ++i) {
        pTree->AddStatus(GatewayPath(i), QStringLiteral("rssi"), AttributeItem::SignedInteger);
        pTree->AddStatus(GatewayPath(i), QStringLiteral("timestamp"), AttributeItem::DateTime);
        pTree->AddStatus(GatewayPath(i), QStringLiteral("rfChannel"), AttributeItem::UnsignedInteger);
    }
    return pTree;
}

// What one heartbeat writes: 30 status items, 24 properties and the two RSSI entries of the gateway
// that heard it, plus its RF channel (60 views).
ItemViewList_t HeartbeatViews(int n)
{
    ItemViewList_t views;
    for (int i = 0; i < nStatuses; ++i)
        views.append(ItemView_t(StatusId(i), ValueFor(TypeOf(i), n + i)));
    for (int i = 0; i < 24; ++i)
        views.append(ItemView_t(PropertyId(i), ValueFor(TypeOf(i), n + i)));
    // Three views for each of the first two gateways bring the total to 30 + 24 + 6 = 60.
    for (int i = 0; i < 2; ++i) {
        // Stays between -60 and -89 for n from 0 up; n = 1 gives -61 and n = 2 gives -62.
        views.append(ItemView_t(GatewayPath(i), QStringLiteral("rssi"), QVariant(-60 - n % 30)));
        // A fixed base plus n milliseconds instead of the clock, so that runs write the same data
        // and two heartbeats still differ.
        views.append(ItemView_t(GatewayPath(i), QStringLiteral("timestamp"),
                                QVariant(QDateTime::fromMSecsSinceEpoch(1700000000000LL + n))));
        views.append(ItemView_t(GatewayPath(i), QStringLiteral("rfChannel"), QVariant(uint(n % 16))));
    }
    return views;
}

// A receiver that keeps the last update, as the stores' models do, so that every write must detach
// the sub-item map it shares with the views already handed out.
struct Receiver
{
    ItemViewList_t last;
    qint64 nSignals = 0;
};

void Connect(Attributes &tree, Receiver &receiver)
{
    // Without a context object the lambda is connected directly and runs inside the emission, so
    // the counts are complete without an event loop. It holds the receiver by reference, which
    // must therefore be alive whenever the tree signals.
    QObject::connect(&tree, &Attributes::AttributesUpdated, [&receiver](const QString &, const ItemViewList_t &views) {
        receiver.last = views;
        ++receiver.nSignals;
    });
}

void BM_SetValueWithSignal(benchmark::State &state)
{
    auto pTree = BuildTransmitterTree();
    Receiver receiver;
    // Connected after the tree is built, so that signals from building it cannot enter the count
    // checked below.
    Connect(*pTree, receiver);
    // Index 10 is an unsigned item (10 % 5 is 0), which matches the uint written to it.
    const QString sItem = StatusId(10);
    // Incremented before each write, so that no write repeats the value before it.
    uint n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pTree->SetValue(sItem, QVariant(++n)));
    if (receiver.nSignals != static_cast<qint64>(state.iterations()))
        state.SkipWithError("one signal per write expected");
}
BENCHMARK(BM_SetValueWithSignal);

void BM_HeartbeatBatch60(benchmark::State &state)
{
    auto pTree = BuildTransmitterTree();
    Receiver receiver;
    Connect(*pTree, receiver);
    // Two alternating heartbeats, so that all 60 values change on every write.
    const ItemViewList_t heartbeats[] = {HeartbeatViews(1), HeartbeatViews(2)};
    qint64 nChanged = 0;
    int n = 0;
    for (auto _ : state) {
        const ItemViewList_t changed = pTree->SetValues(heartbeats[n++ & 1]);
        nChanged += changed.size();
    }
    if (receiver.nSignals != static_cast<qint64>(state.iterations()))
        state.SkipWithError("one signal per batch expected");
    // The average number of views SetValues returned per batch; 60 when every view changed.
    state.counters["changed/batch"] = double(nChanged) / double(state.iterations());
}
BENCHMARK(BM_HeartbeatBatch60)->Unit(benchmark::kMicrosecond);

void BM_HeartbeatBatch60Unchanged(benchmark::State &state)
{
    auto pTree = BuildTransmitterTree();
    Receiver receiver;
    Connect(*pTree, receiver);
    const ItemViewList_t heartbeat = HeartbeatViews(1);
    // Stores the values before timing starts, so that each timed call writes what the tree already
    // holds.
    pTree->SetValues(heartbeat);
    for (auto _ : state)
        benchmark::DoNotOptimize(pTree->SetValues(heartbeat));
}
BENCHMARK(BM_HeartbeatBatch60Unchanged)->Unit(benchmark::kMicrosecond);

void BM_ConvertTree(benchmark::State &state)
{
    auto pTree = BuildTransmitterTree();
    pTree->SetValues(HeartbeatViews(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(pTree->GetMap());
}
BENCHMARK(BM_ConvertTree)->Unit(benchmark::kMicrosecond);

void BM_RebuildTree(benchmark::State &state)
{
    auto pTree = BuildTransmitterTree();
    pTree->SetValues(HeartbeatViews(1));
    // Converted once outside the loop; the timing covers building a tree from the map and
    // destroying it again.
    const QVariantMap raw = pTree->GetMap();
    for (auto _ : state) {
        Attributes rebuilt(raw);
        benchmark::DoNotOptimize(rebuilt.GetId());
    }
}
BENCHMARK(BM_RebuildTree)->Unit(benchmark::kMicrosecond);

void BM_PathLookup(benchmark::State &state)
{
    auto pTree = BuildTransmitterTree();
    pTree->SetValues(HeartbeatViews(1));
    // The last gateway, which the heartbeat above does not write to: the lookup reads the item as
    // the builder left it.
    const NestedItems_t path = GatewayPath(3);
    const QString sItem = QStringLiteral("rssi");
    for (auto _ : state)
        benchmark::DoNotOptimize(pTree->GetValue(path, sItem));
}
BENCHMARK(BM_PathLookup);

void BM_TopLevelLookup(benchmark::State &state)
{
    auto pTree = BuildTransmitterTree();
    const QString sItem = StatusId(17);
    // The empty path addresses the tree's top level.
    for (auto _ : state)
        benchmark::DoNotOptimize(pTree->GetMapAttributeItem({}, sItem));
}
BENCHMARK(BM_TopLevelLookup);

// Each channel holds 50 items and 2 x 4 antenna items; four channels and the 12 device items make
// 244 statuses.
constexpr int nChannels = 4;
constexpr int nChannelItems = 50;
constexpr int nAntennas = 2;

QString ChannelItemId(int i)
{
    return QStringLiteral("channelStatus%1").arg(i, 2, 10, QLatin1Char('0'));
}
// Channel keys count from 1: index 0 is channel "1".
NestedItems_t ChannelPath(int nChannel)
{
    return {{QStringLiteral("channels"), QString::number(nChannel + 1)}};
}
// Puts an antenna step after the channel's own: AntennaPath(3, 1) is channels / 4, then antennas /
// B.
NestedItems_t AntennaPath(int nChannel, int nAntenna)
{
    return {ChannelPath(nChannel).first(), {QStringLiteral("antennas"), QString(QLatin1Char(char('A' + nAntenna)))}};
}

Attributes::Ptr_t BuildReceiverTree()
{
    auto pTree = Attributes::Ptr_t::create();
    pTree->SetId(QStringLiteral("RX-0A1B2C"));
    for (int i = 0; i < 12; ++i)
        pTree->AddStatus(StatusId(i), TypeOf(i));
    for (int c = 0; c < nChannels; ++c) {
        for (int i = 0; i < nChannelItems; ++i)
            pTree->AddStatus(ChannelPath(c), ChannelItemId(i), AttributeItem::SignedInteger);
        for (int a = 0; a < nAntennas; ++a) {
            for (const char *pItem : {"rssi", "rssiLedBitmap", "rssiF2", "rssiLedBitmapF2"})
                pTree->AddStatus(AntennaPath(c, a), QString::fromLatin1(pItem), AttributeItem::SignedInteger);
        }
    }
    return pTree;
}

// One stream report of the last channel: six channel items and the RSSI of both antennas.
ItemViewList_t StreamViews(int n)
{
    const int c = nChannels - 1;
    ItemViewList_t views;
    for (int i = 0; i < 6; ++i)
        views.append(ItemView_t(ChannelPath(c), ChannelItemId(i), QVariant(n + i)));
    // Report 1 gives the antennas -61 and -62, report 2 gives them -62 and -63, so each antenna's
    // value changes although the reports share a figure.
    for (int a = 0; a < nAntennas; ++a)
        views.append(ItemView_t(AntennaPath(c, a), QStringLiteral("rssi"), QVariant(-60 - (n + a) % 30)));
    return views;
}

void BM_ReceiverStreamBatch(benchmark::State &state)
{
    auto pTree = BuildReceiverTree();
    Receiver receiver;
    Connect(*pTree, receiver);
    const ItemViewList_t reports[] = {StreamViews(1), StreamViews(2)};
    qint64 nChanged = 0;
    int n = 0;
    for (auto _ : state)
        nChanged += pTree->SetValues(reports[n++ & 1], true).size();
    // The 8 is the size of a report, six channel items and two RSSI values, and must follow
    // StreamViews. The first write counts too, so report 1 must differ from the values of a newly
    // built tree.
    if (nChanged != 8 * static_cast<qint64>(state.iterations()))
        state.SkipWithError("every view of a report changes");
}
BENCHMARK(BM_ReceiverStreamBatch);

void BM_ReceiverAntennaPathLookup(benchmark::State &state)
{
    auto pTree = BuildReceiverTree();
    // The last antenna of the last channel, two list steps down. No report is written first, since
    // the type was given when the item was added.
    const NestedItems_t path = AntennaPath(nChannels - 1, nAntennas - 1);
    const QString sItem = QStringLiteral("rssi");
    for (auto _ : state)
        benchmark::DoNotOptimize(pTree->GetValueType(path, sItem));
}
BENCHMARK(BM_ReceiverAntennaPathLookup);

} // namespace

BENCHMARK_MAIN();
