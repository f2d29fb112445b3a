// main() for test programs that need Qt's event loop: a QApplication on the offscreen platform
// where widgets are tested, a QCoreApplication where only timers are.
#include <gtest/gtest.h>

#if defined(TARVELLO_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
  // Window tests draw offscreen; they never need a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
