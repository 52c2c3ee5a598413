#pragma once

#include "core/qml/Store.h"
#include "stores/MaintenanceTool.h"
#include "stores/OrderedFileWriter.h"
#include "stores/SessionStoreCreators.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QJSValue>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <array>
#include <memory>

namespace Orvo {

// The root store of the application: a process-wide singleton (GetInstance) that owns the six
// session stores, the session file and the application-data file.
//
// Construction creates the session stores as QObject children, in the order transmitter, channel,
// frequency, receiver, group, note (the order in which they receive every action, before the
// application store itself), registers them by store id in the session registry and wires their
// signals to one another. InitializeApplication then loads the application data, applies the UI
// scale bounds of the command line and loads the last session (or starts a new one); only after that
// does a change of the application store's settings rewrite the application-data file, and a change
// of any session store mark the session out of date. A change's content is taken at once and written
// on the background pool, newest last, so that the GUI thread never waits for the disk (a zoom step
// would otherwise wait for the committed file); the store's destruction waits for those writes.
//
// Both files are compact JSON objects with one member per registered hydrator, keyed by store id, in
// key order. Writes go through a temporary file that replaces the old one only when the whole write
// succeeded, so a failed save leaves the previous file as it was; reads of a missing, empty or
// damaged file leave the stores as they are and report it. So does a read of a file larger than
// s_nMaxFileSize, and of a JSON file that is not one of these files: one that holds none of the
// registry's store ids, or whose entry for a store is not an object (a file that lacks some stores
// still loads, those stores taking their defaults).
//
// The settings: "sessionFileName" (the active session file), "themeName", "scaleFactor" (the zoom of
// the channel grid, within bounds the command line may set) and "advancedGroupControl". The update
// check runs the maintenance tool on a worker thread and reports through a future watcher.
//
// Everything but the update check runs on the GUI thread. Failures are logged and returned as false;
// nothing throws.
class AppStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QString VersionFull READ GetVersionStringFull CONSTANT)
    Q_PROPERTY(QDateTime BuildDate READ GetBuildDate CONSTANT)
    Q_PROPERTY(QString QtVersion READ GetQtVersion CONSTANT)
    Q_PROPERTY(QString CopyrightString READ GetCopyrightString CONSTANT)
    Q_PROPERTY(QString OrganizationName READ GetOrganizationName CONSTANT)
    Q_PROPERTY(QString ProductWebPage READ GetProductWebPage CONSTANT)
    Q_PROPERTY(bool isAppUpdateAvailble READ IsAppUpdateAvailable NOTIFY isAppUpdateAvailableChanged)
    Q_PROPERTY(bool isSessionOutOfDate READ IsSessionOutOfDate NOTIFY isSessionOutOfDateChanged)
    Q_PROPERTY(QVariantMap AppOptions READ GetAppOptions CONSTANT)

