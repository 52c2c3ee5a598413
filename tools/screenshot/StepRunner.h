#pragma once

// Runs a list of steps against the program's windows, for screenshots, demonstrations and the
// tests that drive the real program: the program's own start-up (RunSonavik) with this runner
// beside it, installed when the application object is made.
//
// Steps, one a line (blank lines and lines starting with "#" are skipped). NAME is a path of
// objectNames, "outer/inner", each part a visible object below the one before it and the first
// searched in every visible window; "*" names any object, "{PROP=VALUE}" keeps the objects whose
// property path reads VALUE and "[N]" takes the N-th visible match (0-based, item-tree order):
// "channelStrip{channelLiveData.deviceAttributes.name.value=Lead}/gainSlider",
// "*{text=Save}", "channelStrip[2]/gainControl" (NamePath.h says how the search goes). The words
// of a step are separated by blanks, except inside a filter's braces.
//   wait MS                 let the program run for MS milliseconds
//   waitfor NAME [MS]       until an item or window of that name is visible (10 s at most)
//   expectabsent NAME [MS]  until no visible item or window of that name exists
//   expectcount NAME N [MS] until exactly N visible objects match the name ("channelStrip 8")
//   expect PATH VALUE [MS]  until a value reached from a root-context object reads as VALUE
//                           ("TransmitterStore.connectedGateways.count 2"; 10 s at most)
//   expectitem NAME PROP VALUE [MS]
//                           until the property PROP of that item (a dotted path, "text",
//                           "model.count", map keys and list indices too: PropertyPath.h) reads
//                           as VALUE (QVariant::toString; true/false for bools); VALUE is the
//                           rest of the line, and when it has several words the last one is the
//                           time-out if it is a number; in double quotes it may hold anything
//                           ("Stage-D1 / 1", "" for the empty text, \" and \\ inside)
//   expectchange NAME PROP [MS]
//                           until PROP differs from what it read when the item was first found
//   remember KEY NAME PROP  keeps what PROP of that item reads now under KEY
//   expectsame KEY NAME PROP [MS], expectdiff KEY NAME PROP [MS]
//                           until PROP reads as (or other than) what KEY keeps
//   click NAME              a left click at the centre of that item
//   dblclick NAME           a double click at its centre
//   rightclick NAME         a right click at its centre
//   clickat NAME X Y        a left click at X,Y in that item's own coordinates (before each
//                           click its window takes the keyboard, as a window manager gives it
//                           to a clicked window)
//   focus NAME              gives that item the active focus (and its window the keyboard)
//   key SEQUENCE            a key sequence ("Ctrl+S", "Escape", "a") to the window that has the
//                           keyboard, as a key press arrives from the window system
//   type TEXT               the rest of the line, typed character by character the same way
//   session FILE            load a session file (the LoadSession action, as the user does)
//   action NAME [ARGS]      send an action, its arguments a JSON array in the order of the
//                           action's parameters ("action ClearFreqInventory []",
//                           "action RemoveSceneFromInventory [\"scene-1\"]")
//   device LINE             sends LINE to the device host's control (below); fails when the
//                           answer starts with "error" or none comes within 10 s
//   expectdevice LINE = VALUE [MS]
//                           sends LINE again until its answer is VALUE (10 s at most)
//   devices kill            ends the device host at once (SIGKILL): every simulated device is gone
//   devices start           starts it again and waits for its "ready"
//   shot FILE               the window "mainWindow" (or the active window) as a PNG
//   shotwindow NAME FILE    the window of that objectName as a PNG
//   resize NAME WxH         the window of that objectName to that size (logical pixels)
//   screen FILE             the whole screen, window frames included, as a PNG
//   quit                    close the main window as the user would (CloseApplication)
// A step that fails (an unknown name, a time-out, a file that cannot be written) is reported on
// stderr and ends the program with exit code 3; after the last step the program runs on until it
// is closed, unless the last step is "quit".
//
// The device host: when SONAVIK_DEVICE_HOST holds a command line, the runner starts that program
// (sonavik_test_device_host, given "--control" when the line lacks it) before the first step,
// waits for its "ready" and speaks to it through its standard input and output, one line each
// way (tests/support/devicehost/main.cpp lists the control lines). Its standard error joins the
// program's. The host ends with the program (its input closes; after 5 s it is killed).
//
// Ownership: a QObject child of the application object; it owns the device host's process.
// Thread: the GUI thread.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QObject;
class QQuickItem;
class QQuickWindow;
class QWindow;

namespace Orvo::Screenshot {

class DeviceHostProcess;

class StepRunner : public QObject
{
    Q_OBJECT

public:
    StepRunner(const QStringList &steps, QObject *parent);
    ~StepRunner() override;

    // The steps of a file; false when it cannot be read.
    static bool ReadSteps(const QString &sFile, QStringList &steps);

    // Starts the device host when one is named, then the steps once the event loop runs.
    void Start();

    // The first visible item, popup or window at that name path, searched in every window.
    static QObject *Find(const QString &sName);

    // The words of a step: blanks separate them, except inside the braces of a name's filter
    // (where "\" keeps the next character); with the offset at which each word ends.
    static QStringList Words(const QString &sLine, QList<qsizetype> *pEnds = nullptr);
    // The text of a line after its first nWords words and the blanks behind them.
    static QString RestAfter(const QString &sLine, int nWords);
    // Splits "VALUE [MS]" as expectitem reads it (see above); false with the reason for an
    // unterminated quote or trailing words after a quoted value that are no time-out.
    static bool SplitValueAndTime(const QString &sText, QString &sValue, int &nMs, QString &sError);

private:
    using Check_t = std::function<bool(QString &sWhy)>;

    void Next();
    void Step(const QString &sStep);
    void Fail(const QString &sWhat);
    // Runs check now and every poll until it returns true (then the next step), or fails with the
    // reason it last gave once nMs have passed.
    void Until(int nMs, const Check_t &check);
    // Asks for the keyboard for that window when another has it, and runs then once it has it (or
    // after 3 s without, as a window manager may refuse).
    void Activate(QWindow *pWindow, const std::function<void()> &then);
    // Runs send with the window that keys go to (the focus window, or the main window made
    // active), then the next step; fails when no window takes the keyboard.
    void WithKeyboard(const std::function<void(QWindow *)> &send);
    bool Grab(QQuickWindow *pWindow, const QString &sFile);
    bool Ask(const QString &sLine, const std::function<void(const QString &sAnswer)> &then);
    static QQuickWindow *MainWindow();
    // The value at a path of properties from a root-context object of the main window's engine;
    // invalid when a step of it is missing.
    static QVariant ContextValue(const QString &sPath);

    QStringList m_steps;
    int m_nNext = 0;
    bool m_fFailed = false;
    QHash<QString, QString> m_remembered;
    DeviceHostProcess *m_pHost = nullptr;
};

} // namespace Orvo::Screenshot
