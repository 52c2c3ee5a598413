// What one device update costs the UI side: one attribute of one row of a list model changes, the
// model announces it, and the live-data object that a view has checked out for that row follows.
// The cost must not grow with the number of rows.

#include "core/ModelUtils.h"
#include "core/qml/DeviceLiveData.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPair>

#include <memory>

using namespace Orvo;

namespace {

const QStringList sAttributes{"batteryLevel", "rfLevel", "audioLevel", "linkQuality", "name",
                              "frequency",    "mute",    "gain",       "lock",        "deviceId"};

QVariantMap SubItemMap(const QVariant &value)
{
    return QVariantMap{{"attributeType", "status"}, {"valueType", 1u}, {"value", value}};
}

QString UuidOf(int row)
{
    return QStringLiteral("device-%1").arg(row, 6, 10, QLatin1Char('0'));
}

// A model of rows shaped like a store's device rows: a uuid and ten attributes, each holding its
// sub-item map.
std::unique_ptr<QSListModel> MakeModel(int rows)
{
    auto model = std::make_unique<QSListModel>();
    QVariantList storage;
    storage.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QVariantMap map{{"modelUuid", UuidOf(row)}};
        for (const QString &attribute : sAttributes)
            map.insert(attribute, SubItemMap(row));
        storage.append(map);
    }
    model->setStorage(storage);
    return model;
}

// Records what the model announced, so that each run can check that only the changed row and
// roles were reported.
struct ChangeProbe
{
    int announced = 0;
    int top = -1;
    int bottom = -1;
    QList<int> roles;

    void Attach(QSListModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &changed) {
                             ++announced;
                             top = topLeft.row();
                             bottom = bottomRight.row();
                             roles = changed;
                         });
    }

    bool Check(benchmark::State &state, int row, const QList<int> &expected) const
    {
        if (announced != int(state.iterations()) || top != row || bottom != row || roles != expected) {
            state.SkipWithError("dataChanged reported other rows or roles than the one changed");
            return false;
        }
        return true;
    }
};

struct View
{
    QList<QPair<QString, QString>> path;
    QString item;
    QVariant value;
};

// One attribute of the middle row through the model alone.
void BM_SetOneProperty(benchmark::State &state)
{
    const int rows = int(state.range(0));
    auto model = MakeModel(rows);
    const int row = rows / 2;
    const QString uuid = UuidOf(row);
    ChangeProbe probe;
    probe.Attach(model.get());

    int counter = 0;
    for (auto _ : state) {
        const bool written = Utils::SetModelValue(model.get(), uuid, QVariantMap{{"rfLevel", SubItemMap(++counter)}});
        benchmark::DoNotOptimize(written);
    }
    probe.Check(state, row, {model->getRole("rfLevel")});
}

// The same with a checked-out live object for that row (and for a few other rows), which follows
// the change.
void BM_SetOnePropertyLive(benchmark::State &state)
{
    const int rows = int(state.range(0));
    auto model = MakeModel(rows);
    auto *vault = new UiModelObjectVault(model.get(), sAttributes, "modelUuid");
    const int row = rows / 2;
    const QString uuid = UuidOf(row);
    QStringList checkedOut;
    for (int other = 0; other < rows; other += std::max(1, rows / 16))
        checkedOut << UuidOf(other);
    for (const QString &other : checkedOut)
        vault->CheckOut(other);
    auto *live = static_cast<DeviceLiveData *>(vault->CheckOut(uuid));
    ChangeProbe probe;
    probe.Attach(model.get());

    int counter = 0;
    for (auto _ : state) {
        Utils::SetModelValue(model.get(), uuid, QVariantMap{{"rfLevel", SubItemMap(++counter)}});
    }
    if (probe.Check(state, row, {model->getRole("rfLevel")})
        && live->value("rfLevel").toMap().value("value").toInt() != counter)
        state.SkipWithError("the live object did not follow its row");
    vault->CheckIn(uuid);
    for (const QString &other : checkedOut)
        vault->CheckIn(other);
}

// A heartbeat as a device reports it: four attribute views of one row, one of them nested (and
// skipped), with a live object following.
void BM_HeartbeatLive(benchmark::State &state)
{
    const int rows = int(state.range(0));
    auto model = MakeModel(rows);
    auto *vault = new UiModelObjectVault(model.get(), sAttributes, "modelUuid");
    const int row = rows / 2;
    const QString uuid = UuidOf(row);
    vault->CheckOut(uuid);
    ChangeProbe probe;
    probe.Attach(model.get());

    int counter = 0;
    for (auto _ : state) {
        ++counter;
        const QList<View> views{{{}, "batteryLevel", SubItemMap(counter)},
                                {{}, "rfLevel", SubItemMap(counter)},
                                {{}, "audioLevel", SubItemMap(counter)},
                                {{}, "linkQuality", SubItemMap(counter)}};
        Utils::SetModelValue(model.get(), uuid, views);
    }
    probe.Check(state, row,
                {model->getRole("audioLevel"), model->getRole("batteryLevel"), model->getRole("linkQuality"),
                 model->getRole("rfLevel")});
    vault->CheckIn(uuid);
}

} // namespace

BENCHMARK(BM_SetOneProperty)->Arg(50)->Arg(500)->Arg(5000);
BENCHMARK(BM_SetOnePropertyLive)->Arg(50)->Arg(500)->Arg(5000);
BENCHMARK(BM_HeartbeatLive)->Arg(50)->Arg(500)->Arg(5000);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSupport::RunBenchmarks(argc, argv);
}
