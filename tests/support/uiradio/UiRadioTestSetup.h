#pragma once

// The UI test set-up (UiTestSetup.h) with a Zelt radio: simulated gateways and their transmitters on
// the test network (ZeltRadio of the whole-core fixture), started once the application store runs,
// so that its gateway scanner finds them as it finds real ones. The test documents reach the radio as
// the root-context object "SimulatedRadio" (RadioProbe): the ids of its devices, and a transmitter's
// value as the simulated transmitter itself holds it, which is what the radio really delivered.
//
// Ownership: the set-up owns the radio and the probe; the probe reads the radio it was given. Thread:
// the GUI thread (the simulated gateways run on threads of their own). Failure: a radio that cannot
// start logs a warning and leaves "SimulatedRadio" reporting no devices, so that the tests fail on
// what they wait for.

#include "tests/support/ui/UiTestSetup.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace TestSupport {

class ZeltRadio;

class RadioProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ready READ IsReady NOTIFY ReadyChanged)

public:
    explicit RadioProbe(const ZeltRadio *pRadio);

    bool IsReady() const;
    Q_INVOKABLE QStringList gatewayIds() const;
    Q_INVOKABLE QStringList transmitterIds() const;
    // A top-level value of a simulated transmitter, as the transmitter holds it.
    Q_INVOKABLE QVariant transmitterValue(const QString &sTransmitterId, const QString &sKey) const;

Q_SIGNALS:
    void ReadyChanged();

private:
    const ZeltRadio *const m_pRadio;
};

class UiRadioTestSetup : public UiTestSetup
{
    Q_OBJECT

public:
    UiRadioTestSetup();
    ~UiRadioTestSetup() override;

public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *pEngine);
    // After the last test, while the application still runs: the radio's devices go.
    void cleanupTestCase();

private:
    std::unique_ptr<ZeltRadio> m_pRadio;
    std::unique_ptr<RadioProbe> m_pProbe;
};

} // namespace TestSupport
