#pragma once

#include <QString>

// Where tests find the shared fixtures (read in place, never copied into the repository).
namespace TestPaths {

// ../shared/fixtures/<relative>; empty when ../shared is absent.
QString fixture(const QString& relative);
// True when ../shared/fixtures is present.
bool haveFixtures();

} // namespace TestPaths

// Skips the current test with a clear message when the shared fixtures are not beside the repository.
#define REQUIRE_FIXTURES()                                                                                             \
    do {                                                                                                               \
        if (!TestPaths::haveFixtures())                                                                                \
            QSKIP("../shared/fixtures is absent: this test reads the shared fixtures in place");                       \
    } while (false)
