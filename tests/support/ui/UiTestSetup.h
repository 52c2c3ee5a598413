#pragma once

// The set-up of every Qt Quick Test program of the UI (QuickTestMain.cpp, made by
// sonavik_quick_tests): the program's start-up as the entry point runs it, but with the test's own
// message handling and event loop.
//
// Once the application object exists (applicationAvailable): HOME, XDG_DATA_HOME, XDG_CONFIG_HOME
// and XDG_CACHE_HOME point at a scratch folder of this test program, so that neither the
// application data, the log files, the sessions nor the Qt settings of the user are read or
// written; the serial-port list is empty, so the USB scanners open no port of the machine; the
// application's names, fonts and style are set; the QuickFlux and SortFilterProxyModel types are
// registered; and the logger store, the action creator and the application store (with its six
// session stores and their controllers and scanners) are made in the entry point's order and the
// application initialised and bound to the action creator. The log file is written, but the logger
// store is not installed as the message handler: the test's warnings stay Qt Quick Test's, so that
// `ignoreWarning` and `failOnWarning` work.
//
// For each QML engine (qmlEngineAvailable): the program's import paths, the action creator's
// signals dispatched through that engine's dispatcher, the ten root-context objects, and two more
// for the tests: "ActionRecorder" (ActionRecorder.h) and "StoreRows" (StoreRows.h).
//
// Ownership: the set-up object owns the action-type object, the recorder and the row writer; the
// stores are the program's process-wide singletons. Thread: the GUI thread.

#include "tests/support/ui/ActionRecorder.h"
#include "tests/support/ui/StoreRows.h"

#include <QObject>

#include <memory>

class QQmlEngine;
class QTemporaryDir;

namespace Orvo {
class AppActionTypes;
} // namespace Orvo

namespace TestSupport {

class UiTestSetup : public QObject
{
    Q_OBJECT

public:
    UiTestSetup();
    ~UiTestSetup() override;

    // The scratch folder that HOME points at (empty before applicationAvailable).
    static QString ScratchHome();

public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *pEngine);

private:
    std::unique_ptr<Orvo::AppActionTypes> m_pActionTypes;
    ActionRecorder m_recorder;
    StoreRows m_rows;
};

} // namespace TestSupport
