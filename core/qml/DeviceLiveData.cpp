#include "core/qml/DeviceLiveData.h"

#include "core/qml/LiveAttribute.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QDebug>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QPointer>
#include <QSet>
#include <QtCore/private/qmetaobjectbuilder_p.h>
#include <QtCore/private/qobject_p.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Orvo {

// The properties that the objects of one vault share: their names, the index of each name and the
// meta-object that QML reads them through. Made once per list of names and never freed, because QML
// keeps its property caches by meta-object address for the life of the process.
class LiveDataLayout
{
public:
    explicit LiveDataLayout(const QStringList &names);

    QStringList names;
    QHash<QString, int> indexByName;
    QMetaObject *meta = nullptr;
    // The object that meta is part of, as allocated.
    const QAbstractDynamicMetaObject *metaObject = nullptr;
    int propertyOffset = 0;
    int methodOffset = 0;
};

namespace {

// A meta-object flagged dynamic must be a QAbstractDynamicMetaObject: Qt asks it to create a property
// that a look-up by name does not find. This one creates none. Its meta-object data is that of the
// builder's result, which it keeps.
struct LayoutMetaObject final : public QAbstractDynamicMetaObject
{
    explicit LayoutMetaObject(QMetaObject *built) : m_built(built) { *static_cast<QMetaObject *>(this) = *built; }
    int createProperty(const char *, const char *) override { return -1; }

    QMetaObject *const m_built;
};

std::mutex s_layoutMutex;

// Held for the life of the process (see LiveDataLayout).
std::map<QStringList, const LiveDataLayout *> &Layouts()
{
    static auto *layouts = new std::map<QStringList, const LiveDataLayout *>();
    return *layouts;
}

// The layout of exactly these names, in this order.
const LiveDataLayout *ExactLayout(const QStringList &names)
{
    std::lock_guard<std::mutex> lock(s_layoutMutex);
    auto &layouts = Layouts();
    const auto it = layouts.find(names);
    if (it != layouts.end())
        return it->second;
    const LiveDataLayout *layout = new LiveDataLayout(names);
    layouts.emplace(names, layout);
    return layout;
}

void WarnRefusedName(const QString &key)
{
    qWarning() << "Creating property with name" << key << "is not permitted, conflicts with internal symbols.";
}

} // namespace

LiveDataLayout::LiveDataLayout(const QStringList &list) : names(list)
{
    indexByName.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        indexByName.insert(names.at(i), i);
    // One notify signal per property, then the properties, each a QVariant that QML may write. The
    // signals have names no property can clash with.
    QMetaObjectBuilder builder;
    builder.setClassName(DeviceLiveData::staticMetaObject.className());
    builder.setSuperClass(&DeviceLiveData::staticMetaObject);
    builder.setFlags(DynamicMetaObject);
    for (int i = 0; i < names.size(); ++i)
        builder.addSignal("__" + QByteArray::number(i) + "()");
    for (int i = 0; i < names.size(); ++i) {
        QMetaPropertyBuilder property =
            builder.addProperty(names.at(i).toUtf8(), "QVariant", QMetaType::fromType<QVariant>(), i);
        property.setReadable(true);
        property.setWritable(true);
        property.setScriptable(true);
    }
    auto *layoutMeta = new LayoutMetaObject(builder.toMetaObject());
    metaObject = layoutMeta;
    meta = layoutMeta;
    propertyOffset = meta->propertyOffset();
    methodOffset = meta->methodOffset();
}

// What QML reads of one property instead of a new conversion of its value on every read, made on
// the first read from QML and kept in step with the value from then on.
struct DeviceLiveData::LiveSlot_t
{
    // For a map: its entry object.
    std::unique_ptr<LiveAttribute> attribute;
    // For a list: the script array that QML reads, in the engine that made it, and whether it still
    // has the list's shape (as many elements, each a map where the list has one; the maps themselves
    // are followed by the element objects).
    QPointer<QJSEngine> engine;
    QJSValue array;
    qsizetype nArrayLength = 0;
    bool fArrayCurrent = false;
    // The element objects by index, one for each index at which the list had a map; one past the
    // list's end, or where the list now holds no map, keeps its last entries (as the copies that a
    // script kept did), and follows the list again once it has a map there.
    std::vector<std::unique_ptr<DeviceLiveData>> elements;
};

