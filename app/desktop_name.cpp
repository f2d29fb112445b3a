// The desktop's name for the program, from its file name.
#include "desktop_name.h"

#include <QString>

std::string desktopName(std::string_view programPath) {
  std::string_view name = programPath.substr(programPath.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (text.isEmpty()) return {};
  return (text.left(1) + text.mid(1).toLower()).toStdString();
}
