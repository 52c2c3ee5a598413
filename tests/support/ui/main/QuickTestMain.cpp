// The main function of a Qt Quick Test program of the UI (sonavik_quick_tests): the test documents
// of its folder, given with -input, set up by UiTestSetup.
// A program made with ZELT_RADIO also runs simulated Zelt gateways and transmitters.
#ifdef SONAVIK_QUICK_TEST_ZELT_RADIO
#include "tests/support/uiradio/UiRadioTestSetup.h"
#else
#include "tests/support/ui/UiTestSetup.h"
#endif

#include <QtQuickTest>

#ifdef SONAVIK_QUICK_TEST_ZELT_RADIO
QUICK_TEST_MAIN_WITH_SETUP(sonavik_ui, TestSupport::UiRadioTestSetup)
#else
QUICK_TEST_MAIN_WITH_SETUP(sonavik_ui, TestSupport::UiTestSetup)
#endif