// The object's values, and the hook through which Qt and QML reach its properties. Installed as the
// object's dynamic meta-object data; Qt deletes it after the object's own destructor has run.
struct DeviceLiveData::State_t final : public QDynamicMetaObjectData
{
    const LiveDataLayout *layout = nullptr;
    // Cleared when the object's destructor runs: writes stop, reads go on until Qt deletes the hook.
    DeviceLiveData *owner = nullptr;
    std::vector<QVariant> values;
    // 1 for each property the object was given.
    std::vector<char> given;
    // The given properties in the order they were first given.
    std::vector<int> order;
    // By property index, made on the first read from QML (see LiveSlot_t); released by the object's
    // destructor.
    std::vector<std::unique_ptr<LiveSlot_t>> live;
    // The held values (HoldAt) in the order their properties were first held, and by property index the
    // place of each in that list (-1: none held); the list keeps its room from one pass to the next.
    struct Held_t
    {
        int index;
        QVariant value;
    };
    std::vector<Held_t> held;
    std::vector<int> heldPlace;
    // A PassHeldOn in progress: its list, the place of the next value to set there, and the pass that
    // was in progress when it began (one from inside a binding that the other's writes ran). A value
    // held meanwhile for a property still to be set replaces the one in those lists, so that no pass
    // sets an older value after a newer one; DropHeld ends them.
    struct Pass_t
    {
        std::vector<Held_t> *list;
        size_t next;
        Pass_t *outer;
    };
    Pass_t *pass = nullptr;
    bool fQueued = false;

    void SetLayout(const LiveDataLayout *pLayout)
    {
        layout = pLayout;
        values.resize(size_t(layout->names.size()));
        given.resize(size_t(layout->names.size()), 0);
    }

    QMetaObject *toDynamicMetaObject(QObject *) override { return layout->meta; }

    int metaCall(QObject *object, QMetaObject::Call call, int id, void **arguments) override
    {
        switch (call) {
        case QMetaObject::ReadProperty:
        case QMetaObject::WriteProperty:
        case QMetaObject::ResetProperty:
        case QMetaObject::RegisterPropertyMetaType:
        case QMetaObject::BindableProperty:
            if (id >= layout->propertyOffset) {
                const int index = id - layout->propertyOffset;
                if (index >= int(values.size()))
                    return id - int(values.size());
                if (call == QMetaObject::ReadProperty) {
                    // QMetaProperty::read, through which QObject::property and every other reader in
                    // C++ go, passes the variant for the result and a status after it; QML's property
                    // access passes neither (a null second argument). C++ gets the plain value, QML
                    // the entry objects of maps and lists.
                    QVariant &result = *static_cast<QVariant *>(arguments[0]);
                    if (owner && !arguments[1])
                        result = owner->ReadFromQml(index);
                    else
                        result = values[size_t(index)];
                } else if (call == QMetaObject::WriteProperty && owner)
                    owner->WriteFromQml(index, *static_cast<const QVariant *>(arguments[0]));
                else if (call == QMetaObject::RegisterPropertyMetaType)
                    *static_cast<int *>(arguments[0]) = -1;
                return -1;
            }
            break;
        case QMetaObject::InvokeMetaMethod:
            if (id >= layout->methodOffset) {
                // The notify signals, invoked by name.
                QMetaObject::activate(object, layout->meta, id - layout->methodOffset, arguments);
                return -1;
            }
            break;
        default: break;
        }
        return object->qt_metacall(call, id, arguments);
    }
};

const QString DeviceLiveData::s_szKeyName = QStringLiteral("dataVaultId");

DeviceLiveData::DeviceLiveData(const QString &szKey, QObject *parent) : DeviceLiveData(szKey, nullptr, parent) {}

DeviceLiveData::DeviceLiveData(const QString &szKey, const LiveDataLayout *pLayout, QObject *parent)
    : QObject(parent), m_szKeyName(s_szKeyName), m_szKey(szKey), m_pState(new State_t)
{
    m_pState->owner = this;
    m_pState->SetLayout(pLayout ? pLayout : LayoutFor({}));
    QObjectPrivate::get(this)->metaObject = m_pState;
    // "dataVaultId" is the first property of every layout.
    SetValueAt(0, m_szKey);
}

DeviceLiveData::~DeviceLiveData()
{
    m_pState->owner = nullptr;
    // The entry objects go with the object, before the hook that Qt deletes later.
    m_pState->live.clear();
}

const LiveDataLayout *DeviceLiveData::LayoutFor(const QStringList &names)
{
    QStringList list{s_szKeyName};
    list.reserve(names.size() + 1);
    QSet<QString> seen{s_szKeyName};
    for (const QString &name : names) {
        if (IsReservedName(name) || seen.contains(name))
            continue;
        seen.insert(name);
        list << name;
    }
    return ExactLayout(list);
}

