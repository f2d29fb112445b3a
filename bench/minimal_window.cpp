// The reference window: the least a Qt Widgets program shows, at the clock's size and place.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.setGeometry(381, 208, 489, 377);
  window.show();
  return QApplication::exec();
}
