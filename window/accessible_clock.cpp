// The accessible window and its one clock element, and the announcements.
#include "accessible_clock.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Once a second, less the jitter of the ticks that bring each new second.
constexpr std::chrono::milliseconds kAnnouncePeriod{950};

AccessibleClock* accessibleClockOf(const QWidget* window) {
  return window->findChild<AccessibleClock*>(QString(), Qt::FindDirectChildrenOnly);
}

// The window: its caption as its name, and the time as its only child.
class AccessibleClockWindow final : public QAccessibleWidget {
 public:
  explicit AccessibleClockWindow(QWidget* window)
      : QAccessibleWidget(window, QAccessible::Window) {}

  [[nodiscard]] int childCount() const override { return clock() != nullptr ? 1 : 0; }
  [[nodiscard]] QAccessibleInterface* child(int index) const override {
    return index == 0 ? clock() : nullptr;
  }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child == clock() ? 0 : -1;
  }
  [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* c = clock();
    return c != nullptr && c->rect().contains(x, y) ? c : nullptr;
  }

 private:
  [[nodiscard]] QAccessibleInterface* clock() const {
    AccessibleClock* time = accessibleClockOf(widget());
    return time != nullptr ? QAccessible::queryAccessibleInterface(time) : nullptr;
  }
};

// The time: read-only, over the whole face.
class AccessibleTimeElement final : public QAccessibleObject {
 public:
  explicit AccessibleTimeElement(AccessibleClock* time) : QAccessibleObject(time) {}

  [[nodiscard]] QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(object()->parent());
  }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override {
    return -1;
  }
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? static_cast<const AccessibleClock*>(object())->text()
                                  : QString();
  }
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Clock; }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    if (const auto* window = qobject_cast<const QWidget*>(object()->parent())) {
      s.invisible = !window->isVisible();
    }
    return s;
  }
  [[nodiscard]] QRect rect() const override {
    const auto* window = qobject_cast<const QWidget*>(object()->parent());
    return window != nullptr ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : QRect();
  }
};

QAccessibleInterface* accessibleClockFactory(const QString& /*className*/, QObject* object) {
  if (auto* time = qobject_cast<AccessibleClock*>(object)) return new AccessibleTimeElement(time);
  if (object != nullptr && object->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(object);
    if (widget->isWindow() && accessibleClockOf(widget) != nullptr) {
      return new AccessibleClockWindow(widget);
    }
  }
  return nullptr;
}

}  // namespace

AccessibleClock::AccessibleClock(TextSource text, QWidget& window)
    : QObject(&window),
      text_(std::move(text)),
      listening_(&QAccessible::isActive),
      announce_(&QAccessible::updateAccessibility) {
  setObjectName(QStringLiteral("clockTime"));
  static const bool installed = [] {
    QAccessible::installFactory(accessibleClockFactory);
    return true;
  }();
  (void)installed;
  // Qt keeps the first interface it made for an object. Newer Qt makes one for a widget while
  // it is still being built, before this object can answer for the window: that one goes.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&window);
  if (made != nullptr && dynamic_cast<AccessibleClockWindow*>(made) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

QString AccessibleClock::text() const {
  const std::string_view t = text_();
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

void AccessibleClock::announceChange() {
  if (!listening_()) return;
  const std::string_view now = text_();
  if (now == announced_) return;
  const auto at = steadyNow_();
  if (at - lastAnnounced_ < kAnnouncePeriod) return;
  announced_.assign(now);
  lastAnnounced_ = at;
  QAccessibleEvent event(this, QAccessible::NameChanged);
  announce_(&event);
}