int DeviceLiveData::IndexIn(const LiveDataLayout *pLayout, const QString &name)
{
    return pLayout ? pLayout->indexByName.value(name, -1) : -1;
}

bool DeviceLiveData::IsReservedName(const QString &name)
{
    return name == QLatin1String("keys") || name == QLatin1String("valueChanged") || name == QLatin1String("QObject")
           || name == QLatin1String("destroyed") || name == QLatin1String("deleteLater");
}

QString DeviceLiveData::GetUuid() const
{
    return m_szKey;
}

bool DeviceLiveData::IsActive() const
{
    return m_iUseCount > 0;
}

int DeviceLiveData::GetUseCount() const
{
    return m_iUseCount;
}

void DeviceLiveData::CheckOut()
{
    ++m_iUseCount;
}

void DeviceLiveData::CheckIn()
{
    if (m_iUseCount <= 0) {
        qWarning() << QStringLiteral("Attempting to check-in an inactive live data model.") << ": " << m_szKey;
        m_iUseCount = 0;
        return;
    }
    --m_iUseCount;
}

void DeviceLiveData::Clear()
{
    // Index 0 is "dataVaultId".
    for (const int index : m_pState->order) {
        if (index != 0)
            Assign(index, QVariant());
    }
}

void DeviceLiveData::Assign(int index, const QVariant &value)
{
    State_t &state = *m_pState;
    const size_t slot = size_t(index);
    if (!state.given[slot]) {
        state.given[slot] = 1;
        state.order.push_back(index);
    } else if (Utils::IsSameValue(state.values[slot], value)) {
        return;
    }
    // A property given for the first time notifies too when it gets a value: a binding that read it
    // as undefined before follows.
    if (!Utils::IsValidValue(value) && !Utils::IsValidValue(state.values[slot]))
        return;
    Utils::AssignValue(state.values[slot], value);
    // The entry and element objects first, so that the bindings that the property's notify
    // re-evaluates read them up to date. An element object does not notify: the list's property does.
    if (slot < state.live.size() && state.live[slot])
        UpdateLive(*state.live[slot], state.values[slot]);
    if (m_fElement)
        return;
    QMetaObject::activate(this, state.layout->meta, index, nullptr);
}

void DeviceLiveData::UpdateLive(LiveSlot_t &live, const QVariant &value)
{
    const bool fMap = Utils::TypeIdOf(value) == QMetaType::QVariantMap;
    if (live.attribute)
        live.attribute->SetMap(fMap ? value.toMap() : QVariantMap());
    // A stale array is made anew, with its elements brought up to date, on the next read.
    if (!live.fArrayCurrent)
        return;
    const bool fList = Utils::TypeIdOf(value) == QMetaType::QVariantList;
    const QVariantList list = fList ? value.toList() : QVariantList();
    bool fSameShape = fList && live.nArrayLength == list.size();
    for (qsizetype i = 0; i < list.size(); ++i) {
        DeviceLiveData *element = size_t(i) < live.elements.size() ? live.elements[size_t(i)].get() : nullptr;
        const QVariant &item = list.at(i);
        if (!element || Utils::TypeIdOf(item) != QMetaType::QVariantMap) {
            fSameShape = false;
            continue;
        }
        element->SetElement(item.toMap());
    }
    if (!fSameShape)
        live.fArrayCurrent = false;
}

DeviceLiveData::LiveSlot_t &DeviceLiveData::LiveSlot(int index)
{
    State_t &state = *m_pState;
    const size_t slot = size_t(index);
    if (state.live.size() <= slot)
        state.live.resize(state.values.size());
    if (!state.live[slot])
        state.live[slot] = std::make_unique<LiveSlot_t>();
    return *state.live[slot];
}

QVariant DeviceLiveData::ReadFromQml(int index)
{
    const QVariant &value = m_pState->values[size_t(index)];
    switch (Utils::TypeIdOf(value)) {
    case QMetaType::QVariantMap: {
        LiveSlot_t &live = LiveSlot(index);
        if (!live.attribute)
            live.attribute = std::make_unique<LiveAttribute>(value.toMap());
        return QVariant::fromValue<QObject *>(live.attribute.get());
    }
    case QMetaType::QVariantList: {
        // The engine that reads: the one whose wrapper this object has.
        QJSEngine *engine = qjsEngine(this);
        if (!engine)
            return value;
        LiveSlot_t &live = LiveSlot(index);
        if (!live.fArrayCurrent || live.engine != engine)
            MakeArray(live, engine, value.toList());
        return QVariant::fromValue(live.array);
    }
    default: return value;
    }
}