public:
    struct Attributes
    {
        struct Item
        {
            inline static const QString s_szSessionFileName = QStringLiteral("sessionFileName");
            inline static const QString s_szThemeName = QStringLiteral("themeName");
            inline static const QString szScaleFactor = QStringLiteral("scaleFactor");
            inline static const QString szAdvancedGroupControl = QStringLiteral("advancedGroupControl");
        };
    };

    using StoreKind_e = SessionStoreCreators::Kind;
    // Store id to hydrator; walked in key order (ordinal, case-sensitive).
    using Hydrators_t = QMap<QString, Hydrator *>;

    inline static const QString s_szStoreId = QStringLiteral("appStore");
    static constexpr int s_nStoreVersion = 1;

    inline static const QString s_szAppDataFileBaseName = QStringLiteral("SVDataFile");
    inline static const QString s_szAppDataFileExtension = QStringLiteral("svd");
    inline static const QString s_szSessionFileExtension = QStringLiteral("svs");
    // The largest session or application-data file that is read: a show of 1000 channels saves to
    // under 1 MB, and a larger file would hold the GUI thread and take memory many times its size
    // before it failed or loaded.
    static constexpr qint64 s_nMaxFileSize = 32 * 1024 * 1024;

    // The default bounds and step of "scaleFactor", and its first value.
    static constexpr double s_dDefaultScaleFactor = 1.4;
    static constexpr double s_dDefaultScaleFactorMin = 0.2;
    static constexpr double s_dDefaultScaleFactorMax = 5.0;
    static constexpr double s_dDefaultScaleFactorStep = 0.2;

    // The one instance with the session stores of the program, created on the first call and
    // destroyed at process exit.
    static AppStore *GetInstance();

    ~AppStore() override;

    QString GetId() const override;
    int GetVersion() const override;

    // The session stores; null for a kind that this build does not have.
    Store *GetSessionStore(StoreKind_e kind) const;
    Store *GetTransmitterStore() const { return GetSessionStore(StoreKind_e::Transmitter); }
    Store *GetChannelStore() const { return GetSessionStore(StoreKind_e::Channel); }
    Store *GetFrequencyStore() const { return GetSessionStore(StoreKind_e::Frequency); }
    Store *GetReceiverStore() const { return GetSessionStore(StoreKind_e::Receiver); }
    Store *GetGroupStore() const { return GetSessionStore(StoreKind_e::Group); }
    Store *GetNoteStore() const { return GetSessionStore(StoreKind_e::Note); }

    // Application data, UI scale, last session or a new one; then the change signals. Called once,
    // by the entry point.
    void InitializeApplication();

    // The maker's folder ("Orvo") and the application's folder ("Orvo/Sonavik") in the writable
    // generic data location, created when missing; and the application-data file in it, created
    // empty when missing. Empty when the platform has no such location.
    static QString GetOrvoDataLocation();
    static QString GetAppDataLocation();
    static QString GetAppDataFilename();

    bool LoadAppData();
    // Writes the application data now and returns whether the file was written.
    bool SaveAppData();
    // Waits until the application data that changes of the settings queued is on disk; true when
    // the last write succeeded.
    bool FlushAppData();

    // Loads every session store from the file; clears the out-of-date flag when that worked. The
    // active session file name stays as it is.
    bool LoadSession(const QString &sPath);
    // Every session store back to its defaults, no active session file, not out of date.
    void NewSession();
    // Saves every session store to the file ("" and "undefined" are refused); clears the
    // out-of-date flag only when the file was written.
    bool SaveSession(const QString &sPath);

    void SetSessionFileName(const QString &sPath);
    Q_INVOKABLE QString GetSessionFileName() const;
    Q_INVOKABLE bool HasActiveSessionFile() const;
    Q_INVOKABLE QString GetSessionFileExtension() const;

    bool IsSessionOutOfDate() const { return m_fSessionOutOfDate; }
    void SetSessionOutOfDate(bool fOutOfDate);

    bool IsAppUpdateAvailable() const { return m_fAppUpdateAvailable; }

    // The file writer and reader of both files.
    static bool SaveFromHydrators(const QString &sPath, const Hydrators_t &hydrators);
    static QByteArray DehydrateToJson(const Hydrators_t &hydrators);
    static bool LoadToHydrators(const QString &sPath, const Hydrators_t &hydrators);

    // Applies "--scale-factor" ("minimum:maximum:step") to the bounds of "scaleFactor" and brings
    // the factor into them. Anything but three numbers with the minimum below the maximum and a
    // positive step gives the default bounds.
    void SetUiScaleFactors();
    void IncreaseScaleFactor();
    void DecreaseScaleFactor();
    void ToggleAdvancedGroupControl();

    // Starts an update check on the application thread pool unless one is running.
    void CheckForAppUpdate();
    // Starts the maintenance tool's installer; false when the build has no tool or it did not start.
    Q_INVOKABLE bool StartAppUpdate();

    static QString GetAppName();
    static QString GetVersionStringFull();
    static QDateTime GetBuildDate();
    static QString GetQtVersion();
    static QString GetCopyrightString();
    static QString GetOrganizationName();
    // The address of the product's web page (a build setting; empty when the build names none).
    static QString GetProductWebPage();
    static QVariantMap GetAppOptions();

Q_SIGNALS:
    void isAppUpdateAvailableChanged();
    void isSessionOutOfDateChanged();
    // The application is to end with that return code.
    void closing(int returnCode);

protected:
    // A further application store, with the session stores of the creators and that maintenance
    // tool; the process-wide one comes from GetInstance. It shares the data folder and files.
    explicit AppStore(const SessionStoreCreators &creators, const MaintenanceTool &maintenanceTool = MaintenanceTool());

    void CreateStoreAttributes() override;
    void OnDispatched(const QString &szType, const QJSValue &message) override;

private Q_SLOTS:
    void OnSessionDataChanged();
    void OnAppDataChanged();
    void OnAppUpdateCheckFinished();

private:
    void CreateSessionStores(const SessionStoreCreators &creators);
    void ConnectSessionStores();
    void StepScaleFactor(int nSteps);
    // Queues the application data's current content for the background write.
    void PostAppData();

    std::array<Store *, 6> m_sessionStores{};
    Hydrators_t m_SessionHydrators;
    Hydrators_t m_AppDataHydrators;
    bool m_fAppUpdateAvailable = false;
    QFutureWatcher<bool> m_updateWatcher;
    bool m_fSessionOutOfDate = false;
    const MaintenanceTool m_maintenanceTool;
    // Made at the first save; its destructor waits for what was queued.
    std::unique_ptr<OrderedFileWriter> m_pAppDataWriter;
};

} // namespace Orvo
