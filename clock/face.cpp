// The count of a group's lit run.
#include "face.h"

namespace tarvello {

int Face::litCount(Group g) const {
  const GroupInfo& info = groupInfo(g);
  int n = 0;
  while (n < info.count && isVisible(element(g, n + 1))) ++n;
  return n;
}

}  // namespace tarvello
