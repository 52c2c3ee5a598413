// The main function of a Qt Quick Test program of the UI (sonavik_quick_tests): the test documents
// of its folder, given with -input, set up by UiTestSetup.
#include "tests/support/ui/UiTestSetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(sonavik_ui, TestSupport::UiTestSetup)
