// The program: reads the command line and the locale, sets the process up, shows the window.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "character_type.h"
#include "clock_window.h"
#include "command_line.h"
#include "desktop_name.h"
#include "platform_defaults.h"
#include "quit_on_signals.h"
#include "regional_settings.h"
#include "time_source.h"

namespace {

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Qt aborts on a fatal message (no display, for one); a clock should say why and end with 1.
void reportQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    std::fprintf(stderr, "%s\n",
                 qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    return;
  }
  if (message.contains(QLatin1String("platform plugin"))) {
    std::fprintf(stderr,
                 "tarvello: cannot start: no display could be opened (DISPLAY=%s, "
                 "WAYLAND_DISPLAY=%s)\n",
                 environment("DISPLAY"), environment("WAYLAND_DISPLAY"));
  } else {
    std::fprintf(stderr, "tarvello: cannot start: %s\n", message.toLocal8Bit().constData());
  }
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

void reportStartupFailure(const char* what) {
  std::fprintf(stderr, "tarvello: cannot start: %s\n", what);
  QMessageBox::critical(nullptr, QStringLiteral("Tarvello"), QString::fromUtf8(what));
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine commandLine = parseCommandLine(argc, argv);
  if (commandLine.help) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return EXIT_SUCCESS;
  }
  if (commandLine.version) {
    std::printf("tarvello %s\n", TARVELLO_VERSION);
    return EXIT_SUCCESS;
  }
  qInstallMessageHandler(reportQtMessage);
  const QString name = QString::fromStdString(desktopName(argc > 0 ? argv[0] : "tarvello"));

  // The time follows the user's locale as set; only then is the character type made UTF-8.
  const std::string timeLocale = tarvello::timeLocaleName();
  applyUtf8CharacterType();
  applyPlatformDefaults();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(name);
  QGuiApplication::setDesktopFileName(name);
  try {
    QuitOnSignals quitOnSignals;
    tarvello::SystemClock clock;
    ClockWindow window(clock, tarvello::readRegionalSettings(timeLocale));
    if (commandLine.minimised) {
      window.showMinimized();
    } else {
      window.show();
    }
    return QApplication::exec();
  } catch (const std::exception& e) {
    reportStartupFailure(e.what());
    return EXIT_FAILURE;
  }
}
