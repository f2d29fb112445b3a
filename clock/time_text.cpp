// The time text written into a fixed buffer, and cut into its fields.
#include "time_text.h"

#include <algorithm>

namespace tarvello {
namespace {

// Appends text to the caller's fixed buffer and counts the bytes used so far. It owns no
// characters: what view() returns points into that buffer, and lasts as long as the buffer does.
class Writer {
 public:
  explicit Writer(TimeTextBuffer& out) : out_(out) {}
  void text(std::string_view s) {
    // Bytes that no longer fit are dropped. Cut parts fill the buffer exactly at worst: 64 + 1 + 2
    // + 4 + 2 + 4 + 2 = 79.
    const std::size_t n = std::min(s.size(), out_.size() - size_);
    std::copy_n(s.data(), n, out_.data() + size_);
    size_ += n;
  }
  void twoDigits(int v) {
    const std::array<char, 2> digits{static_cast<char>('0' + v / 10 % 10),
                                     static_cast<char>('0' + v % 10)};
    text({digits.data(), digits.size()});
  }
  void number(int v, bool leadingZero) {
    if (v < 10 && !leadingZero) {
      const char digit = static_cast<char>('0' + v);
      text({&digit, 1});
    } else {
      twoDigits(v);
    }
  }
  [[nodiscard]] std::string_view view() const { return {out_.data(), size_}; }

 private:
  TimeTextBuffer& out_;
  std::size_t size_ = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TimeText formatTimeText(const LocalTime& time, const TimeFormat& format, TimeTextBuffer& out) {
  Writer w(out);
  // Hours 0 to 11 take am, 12 to 23 take pm; chosen from the 24-hour value, before it is folded
  // below.
  const std::string_view designator =
      std::string_view(time.hour < 12 ? format.am : format.pm).substr(0, kMaxDesignatorBytes);
  const std::string_view separator =
      std::string_view(format.separator).substr(0, kMaxSeparatorBytes);
  const bool withDesignator = format.twelveHour && !designator.empty();
  int hour = time.hour;
  // On a twelve-hour dial 0 and 12 both read 12, and 13 reads 1.
  if (format.twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;

  if (withDesignator && format.designatorFirst) {
    w.text(designator);
    w.text(" ");
  }
  // Taken after a leading designator: "PM 1:05:09" gives 3, "1:05:09" gives 0.
  const std::size_t hourStart = w.view().size();
  w.number(hour, format.leadingZero);
  w.text(separator);
  w.twoDigits(time.minute);
  w.text(separator);
  w.twoDigits(time.second);
  if (withDesignator && !format.designatorFirst) {
    w.text(" ");
    w.text(designator);
  }
  return {w.view(), hourStart};
}

TimeFields splitTimeText(const TimeText& time, std::string_view separator) {
  const std::string_view text = time.text;
  if (separator.empty()) return {};
  const std::size_t p = text.find(separator, time.hourStart);
  if (p == std::string_view::npos) return {};
  std::size_t hourStart = p;
  while (hourStart > time.hourStart && isDigit(text[hourStart - 1])) --hourStart;
  // substr throws when it starts past the end, so a text cut short yields an empty field here
  // instead.
  const auto cut = [text](std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string_view{};
  };
  // For "1:05:09" p is 1 and minutes is 2: the tens are at 2, the ones at 3 and the seconds start
  // at 2 + 2 + 1 = 5.
  const std::size_t minutes = p + separator.size();
  return TimeFields{
      .hour = text.substr(hourStart, p - hourStart),
      .minuteTens = cut(minutes, 1),
      .minuteOnes = cut(minutes + 1, 1),
      .seconds = cut(minutes + 2 + separator.size(), 2),
  };
}

}  // namespace tarvello
