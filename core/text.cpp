// The assertion report of the checked text flavour.
#include "core/text.h"

#include <atomic>

namespace zintra {

namespace {
std::atomic<TextAssertReporter> g_reporter{nullptr};
}

void setTextAssertReporter(TextAssertReporter reporter) {
    g_reporter.store(reporter);
}

void reportTextAssertion() {
    debugOutput("ASSERT FAILED\n");
    if (TextAssertReporter reporter = g_reporter.load()) reporter();
}

}  // namespace zintra
