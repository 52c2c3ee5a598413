// The program's start-up and end as its entry point runs them: the options that choose the
// graphics back end, the ten root-context objects before the main document, the exit codes of a
// regular close and of a main document that cannot be created, and the order in which the
// process-wide objects go. Each case runs the start-up in a child program (entry_point_child.cpp)
// of its own, in a private network namespace of its own and with a scratch home.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run_t
{
    bool fFinished = false;
    int nExitCode = 0;
    QStringList stderrLines;
    QString sLog;

    // The value of a probe line "<key> <value>" of the child.
    QString Probe(const QString &sKey) const
    {
        for (const QString &sLine : stderrLines) {
            if (sLine.startsWith(sKey + QLatin1Char(' ')))
                return sLine.mid(sKey.size() + 1);
        }
        return QString();
    }
    QStringList Lines(const QString &sPrefix) const { return stderrLines.filter(QRegularExpression("^" + sPrefix)); }
    bool Warned(const QString &sText) const { return stderrLines.filter(sText).size() > 0; }
};

QString Document(const char *szName)
{
    return QUrl::fromLocalFile(QStringLiteral(SONAVIK_TEST_DOCUMENTS "/") + QLatin1String(szName)).toString();
}

Run_t RunChild(const QStringList &arguments, const QString &sDocument, bool fCloseMainWindow = false)
{
    Run_t run;
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SONAVIK_NETNS_NEW"), QStringLiteral("1"));
    environment.insert(QStringLiteral("SONAVIK_TEST_DOCUMENT"), sDocument);
    if (fCloseMainWindow)
        environment.insert(QStringLiteral("SONAVIK_TEST_CLOSE_MAIN_WINDOW"), QStringLiteral("1"));
    else
        environment.remove(QStringLiteral("SONAVIK_TEST_CLOSE_MAIN_WINDOW"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SONAVIK_NETNS_RUN),
                  QStringList{QStringLiteral(SONAVIK_ENTRY_POINT_CHILD)} + arguments);
    run.fFinished = process.waitForFinished(90000);
    if (!run.fFinished) {
        process.kill();
        process.waitForFinished();
    }
    run.nExitCode = process.exitCode();
    run.stderrLines = QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'));

    const QDir logs(home.path() + QStringLiteral("/share/Orvo/Sonavik/Logs"));
    for (const QString &sFile : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(logs.filePath(sFile));
        if (file.open(QIODevice::ReadOnly))
            run.sLog += QString::fromUtf8(file.readAll());
    }
    return run;
}

} // namespace

