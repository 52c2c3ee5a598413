/*
 * Adds a simulated radio to the UI test set-up and lets the test documents read it through a
 * probe. The base class runs first in both steps, so the radio starts after the application store
 * exists. The probe keeps a plain pointer to the radio, so it is released before the radio.
 */
#include "tests/support/uiradio/UiRadioTestSetup.h"

#include "tests/support/wholecore/WholeCoreFixture.h"

#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtGlobal>

namespace TestSupport {

namespace {

// Two gateways with two transmitters each, beating once a second.
ZeltRadio::Config_t RadioConfig()
{
    ZeltRadio::Config_t config;
    config.nGateways = 2;
    config.nTransmittersPerGateway = 2;
    config.nHeartbeatIntervalMs = 1000;
    return config;
}

} // namespace

RadioProbe::RadioProbe(const ZeltRadio *pRadio) : m_pRadio(pRadio)
{
    // Forwards the radio's signal as the change signal of "ready", so that QML bindings read
    // IsReady again.
    connect(pRadio, &ZeltRadio::Ready, this, &RadioProbe::ReadyChanged);
}

bool RadioProbe::IsReady() const
{
    return m_pRadio->IsReady();
}

QStringList RadioProbe::gatewayIds() const
{
    return m_pRadio->GatewayIds();
}

QStringList RadioProbe::transmitterIds() const
{
    return m_pRadio->TransmitterIds();
}

QVariant RadioProbe::transmitterValue(const QString &sTransmitterId, const QString &sKey) const
{
    return m_pRadio->TransmitterValue(sTransmitterId, sKey);
}

UiRadioTestSetup::UiRadioTestSetup() = default;

UiRadioTestSetup::~UiRadioTestSetup()
{
    m_pProbe.reset();
    m_pRadio.reset();
}

void UiRadioTestSetup::applicationAvailable()
{
    UiTestSetup::applicationAvailable();
    m_pRadio = std::make_unique<ZeltRadio>(RadioConfig());
    m_pProbe = std::make_unique<RadioProbe>(m_pRadio.get());
    QJSEngine::setObjectOwnership(m_pProbe.get(), QJSEngine::CppOwnership);
    QString sError;
    if (!m_pRadio->Start(sError))
        qWarning() << "The simulated Zelt radio did not start:" << sError;
}

void UiRadioTestSetup::qmlEngineAvailable(QQmlEngine *pEngine)
{
    UiTestSetup::qmlEngineAvailable(pEngine);
    pEngine->rootContext()->setContextProperty(QStringLiteral("SimulatedRadio"), m_pProbe.get());
}

} // namespace TestSupport

namespace TestSupport {

void UiRadioTestSetup::cleanupTestCase()
{
    // The pointer is null if applicationAvailable never ran. After this method both pointers are
    // null, so the resets in the destructor do nothing.
    if (m_pRadio)
        m_pRadio->Stop();
    m_pProbe.reset();
    m_pRadio.reset();
}

} // namespace TestSupport
