#include "stores/AppStore.h"

#include "core/AppOptions.h"
#include "core/BackgroundPool.h"
#include "core/JsonReader.h"
#include "core/ThreadHandOff.h"
#include "stores/ActionMessage.h"
#include "stores/AppActionTypes.h"
#include "stores/SonavikOptions.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QMetaMethod>
#include <QStandardPaths>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

#ifndef SONAVIK_ORGANIZATION_NAME
#define SONAVIK_ORGANIZATION_NAME "orvo.example"
#endif
#ifndef SONAVIK_PRODUCT_WEB_PAGE
#define SONAVIK_PRODUCT_WEB_PAGE ""
#endif
#ifndef SONAVIK_COPYRIGHT
#define SONAVIK_COPYRIGHT "Copyright (C) Orvo. All rights reserved."
#endif

namespace Orvo {

namespace {

using Kind = SessionStoreCreators::Kind;
using Item = AppStore::Attributes::Item;
using SubItem = MapAttributeItem::Item::SubItem;

const QString sAppName = QStringLiteral("Sonavik");
const QString sVersionFull = QStringLiteral("2.11.0.2");
const QString sOrvoFolder = QStringLiteral("/Orvo");
const QString sAppFolderPattern = QStringLiteral("/%1");
const QString sAppDataFilePattern = QStringLiteral("/%1.%2");
const QString sUndefinedSessionName = QStringLiteral("undefined");
const QChar cScaleFactorSeparator = QLatin1Char(':');

// The wiring between the session stores, made when the application store is built. A row connects
// a signal of one store to a slot (or a signal) of another; the methods are found by name in the
// stores' meta-objects and must agree in their parameter types (the receiver may take fewer). A row
// whose two stores both exist but lack a fitting pair of methods is reported as a warning; a row
// naming a store that the build does not have is left out. All stores live on the GUI thread, so
// the automatic rows deliver at once; the removal of a receiver reaches the transmitter store only
// after the current event. The payload rows carry device payloads between the transmitter store and
// the receiver store, the receiver being its slot transmitters' gateway.
struct StoreConnection_t
{
    Kind sender;
    const char *szSignal;
    Kind receiver;
    const char *szMethod;
    Qt::ConnectionType type;
};

const StoreConnection_t s_StoreConnections[] = {
    {Kind::Receiver, "ReceiverDeviceAdded", Kind::Channel, "OnReceiverDeviceAdded", Qt::AutoConnection},
    {Kind::Receiver, "ReceiverDeviceRemoved", Kind::Channel, "OnReceiverDeviceRemoved", Qt::AutoConnection},
    {Kind::Receiver, "ReceiverDeviceAttributeUpdated", Kind::Channel, "OnReceiverAttributeUpdated", Qt::AutoConnection},
    {Kind::Receiver, "ReceiverDeviceRemoved", Kind::Transmitter, "OnReceiverDeviceRemoved", Qt::QueuedConnection},
    {Kind::Transmitter, "TransmitterDeviceAdded", Kind::Channel, "OnTransmitterDeviceAdded", Qt::AutoConnection},
    {Kind::Transmitter, "TransmitterDeviceRemoved", Kind::Channel, "OnTransmitterDeviceRemoved", Qt::AutoConnection},
    {Kind::Transmitter, "TransmitterDeviceAttributeUpdated", Kind::Channel, "OnTransmitterAttributeUpdated",
     Qt::AutoConnection},
    {Kind::Transmitter, "PayloadFromStore", Kind::Receiver, "PayloadToStore", Qt::AutoConnection},
    {Kind::Receiver, "PayloadFromStore", Kind::Transmitter, "PayloadToStore", Qt::AutoConnection},
};

// The session stores whose persisted-data changes mark the session out of date, in the order in
// which they are connected.
const Kind s_SessionDataSenders[] = {Kind::Channel,   Kind::Transmitter, Kind::Receiver,
                                     Kind::Frequency, Kind::Group,       Kind::Note};

// Creates the folder with its missing parents unless the path is empty or the folder exists.
void MakeFolder(const QString &sPath)
{
    if (!sPath.isEmpty() && !QDir(sPath).exists())
        QDir().mkpath(sPath);
}

// The methods of the object's class with that name: signals only, or slots and signals.
QList<QMetaMethod> MethodsNamed(const QObject *pObject, const char *szName, bool fSignalsOnly)
{
    QList<QMetaMethod> methods;
    const QMetaObject *pMeta = pObject->metaObject();
    for (int i = 0; i < pMeta->methodCount(); ++i) {
        const QMetaMethod method = pMeta->method(i);
        const bool fKind =
            method.methodType() == QMetaMethod::Signal || (!fSignalsOnly && method.methodType() == QMetaMethod::Slot);
        if (fKind && method.name() == szName)
            methods.append(method);
    }
    return methods;
}

// Whether the method can take the signal's arguments: the same types, position by position, for
// as many parameters as the method has. Types are compared as types, so a typedef spelled with or
// without its namespace fits.
bool ParametersFit(const QMetaMethod &signal, const QMetaMethod &method)
{
    if (method.parameterCount() > signal.parameterCount())
        return false;
    for (int i = 0; i < method.parameterCount(); ++i) {
        const QMetaType signalType = signal.parameterMetaType(i);
        const QMetaType methodType = method.parameterMetaType(i);
        const bool fSame = signalType.isValid() && methodType.isValid()
                               ? signalType == methodType
                               : signal.parameterTypeName(i) == method.parameterTypeName(i);
        if (!fSame)
            return false;
    }
    return true;
}

bool ConnectByName(Store *pSender, const char *szSignal, Store *pReceiver, const char *szMethod,
                   Qt::ConnectionType type)
{
    const QList<QMetaMethod> senderSignals = MethodsNamed(pSender, szSignal, true);
    const QList<QMetaMethod> receiverMethods = MethodsNamed(pReceiver, szMethod, false);
    for (const QMetaMethod &signal : senderSignals) {
        for (const QMetaMethod &method : receiverMethods) {
            if (ParametersFit(signal, method))
                return static_cast<bool>(
                    QMetaObject::connect(pSender, signal.methodIndex(), pReceiver, method.methodIndex(), type));
        }
    }
    return false;
}

// At most nLimit + 1 bytes of an open file, so that a caller sees a file over the limit by its size:
// as many as the file claims and one more (to see that it grew meanwhile), read on in larger pieces
// while the buffer fills (a file that grew, or a special file, which claims no size). The buffer is
// no larger than that: one of the limit, at every load, would be new memory of its own whose every
// page that the read touched the system would have to fault in. Whatever was read before an error
// is what the file gave.
QByteArray ReadAtMost(QFile &file, qint64 nLimit)
{
    constexpr qint64 nPiece = 64 * 1024;
    const qint64 nClaimed = std::clamp<qint64>(file.size(), 0, nLimit);
    QByteArray content(nClaimed + 1, Qt::Uninitialized);
    qint64 nRead = 0;
    for (;;) {
        const qint64 nGot = file.read(content.data() + nRead, content.size() - nRead);
        if (nGot <= 0)
            break;
        nRead += nGot;
        if (nRead < content.size())
            continue;
        if (nRead > nLimit)
            break;
        content.resize(std::min(nLimit + 1, std::max(2 * nRead, nRead + nPiece)));
    }
    content.truncate(nRead);
    return content;
}

} // namespace

AppStore *AppStore::GetInstance()
{
    // Function-local static: created on first use, destroyed at process exit before the action
    // creator and the logger store, which were created before it.
    static AppStore s_instance(SessionStoreCreators::ForThisBuild());
    return &s_instance;
}

AppStore::AppStore(const SessionStoreCreators &creators, const MaintenanceTool &maintenanceTool)
    : Store(s_szStoreId, s_nStoreVersion, nullptr), m_maintenanceTool(maintenanceTool)
{
    CreateSessionStores(creators);

    // The stores are the core's: a QML engine that is handed one never deletes it.
    for (Store *pStore : m_sessionStores) {
        if (pStore)
            QJSEngine::setObjectOwnership(pStore, QJSEngine::CppOwnership);
    }

    for (Store *pStore : m_sessionStores) {
        if (!pStore)
            continue;
        const QString szId = pStore->GetId();
        if (m_SessionHydrators.contains(szId)) {
            qWarning() << QStringLiteral("Duplicate session store id, the store is not saved") << ": " << szId;
            continue;
        }
        m_SessionHydrators.insert(szId, pStore);
    }
    m_AppDataHydrators.insert(s_szStoreId, this);

    Init();

    ConnectSessionStores();
    connect(&m_updateWatcher, &QFutureWatcher<bool>::finished, this, &AppStore::OnAppUpdateCheckFinished);
}

AppStore::~AppStore()
{
    // A check that is still running ends on its own thread; its result is no longer wanted.
    disconnect(&m_updateWatcher, nullptr, this, nullptr);
    // Nothing that the session stores do while they go (with their QObject parent, after this
    // destructor) may reach the half-destroyed application store.
    for (Store *pStore : m_sessionStores) {
        if (pStore)
            disconnect(pStore, nullptr, this, nullptr);
    }
    m_SessionHydrators.clear();
    m_AppDataHydrators.clear();
}

void AppStore::CreateSessionStores(const SessionStoreCreators &creators)
{
    for (const Kind kind : SessionStoreCreators::CreationOrder()) {
        Store *pStore = creators.Create(kind, this);
        if (!pStore)
            continue;
        // The dispatch order is the order of the children: a store is a child from its creation on.
        if (pStore->parent() != this)
            pStore->setParent(this);
        if (pStore->GetId() != SessionStoreCreators::GetStoreId(kind))
            qWarning() << QStringLiteral("Session store with an unexpected id") << ": " << pStore->GetId()
                       << SessionStoreCreators::GetStoreId(kind);
        m_sessionStores[static_cast<size_t>(kind)] = pStore;
    }
}

void AppStore::ConnectSessionStores()
{
    for (const StoreConnection_t &row : s_StoreConnections) {
        Store *pSender = GetSessionStore(row.sender);
        Store *pReceiver = GetSessionStore(row.receiver);
        if (!pSender || !pReceiver)
            continue;
        if (!ConnectByName(pSender, row.szSignal, pReceiver, row.szMethod, row.type))
            qWarning() << QStringLiteral("Failed to connect the session stores") << ": "
                       << QStringLiteral("%1::%2 -> %3::%4")
                              .arg(pSender->GetId(), QString::fromLatin1(row.szSignal), pReceiver->GetId(),
                                   QString::fromLatin1(row.szMethod));
    }
}

Store *AppStore::GetSessionStore(StoreKind_e kind) const
{
    return m_sessionStores[static_cast<size_t>(kind)];
}

QString AppStore::GetId() const
{
    return s_szStoreId;
}

int AppStore::GetVersion() const
{
    return s_nStoreVersion;
}

void AppStore::CreateStoreAttributes()
{
    m_pStoreAttributes->AddConfig(Item::s_szSessionFileName, AttributeItem::String);
    m_pStoreAttributes->AddConfig(Item::s_szThemeName, AttributeItem::String);
    m_pStoreAttributes->AddConfig(Item::szScaleFactor, AttributeItem::Real, s_dDefaultScaleFactor);
    m_pStoreAttributes->AddConfig(Item::szAdvancedGroupControl, AttributeItem::Boolean, false);
    m_pStoreAttributes->SetSubItemValues(
        {
            AttributeItem::SubItemView_t(Item::szScaleFactor, SubItem::sValueMin, s_dDefaultScaleFactorMin),
            AttributeItem::SubItemView_t(Item::szScaleFactor, SubItem::sValueMax, s_dDefaultScaleFactorMax),
            AttributeItem::SubItemView_t(Item::szScaleFactor, SubItem::sValueStep, s_dDefaultScaleFactorStep),
        },
        false);
}

void AppStore::InitializeApplication()
{
    LoadAppData();
    SetUiScaleFactors();

    const QString sSessionFileName = GetSessionFileName();
    if (sSessionFileName.isEmpty() || !LoadSession(sSessionFileName))
        NewSession();

    // Only from here on: what the steps above changed is neither saved nor a change of the session.
    connect(this, &Store::hydratableDataChanged, this, &AppStore::OnAppDataChanged, Qt::UniqueConnection);
    for (const Kind kind : s_SessionDataSenders) {
        if (Store *pStore = GetSessionStore(kind))
            connect(pStore, &Store::hydratableDataChanged, this, &AppStore::OnSessionDataChanged, Qt::UniqueConnection);
    }
}

QString AppStore::GetOrvoDataLocation()
{
    static const QString s_sPath = [] {
        const QString sBase = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return sBase.isEmpty() ? QString() : sBase + sOrvoFolder;
    }();
    MakeFolder(s_sPath);
    return s_sPath;
}

QString AppStore::GetAppDataLocation()
{
    static const QString s_sPath = [] {
        const QString sOrvo = GetOrvoDataLocation();
        return sOrvo.isEmpty() ? QString() : sOrvo + sAppFolderPattern.arg(sAppName);
    }();
    MakeFolder(s_sPath);
    return s_sPath;
}

QString AppStore::GetAppDataFilename()
{
    const QString sFolder = GetAppDataLocation();
    if (sFolder.isEmpty())
        return QString();
    const QString sFileName = sFolder + sAppDataFilePattern.arg(s_szAppDataFileBaseName, s_szAppDataFileExtension);
    // Creates an empty file when there is none; an existing file is left alone.
    QFile file(sFileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
    return sFileName;
}

bool AppStore::LoadAppData()
{
    qDebug() << QStringLiteral("Loading application data file");
    return LoadToHydrators(GetAppDataFilename(), m_AppDataHydrators);
}

bool AppStore::SaveAppData()
{
    PostAppData();
    return m_pAppDataWriter->Wait();
}

bool AppStore::FlushAppData()
{
    return m_pAppDataWriter ? m_pAppDataWriter->Wait() : true;
}

void AppStore::PostAppData()
{
    qDebug() << QStringLiteral("Saving application data file");
    if (!m_pAppDataWriter)
        m_pAppDataWriter = std::make_unique<OrderedFileWriter>(GetAppDataFilename());
    m_pAppDataWriter->Post(DehydrateToJson(m_AppDataHydrators));
}

bool AppStore::LoadSession(const QString &sPath)
{
    qInfo() << QStringLiteral("Loading session file") << ": " << sPath;
    const bool fLoaded = LoadToHydrators(sPath, m_SessionHydrators);
    if (fLoaded)
        SetSessionOutOfDate(false);
    return fLoaded;
}

void AppStore::NewSession()
{
    for (Hydrator *pHydrator : std::as_const(m_SessionHydrators))
        pHydrator->Rehydrate(QVariantMap());
    SetSessionFileName(QStringLiteral(""));
    SetSessionOutOfDate(false);
}

bool AppStore::SaveSession(const QString &sPath)
{
    if (sPath.isEmpty() || sPath == sUndefinedSessionName) {
        qWarning() << QStringLiteral("Invalid session file name requested");
        return false;
    }
    qInfo() << QStringLiteral("Saving session file") << ": " << sPath;
    if (!SaveFromHydrators(sPath, m_SessionHydrators))
        return false;
    SetSessionOutOfDate(false);
    return true;
}

void AppStore::SetSessionFileName(const QString &sPath)
{
    RequestSetConfig(Item::s_szSessionFileName, sPath);
}

QString AppStore::GetSessionFileName() const
{
    if (!m_pStoreAttributes->Contains(Item::s_szSessionFileName)) {
        qWarning() << QStringLiteral("No matching attribute item key") << ": " << Item::s_szSessionFileName;
        return QString();
    }
    return m_pStoreAttributes->GetValue(Item::s_szSessionFileName).toString();
}

bool AppStore::HasActiveSessionFile() const
{
    return !GetSessionFileName().isEmpty();
}

QString AppStore::GetSessionFileExtension() const
{
    return s_szSessionFileExtension;
}

void AppStore::SetSessionOutOfDate(bool fOutOfDate)
{
    if (m_fSessionOutOfDate == fOutOfDate)
        return;
    m_fSessionOutOfDate = fOutOfDate;
    emit isSessionOutOfDateChanged();
}

void AppStore::OnSessionDataChanged()
{
    SetSessionOutOfDate(true);
}

void AppStore::OnAppDataChanged()
{
    PostAppData();
}

bool AppStore::SaveFromHydrators(const QString &sPath, const Hydrators_t &hydrators)
{
    return OrderedFileWriter::WriteFileAtomically(sPath, DehydrateToJson(hydrators));
}

QByteArray AppStore::DehydrateToJson(const Hydrators_t &hydrators)
{
    QVariantMap content;
    for (auto it = hydrators.cbegin(); it != hydrators.cend(); ++it)
        content.insert(it.key(), it.value()->Dehydrate());
    return QJsonDocument(QJsonObject::fromVariantMap(content)).toJson(QJsonDocument::Compact);
}

bool AppStore::LoadToHydrators(const QString &sPath, const Hydrators_t &hydrators)
{
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << QStringLiteral("Failed to open file") << ": " << sPath;
        return false;
    }
    // Never more than the limit is read, whatever size the file claims (a special file claims none).
    if (file.size() > s_nMaxFileSize) {
        qWarning() << QStringLiteral("File is too large to load") << ": " << sPath << file.size() << s_nMaxFileSize;
        return false;
    }
    const QByteArray content = ReadAtMost(file, s_nMaxFileSize);
    if (content.size() > s_nMaxFileSize) {
        qWarning() << QStringLiteral("File is too large to load") << ": " << sPath << content.size() << s_nMaxFileSize;
        return false;
    }
    if (content.isEmpty()) {
        qInfo() << QStringLiteral("File is empty") << ": " << sPath;
        return true;
    }
    file.close();

    QJsonParseError error;
    QVariant document;
    // "valueType" as the attributes hold it, so that the stores' trees take up the stored sub-item
    // maps instead of converting them in copies.
    if (!Json::Read(content, document, error, Json::ValueTypes_e::Unsigned)) {
        qWarning() << error.errorString() << ": " << sPath;
        return false;
    }

    // Only a file of this kind replaces what the stores hold: another JSON text (the other kind of
    // file, any other object, an array) would reset every store and become the file the next save
    // overwrites. Such a file holds none of the store ids, or something other than an object under
    // one of them. JSON nulls arrive as invalid values, and are no object either.
    const QVariantMap map = document.typeId() == QMetaType::QVariantMap ? document.toMap() : QVariantMap();
    bool fHoldsAStore = false;
    for (auto it = hydrators.cbegin(); it != hydrators.cend(); ++it) {
        const auto found = map.constFind(it.key());
        if (found == map.cend())
            continue;
        if (found->typeId() != QMetaType::QVariantMap) {
            qWarning() << QStringLiteral("File is not of this kind, its entry is no object") << ": " << sPath
                       << it.key();
            return false;
        }
        fHoldsAStore = true;
    }
    if (!fHoldsAStore) {
        qWarning() << QStringLiteral("File is not of this kind, it holds none of its stores") << ": " << sPath;
        return false;
    }
    // The reader gives every JSON null as an invalid value already: no store needs to look for one.
    const Hydrator::NullFreeScope nullFree;
    for (auto it = hydrators.cbegin(); it != hydrators.cend(); ++it) {
        const auto found = map.constFind(it.key());
        it.value()->Rehydrate(found != map.cend() ? *found : QVariant(QVariantMap()));
    }
    return true;
}

void AppStore::SetUiScaleFactors()
{
    const QString sOption = AppOptions::GetInstance().GetValue(SonavikOptions::ScaleFactor::s_sOptionId);
    const QStringList parts = sOption.split(cScaleFactorSeparator, Qt::KeepEmptyParts);

    double dMin = s_dDefaultScaleFactorMin;
    double dMax = s_dDefaultScaleFactorMax;
    double dStep = s_dDefaultScaleFactorStep;
    if (parts.size() == 3) {
        bool fMinOk = false;
        bool fMaxOk = false;
        bool fStepOk = false;
        const double dGivenMin = parts.at(0).toDouble(&fMinOk);
        const double dGivenMax = parts.at(1).toDouble(&fMaxOk);
        const double dGivenStep = parts.at(2).toDouble(&fStepOk);
        if (fMinOk && fMaxOk && fStepOk) {
            // Bounds that hold no range, or a step that goes nowhere, would pin or break the zoom.
            const bool fUsable = std::isfinite(dGivenMin) && std::isfinite(dGivenMax) && std::isfinite(dGivenStep)
                                 && dGivenMin < dGivenMax && dGivenStep > 0.0;
            if (fUsable) {
                dMin = dGivenMin;
                dMax = dGivenMax;
                dStep = dGivenStep;
            } else {
                qWarning() << QStringLiteral("Invalid scale factor limits, the defaults apply") << ": " << sOption;
            }
        }
    }

    m_pStoreAttributes->SetSubItemValues(
        {
            AttributeItem::SubItemView_t(Item::szScaleFactor, SubItem::sValueMin, dMin),
            AttributeItem::SubItemView_t(Item::szScaleFactor, SubItem::sValueMax, dMax),
            AttributeItem::SubItemView_t(Item::szScaleFactor, SubItem::sValueStep, dStep),
        },
        false);

    const double dValue = m_pStoreAttributes->GetValue(Item::szScaleFactor).toDouble();
    const double dBounded = dMin > dValue ? dMin : (dValue > dMax ? dMax : dValue);
    m_pStoreAttributes->SetValue(Item::szScaleFactor, dBounded);
}

void AppStore::StepScaleFactor(int nSteps)
{
    // The request is validated like any other: the factor stays on the step grid and in bounds.
    const double dValue = m_pStoreAttributes->GetValue(Item::szScaleFactor).toDouble();
    const double dStep = m_pStoreAttributes->GetSubItemValue(Item::szScaleFactor, SubItem::sValueStep).toDouble();
    RequestSetConfig(Item::szScaleFactor, dValue + nSteps * dStep);
}

void AppStore::IncreaseScaleFactor()
{
    StepScaleFactor(1);
}

void AppStore::DecreaseScaleFactor()
{
    StepScaleFactor(-1);
}

void AppStore::ToggleAdvancedGroupControl()
{
    RequestSetConfig(Item::szAdvancedGroupControl,
                     !m_pStoreAttributes->GetValue(Item::szAdvancedGroupControl).toBool());
}

void AppStore::CheckForAppUpdate()
{
    if (m_updateWatcher.isRunning())
        return;
    // The worker gets copies of all it reads, so that it never touches the store. The check gives up
    // on the pool's stop flag: a user who quits while the tool runs does not wait for it.
    const QString sTempRepository = AppOptions::GetInstance().GetValue(SonavikOptions::TempRepository::s_sOptionId);
    const MaintenanceTool tool = m_maintenanceTool;
    m_updateWatcher.setFuture(QtConcurrent::run(&Utils::BackgroundPool(), Utils::HandOff([tool, sTempRepository]() {
        return tool.CheckForUpdates(sTempRepository);
    })));
}

void AppStore::OnAppUpdateCheckFinished()
{
    const QFuture<bool> future = m_updateWatcher.future();
    const bool fAvailable = future.isValid() && future.resultCount() > 0 && future.result();
    if (fAvailable == m_fAppUpdateAvailable)
        return;
    m_fAppUpdateAvailable = fAvailable;
    emit isAppUpdateAvailableChanged();
}

bool AppStore::StartAppUpdate()
{
    return m_maintenanceTool.StartUpdater();
}

void AppStore::OnDispatched(const QString &szType, const QJSValue &message)
{
    using ActionMessage::Has;
    using ActionMessage::Text;
    const QString szFileUrl = QStringLiteral("fileUrlString");

    if (szType == AppActionTypes::CheckForAppUpdate) {
        CheckForAppUpdate();
    } else if (szType == AppActionTypes::SaveSession) {
        if (HasActiveSessionFile())
            SaveSession(GetSessionFileName());
        else
            qWarning() << QStringLiteral("No active session file");
    } else if (szType == AppActionTypes::SaveAsSession) {
        if (!Has(message, {szFileUrl}))
            return;
        const QString sPath = ActionMessage::LocalFile(Text(message, szFileUrl));
        if (sPath.isEmpty()) {
            qWarning() << QStringLiteral("Unable to save a non-local session file");
            return;
        }
        SetSessionFileName(sPath);
        SaveSession(GetSessionFileName());
    } else if (szType == AppActionTypes::SaveAppData) {
        // The application-data file is saved at every change.
    } else if (szType == AppActionTypes::LoadSession) {
        if (!Has(message, {szFileUrl}))
            return;
        const QString sPath = ActionMessage::LocalFile(Text(message, szFileUrl));
        if (sPath.isEmpty()) {
            qWarning() << QStringLiteral("Unable to load a non-local session file");
            return;
        }
        if (LoadSession(sPath))
            SetSessionFileName(sPath);
    } else if (szType == AppActionTypes::NewSession) {
        NewSession();
    } else if (szType == AppActionTypes::SetStoreConfigRequest) {
        ActionMessage::StoreConfigRequest_t request;
        if (ActionMessage::ReadStoreConfigRequest(message, s_szStoreId, ActionMessage::StoreConfigKeys_e::ItemAndValue,
                                                  request))
            RequestSetConfig(request.szItem, request.value);
    } else if (szType == AppActionTypes::CloseApplication) {
        emit closing(0);
    } else if (szType == AppActionTypes::IncreaseScaleFactor) {
        IncreaseScaleFactor();
    } else if (szType == AppActionTypes::DecreaseScaleFactor) {
        DecreaseScaleFactor();
    } else if (szType == AppActionTypes::ToggleAdvancedGroupControl) {
        ToggleAdvancedGroupControl();
    }
}

QString AppStore::GetAppName()
{
    return sAppName;
}

QString AppStore::GetVersionStringFull()
{
    return sVersionFull;
}

QDateTime AppStore::GetBuildDate()
{
    // The compiler writes the date as "Mmm dd yyyy" with the day padded by a blank below 10.
    const QString sDate = QString::fromLatin1(__DATE__).simplified();
    const QDate date = QLocale(QStringLiteral("en_US")).toDate(sDate, QStringLiteral("MMM d yyyy"));
    const QTime time = QTime::fromString(QString::fromLatin1(__TIME__), QStringLiteral("hh:mm:ss"));
    return QDateTime(date, time);
}

QString AppStore::GetQtVersion()
{
    return QStringLiteral(QT_VERSION_STR);
}

QString AppStore::GetCopyrightString()
{
    return QStringLiteral(SONAVIK_COPYRIGHT);
}

QString AppStore::GetOrganizationName()
{
    return QStringLiteral(SONAVIK_ORGANIZATION_NAME);
}

QString AppStore::GetProductWebPage()
{
    return QStringLiteral(SONAVIK_PRODUCT_WEB_PAGE);
}

QVariantMap AppStore::GetAppOptions()
{
    return AppOptions::GetInstance().GetParsedOptions();
}

} // namespace Orvo
