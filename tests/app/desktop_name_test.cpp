// The name the desktop is given for the running program.
#include <gtest/gtest.h>

#include "desktop_name.h"

namespace {

// Compares desktopName with a table of paths. The folders go first, so the full stop in
// "/opt/a.b/" cuts nothing.
struct NameCase {
  const char* path;
  const char* name;
};

class DesktopName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DesktopName, IsTheFileNameCutAtTheFirstFullStopInLowerCase) {
  EXPECT_EQ(desktopName(GetParam().path), GetParam().name);
}

// The first letter keeps its case and later ones are lowered, accented letters too: "ÉTÉ" gives
// "Été". A leading full stop leaves an empty name.
INSTANTIATE_TEST_SUITE_P(Paths, DesktopName,
                         ::testing::Values(NameCase{"/usr/bin/tarvello", "tarvello"},
                                           NameCase{"tarvello", "tarvello"},
                                           NameCase{"./TARVELLO.bin", "Tarvello"},
                                           NameCase{"/opt/a.b/Tar.Vello.exe", "Tar"},
                                           NameCase{"/x/ÉTÉ", "Été"}, NameCase{"/x/.hidden", ""},
                                           NameCase{"", ""}));

}  // namespace
