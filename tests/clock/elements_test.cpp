// Element names and the elements they stand for.
#include <gtest/gtest.h>

#include <set>

#include "elements.h"

namespace tarvello {
namespace {

// Checks the mapping in both directions for each index below kElementCount: the insert fails if
// two elements share a name, and looking the name up must give the same id. The fixed names
// afterwards pin the spelling, which a round trip alone would not notice.
TEST(Elements, EveryLitElementHasOneNameThatLeadsBackToIt) {
  std::set<std::string> names;
  for (int i = 0; i < kElementCount; ++i) {
    const ElementId id{static_cast<std::uint8_t>(i)};
    const std::string name = elementName(id);
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(elementByName(name), id) << name;
  }
  EXPECT_TRUE(names.contains("Stunde12"));
  EXPECT_TRUE(names.contains("Minute50"));
  EXPECT_TRUE(names.contains("Minute9"));
  EXPECT_TRUE(names.contains("Sec59"));
  EXPECT_TRUE(names.contains("Punkt2"));
}

TEST(Elements, NamesOutsideTheFaceAreNotElements) {
  for (const char* name : {"Stunde0", "Stunde13", "Minute15", "Minute60", "Minute0", "Sec01",
                           "Sec60", "Punkt3", "Panel1", "Label1", "Stunde", "Sec1x", ""}) {
    EXPECT_EQ(elementByName(name), std::nullopt) << name;
  }
}

// Minute1 and Minute10 both have number 1 and differ only in their group; the tens column counts
// tens, so Minute50 is number 5.
TEST(Elements, MinuteNamesResolveToTheirColumn) {
  EXPECT_EQ(elementByName("Minute10"), element(Group::MinuteTens, 1));
  EXPECT_EQ(elementByName("Minute1"), element(Group::MinuteOnes, 1));
  EXPECT_EQ(elementByName("Minute50"), element(Group::MinuteTens, 5));
}

}  // namespace
}  // namespace tarvello
