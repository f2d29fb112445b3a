// The reference window: the least a Qt Widgets program shows, at the clock's size and place.
// With "--text" it also draws one line of text, and so loads the font database as the clock must.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.setGeometry(381, 208, 489, 377);
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    auto* label = new QLabel(QStringLiteral("Stunde"), &window);
    label->move(8, 8);
  }
  window.show();
  return QApplication::exec();
}