class TestEntryPoint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // What Qt chooses when no graphics API is set: the value an unknown option must leave.
        const Run_t run = RunChild({}, Document("ContextProbe.qml"));
        QVERIFY2(run.fFinished && run.nExitCode == 0, qPrintable(run.stderrLines.join('\n')));
        m_sDefaultGraphicsApi = run.Probe(QStringLiteral("graphicsApi"));
        QVERIFY(!m_sDefaultGraphicsApi.isEmpty());
    }

    void graphicsOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("openGL");
        // "default": Qt's own choice; "software": the software scene graph; otherwise the
        // QSGRendererInterface::GraphicsApi number (OpenGL and OpenGLRhi 3, Direct3D11Rhi 4,
        // VulkanRhi 5).
        QTest::addColumn<QString>("graphicsApi");
        QTest::addColumn<QString>("warning");

        const QString sDefault = QStringLiteral("default");
        // Every row but the two that end with the software renderer leaves the render loop to Qt; those
        // ask for its threaded loop.
        QTest::newRow("no options") << QStringList() << "es" << sDefault << QString();
        QTest::newRow("opengl desktop, mixed case")
            << QStringList{"--OpenGL=DeskTop"} << "desktop" << sDefault << QString();
        QTest::newRow("opengl software") << QStringList{"--opengl=software"} << "software" << sDefault << QString();
        QTest::newRow("opengl alone") << QStringList{"--opengl"} << "es" << sDefault
                                      << "[WRN] Unknown OpenGL implementation value - true";
        QTest::newRow("opengl unknown") << QStringList{"--opengl=angle"} << "es" << sDefault
                                        << "[WRN] Unknown OpenGL implementation value - angle";
        QTest::newRow("renderer software") << QStringList{"--renderer=software"} << "es"
                                           << "software" << QString();
        QTest::newRow("renderer opengl") << QStringList{"--renderer=opengl"} << "es" << QString::number(3) << QString();
        QTest::newRow("renderer openglrhi, mixed case")
            << QStringList{"--Renderer=OpenGLRhi"} << "es" << QString::number(3) << QString();
        QTest::newRow("renderer vulkanrhi")
            << QStringList{"--renderer=vulkanrhi"} << "es" << QString::number(5) << QString();
        QTest::newRow("renderer direct3d11rhi")
            << QStringList{"--renderer=direct3d11rhi"} << "es" << QString::number(4) << QString();
        // Qt 6.4 has no Direct3D 12 back end: known, logged, and Qt keeps its choice.
        QTest::newRow("renderer direct3d12")
            << QStringList{"--renderer=direct3d12"} << "es" << sDefault
            << "[WRN] Renderer interface not available in this Qt version - direct3d12";
        QTest::newRow("renderer unknown") << QStringList{"--renderer=metalrhi"} << "es" << sDefault
                                          << "[WRN] Unknown renderer interface value - metalrhi";
        QTest::newRow("renderer alone") << QStringList{"--renderer"} << "es" << sDefault
                                        << "[WRN] Unknown renderer interface value - true";
        QTest::newRow("both, the last of an id counts")
            << QStringList{"--opengl=software", "--renderer=metalrhi", "--renderer=software", "--opengl=desktop"}
            << "desktop"
            << "software" << QString();
    }

    void graphicsOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, openGL);
        QFETCH(QString, graphicsApi);
        QFETCH(QString, warning);

        const Run_t run = RunChild(arguments, Document("ContextProbe.qml"));
        QVERIFY2(run.fFinished, qPrintable(run.stderrLines.join('\n')));
        QCOMPARE(run.nExitCode, 0);
        QCOMPARE(run.Probe(QStringLiteral("opengl")), openGL);
        QCOMPARE(run.Probe(QStringLiteral("graphicsApi")),
                 graphicsApi == QLatin1String("default") ? m_sDefaultGraphicsApi : graphicsApi);
        // A render loop that the environment names is kept (the thread-sanitizer build's tests name
        // the basic loop); without one, the software renderer asks for the threaded loop.
        QString sRenderLoop = qEnvironmentVariable("QSG_RENDER_LOOP");
        if (sRenderLoop.isEmpty() && graphicsApi == QLatin1String("software"))
            sRenderLoop = QStringLiteral("threaded");
        QCOMPARE(run.Probe(QStringLiteral("renderLoop")), sRenderLoop);
        // The warnings come before the log file takes the messages: Qt's own output has them.
        const QStringList warnings = run.stderrLines.filter(QStringLiteral("[WRN] "));
        if (warning.isEmpty()) {
            QCOMPARE(warnings.filter(QStringLiteral("OpenGL")), QStringList());
            QCOMPARE(warnings.filter(QStringLiteral("enderer")), QStringList());
        } else {
            QVERIFY2(run.Warned(warning), qPrintable(run.stderrLines.join('\n')));
            QVERIFY(!run.sLog.contains(warning));
        }
        // The options reach the log once it is the message handler.
        for (const QString &sArgument : arguments)
            QVERIFY2(run.sLog.contains(QStringLiteral("Application option set:")), qPrintable(sArgument));
    }

    // A render loop that the environment names is kept, also with the software renderer.
    void softwareRendererKeepsTheRenderLoopAskedFor()
    {
        // The test's own environment may name a loop too: it is back for the cases after this one.
        const bool fWasSet = qEnvironmentVariableIsSet("QSG_RENDER_LOOP");
        const QByteArray previous = qgetenv("QSG_RENDER_LOOP");
        qputenv("QSG_RENDER_LOOP", "basic");
        const Run_t run = RunChild({QStringLiteral("--renderer=software")}, Document("ContextProbe.qml"));
        if (fWasSet)
            qputenv("QSG_RENDER_LOOP", previous);
        else
            qunsetenv("QSG_RENDER_LOOP");
        QVERIFY2(run.fFinished, qPrintable(run.stderrLines.join('\n')));
        QCOMPARE(run.Probe(QStringLiteral("graphicsApi")), QStringLiteral("software"));
        QCOMPARE(run.Probe(QStringLiteral("renderLoop")), QStringLiteral("basic"));
    }

    // A document finds the ten objects during its own creation, and the program's log has it.
    void contextObjectsExistBeforeTheMainDocument()
    {
        const Run_t run = RunChild({}, Document("ContextProbe.qml"));
        QVERIFY(run.fFinished);
        QCOMPARE(run.nExitCode, 0);
        QVERIFY2(run.sLog.contains(
                     QStringLiteral("context objects found: true,true,true,true,true,true,true,true,true,true")),
                 qPrintable(run.sLog.right(2000)));
    }

    // The main window's close request becomes CloseApplication, which ends the program with 0; the
    // process-wide objects go in the reverse order of their creation.
    void closingTheMainWindowReturnsZero()
    {
        const Run_t run = RunChild({}, QString(), true);
        QVERIFY2(run.fFinished, qPrintable(run.stderrLines.join('\n')));
        // A first start shows the quick start beside the main window, each once.
        QStringList shown = run.Lines(QStringLiteral("shown "));
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("shown mainWindow"), QStringLiteral("shown quickStartWindow")}));
        QCOMPARE(run.Probe(QStringLiteral("exit")), QStringLiteral("0"));
        QCOMPARE(run.nExitCode, 0);
        QCOMPARE(run.Lines(QStringLiteral("destroyed ")),
                 (QStringList{QStringLiteral("destroyed appStore"), QStringLiteral("destroyed actionCreator"),
                              QStringLiteral("destroyed loggerStore")}));
        // The scene graph's own category reaches the log.
        QVERIFY(run.sLog.contains(QStringLiteral("qt.scenegraph.general")));
    }

    void mainDocumentThatCannotBeCreated_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("missing") << QStringLiteral("qrc:/NoSuchDocument");
        QTest::newRow("faulty") << Document("Broken.qml");
    }

    // No window, -1 from the start-up (255 as the process's status), and a regular teardown.
    void mainDocumentThatCannotBeCreated()
    {
        QFETCH(QString, document);
        const Run_t run = RunChild({}, document);
        QVERIFY2(run.fFinished, qPrintable(run.stderrLines.join('\n')));
        QCOMPARE(run.Probe(QStringLiteral("exit")), QStringLiteral("-1"));
        QCOMPARE(run.nExitCode, 255);
        QCOMPARE(run.Lines(QStringLiteral("shown ")), QStringList());
        QCOMPARE(run.Lines(QStringLiteral("destroyed ")).size(), 3);
    }

private:
    QString m_sDefaultGraphicsApi;
};

QTEST_GUILESS_MAIN(TestEntryPoint)
#include "tst_entry_point.moc"
