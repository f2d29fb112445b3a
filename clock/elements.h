#pragma once
// The face's elements, groups, readout labels and timers, with their names in the layout.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The groups of lit elements. A group fills from its first element.
enum class Group : std::uint8_t { Hours, MinuteTens, MinuteOnes, Seconds, Dots };

struct GroupInfo {
  Group group;
  std::string_view prefix;  // element names are prefix + value
  int count;
  int valueStep;  // Minute10 … Minute50 count in tens
  int firstIndex;
};

inline constexpr std::array<GroupInfo, 5> kGroups{{
    {Group::Hours, "Stunde", 12, 1, 0},
    {Group::MinuteTens, "Minute", 5, 10, 12},
    {Group::MinuteOnes, "Minute", 9, 1, 17},
    {Group::Seconds, "Sec", 59, 1, 26},
    {Group::Dots, "Punkt", 2, 1, 85},
}};

inline constexpr int kElementCount = 87;

constexpr const GroupInfo& groupInfo(Group g) { return kGroups[static_cast<std::size_t>(g)]; }

// A lit element: its place among all lit elements of the face.
struct ElementId {
  std::uint8_t index;
  friend constexpr bool operator==(ElementId, ElementId) = default;
};

// Element k (from 1) of a group.
constexpr ElementId element(Group g, int k) {
  return ElementId{static_cast<std::uint8_t>(groupInfo(g).firstIndex + k - 1)};
}

std::string elementName(ElementId id);
std::optional<ElementId> elementByName(std::string_view name);

// The hidden readout labels, in the order of the fields they copy.
enum class LabelId : std::uint8_t {
  HourReadout,
  MinuteTensReadout,
  MinuteOnesReadout,
  SecondsReadout,
};
inline constexpr std::array<std::string_view, 4> kLabelNames{"Label1", "Label2", "Label3",
                                                             "Label5"};

enum class TimerId : std::uint8_t { LightDots, DarkenDots, Refresh };

// When a timer's ticks come.
enum class TimerTicks : std::uint8_t {
  EachPeriod,
  // At each whole second of the wall clock, at once when the wall clock is set, and once when
  // the event loop starts; every `period` where the system has no wall-clock timer.
  EachWallSecond,
};

struct TimerInfo {
  std::string_view name;
  std::chrono::milliseconds period;
  TimerTicks ticks;
};

inline constexpr std::chrono::milliseconds kBlinkPeriod{500};
// Only where no wall-clock timer can be had: as often as a timer can tick.
inline constexpr std::chrono::milliseconds kRefreshPeriod{1};

// In the order their handlers are attached, and so the order they start counting. Timer3
// refreshes the face: the instants it can change are the whole seconds of the wall clock.
inline constexpr std::array<TimerInfo, 3> kTimers{{
    {"Timer1", kBlinkPeriod, TimerTicks::EachPeriod},
    {"Timer2", kBlinkPeriod, TimerTicks::EachPeriod},
    {"Timer3", kRefreshPeriod, TimerTicks::EachWallSecond},
}};

}  // namespace tarvello