void DeviceLiveData::MakeArray(LiveSlot_t &live, QJSEngine *engine, const QVariantList &list)
{
    if (live.elements.size() < size_t(list.size()))
        live.elements.resize(size_t(list.size()));
    QJSValue array = engine->newArray(uint(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QVariant &element = list.at(i);
        if (Utils::TypeIdOf(element) != QMetaType::QVariantMap) {
            array.setProperty(quint32(i), engine->toScriptValue(element));
            continue;
        }
        std::unique_ptr<DeviceLiveData> &object = live.elements[size_t(i)];
        const QVariantMap map = element.toMap();
        if (!object) {
            object = std::make_unique<DeviceLiveData>(QString(), LayoutFor(map.keys()), nullptr);
            object->m_fElement = true;
            QJSEngine::setObjectOwnership(object.get(), QJSEngine::CppOwnership);
        }
        object->SetElement(map);
        array.setProperty(quint32(i), engine->newQObject(object.get()));
    }
    live.engine = engine;
    live.array = array;
    live.nArrayLength = list.size();
    live.fArrayCurrent = true;
}

void DeviceLiveData::SetElement(const QVariantMap &map)
{
    State_t &state = *m_pState;
    // A list's element mostly has the keys it had when its object was made, which are the names of
    // the object's layout after "dataVaultId" in the same order: each entry goes to the next index.
    const QStringList &names = state.layout->names;
    if (map.size() + 1 == names.size() && state.order.size() == size_t(names.size())) {
        qsizetype i = 1;
        auto it = map.cbegin();
        for (; it != map.cend(); ++it, ++i) {
            const QString &name = names.at(i);
            if (it.key().constData() != name.constData() && it.key() != name)
                break;
        }
        if (it == map.cend()) {
            i = 1;
            for (it = map.cbegin(); it != map.cend(); ++it, ++i)
                Assign(int(i), it.value());
            return;
        }
    }
    // What the map no longer holds becomes undefined ("dataVaultId", index 0, stays).
    for (const int index : state.order) {
        if (index != 0 && !map.contains(state.layout->names.at(index)))
            Assign(index, QVariant());
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // An element's names are nobody's property names: a refused one is left out without a word.
        if (IsReservedName(it.key()) || it.key() == s_szKeyName)
            continue;
        Assign(IndexForInsert(it.key()), it.value());
    }
}

void DeviceLiveData::SetValueAt(int index, const QVariant &value)
{
    if (index < 0 || index >= int(m_pState->values.size()))
        return;
    Assign(index, value);
}

void DeviceLiveData::HoldAt(int index, const QVariant &value)
{
    State_t &state = *m_pState;
    if (index < 0 || index >= int(state.values.size()))
        return;
    bool fPassing = false;
    for (State_t::Pass_t *pass = state.pass; pass; pass = pass->outer) {
        for (size_t i = pass->next; i < pass->list->size(); ++i) {
            State_t::Held_t &passing = (*pass->list)[i];
            if (passing.index == index) {
                Utils::AssignValue(passing.value, value);
                fPassing = true;
            }
        }
    }
    if (fPassing)
        return;
    if (state.heldPlace.size() < state.values.size())
        state.heldPlace.resize(state.values.size(), -1);
    int &place = state.heldPlace[size_t(index)];
    if (place >= 0) {
        Utils::AssignValue(state.held[size_t(place)].value, value);
        return;
    }
    place = int(state.held.size());
    state.held.push_back({index, value});
}

void DeviceLiveData::PassHeldOn()
{
    State_t &state = *m_pState;
    if (state.held.empty())
        return;
    // The writes run bindings, which may hold values again (a binding that changed the row): those
    // wait in the emptied list.
    std::vector<State_t::Held_t> passing;
    passing.swap(state.held);
    for (const State_t::Held_t &held : passing)
        state.heldPlace[size_t(held.index)] = -1;
    // A pass from inside a binding that the writes of another ran (a check-out) sets only what was held
    // since; the outer pass goes on with its own list afterwards.
    State_t::Pass_t pass{&passing, 0, state.pass};
    state.pass = &pass;
    // The list may be cut short meanwhile (DropHeld), never grown.
    while (pass.next < passing.size()) {
        const State_t::Held_t &held = passing[pass.next++];
        Assign(held.index, held.value);
    }
    state.pass = pass.outer;
    passing.clear();
    if (state.held.empty())
        state.held.swap(passing);
}

void DeviceLiveData::DropHeld()
{
    State_t &state = *m_pState;
    for (const State_t::Held_t &held : state.held)
        state.heldPlace[size_t(held.index)] = -1;
    state.held.clear();
    // The passes in progress set nothing more.
    for (State_t::Pass_t *pass = state.pass; pass; pass = pass->outer) {
        if (pass->list->size() > pass->next)
            pass->list->erase(pass->list->begin() + qsizetype(pass->next), pass->list->end());
    }
}

bool DeviceLiveData::HasHeld() const
{
    return !m_pState->held.empty();
}

bool DeviceLiveData::IsQueued() const
{
    return m_pState->fQueued;
}

void DeviceLiveData::SetQueued(bool fQueued)
{
    m_pState->fQueued = fQueued;
}

int DeviceLiveData::IndexForInsert(const QString &key)
{
    const int index = IndexIn(m_pState->layout, key);
    if (index >= 0)
        return index;
    // A name outside the layout: the object moves to the layout with that name added at the end,
    // where every index it had stays.
    QStringList names = m_pState->layout->names;
    names << key;
    m_pState->SetLayout(ExactLayout(names));
    return int(names.size()) - 1;
}

void DeviceLiveData::insert(const QString &key, const QVariant &value)
{
    if (IsReservedName(key)) {
        WarnRefusedName(key);
        return;
    }
    Assign(IndexForInsert(key), value);
}

void DeviceLiveData::insert(const QVariantHash &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (IsReservedName(it.key())) {
            WarnRefusedName(it.key());
            return;
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        Assign(IndexForInsert(it.key()), it.value());
}

QVariant DeviceLiveData::value(const QString &key) const
{
    const int index = IndexIn(m_pState->layout, key);
    return index >= 0 ? m_pState->values[size_t(index)] : QVariant();
}

bool DeviceLiveData::contains(const QString &key) const
{
    const int index = IndexIn(m_pState->layout, key);
    return index >= 0 && m_pState->given[size_t(index)];
}

QStringList DeviceLiveData::keys() const
{
    QStringList names;
    names.reserve(qsizetype(m_pState->order.size()));
    for (const int index : m_pState->order)
        names << m_pState->layout->names.at(index);
    return names;
}

int DeviceLiveData::count() const
{
    return int(m_pState->order.size());
}

void DeviceLiveData::clear(const QString &key)
{
    // A refused name is no property to clear, as in QQmlPropertyMap.
    if (IsReservedName(key))
        return;
    Assign(IndexForInsert(key), QVariant());
}

QVariant DeviceLiveData::updateValue(const QString &, const QVariant &input)
{
    return input;
}

// What QML writes, with the entry and element objects that it read out of live objects turned back
// into the maps they stand for (as the maps QML read before were copies that it wrote back as maps).
QVariant DeviceLiveData::PlainValue(const QVariant &value)
{
    switch (Utils::TypeIdOf(value)) {
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &element : list)
            element = PlainValue(element);
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (QVariant &element : map)
            element = PlainValue(element);
        return map;
    }
    default: break;
    }
    if (!value.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return value;
    QObject *object = value.value<QObject *>();
    if (const auto *attribute = qobject_cast<const LiveAttribute *>(object))
        return attribute->Map();
    const auto *element = qobject_cast<const DeviceLiveData *>(object);
    if (!element || !element->m_fElement)
        return value;
    QVariantMap map;
    for (const QString &key : element->keys()) {
        if (key != s_szKeyName)
            map.insert(key, element->value(key));
    }
    return map;
}

void DeviceLiveData::WriteFromQml(int index, const QVariant &input)
{
    State_t &state = *m_pState;
    const size_t slot = size_t(index);
    QVariant value = PlainValue(input);
    // QML writes a script array as a script value: one of this object's arrays goes in as a new
    // conversion of the list it stands for, as the array that QML read before was one.
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue script = value.value<QJSValue>();
        for (size_t i = 0; i < state.live.size(); ++i) {
            const LiveSlot_t *live = state.live[i].get();
            if (live && live->engine && live->fArrayCurrent && script.strictlyEquals(live->array)) {
                value = QVariant::fromValue(live->engine->toScriptValue(state.values[i]));
                break;
            }
        }
    }
    if (state.given[slot] && Utils::IsSameValue(state.values[slot], value))
        return;
    const QString key = state.layout->names.at(index);
    const QVariant accepted = updateValue(key, value);
    Assign(index, accepted);
    emit valueChanged(key, accepted);
}

} // namespace Orvo
