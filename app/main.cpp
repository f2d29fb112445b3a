#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "desktop_name.h"
#include "form1_window.h"
#include "platform_defaults.h"
#include "quit_on_signals.h"
#include "regional_settings.h"
#include "time_source.h"

namespace {

// The X toolkits' way for a launcher to ask for a window that starts minimised.
constexpr const char* kStartMinimised = "-iconic";

// Qt aborts on a fatal message (no display, for one); a clock should say why and end with 1.
void reportQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    std::fprintf(stderr, "%s\n",
                 qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    return;
  }
  const char* display = std::getenv("DISPLAY");
  if (message.contains(QLatin1String("platform plugin"))) {
    std::fprintf(stderr, "tarvello: cannot start: no display could be opened (DISPLAY=%s)\n",
                 display != nullptr ? display : "");
  } else {
    std::fprintf(stderr, "tarvello: cannot start: %s\n", message.toLocal8Bit().constData());
  }
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

bool hasArgument(int argc, char** argv, const char* wanted) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], wanted) == 0) return true;
  }
  return false;
}

void reportStartupFailure(const char* what) {
  std::fprintf(stderr, "tarvello: cannot start: %s\n", what);
  QMessageBox::critical(nullptr, QStringLiteral("Tarvello"), QString::fromUtf8(what));
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(reportQtMessage);
  const bool minimised = hasArgument(argc, argv, kStartMinimised);
  const QString name = QString::fromStdString(desktopName(argc > 0 ? argv[0] : "tarvello"));

  applyPlatformDefaults();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(name);
  QGuiApplication::setDesktopFileName(name);
  try {
    QuitOnSignals quitOnSignals;
    tarvello::SystemClock clock;
    Form1Window Form1(clock, tarvello::readRegionalSettings(tarvello::timeLocaleName()));
    if (minimised) {
      Form1.showMinimized();
    } else {
      Form1.show();
    }
    return QApplication::exec();
  } catch (const std::exception& e) {
    reportStartupFailure(e.what());
    return EXIT_FAILURE;
  }
}
