#include "platform_defaults.h"

#include <QByteArray>
#include <QtGlobal>

void applyPlatformDefaults() {
  // The face changes a square or two dots at a time. Through shared memory every such flush
  // waits for the X server's answer (a round trip, two wakeups); sent over the socket, these
  // few hundred pixels cost less on both sides.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
    qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}
