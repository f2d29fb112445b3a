// The time format read from glibc's locale data.
#include "regional_settings.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "locale_codeset.h"

namespace tarvello {
namespace {

// One piece of a strftime format: a conversion (with its padding flag) or literal text.
struct Token {
  char conversion = 0;  // 0 for literal text
  char flag = 0;
  std::string literal;
};

constexpr int kMaxExpansionDepth = 2;  // %r within T_FMT, and nothing deeper

// What strftime prints for %T and %R, and for %r where the locale has no T_FMT_AMPM.
constexpr std::string_view kTimeWithSeconds = "%H:%M:%S";
constexpr std::string_view kTimeWithoutSeconds = "%H:%M";
constexpr std::string_view kTwelveHourTime = "%I:%M:%S %p";

void tokenize(std::string_view fmt, std::string_view ampm, int depth, std::vector<Token>& out) {
  const auto literal = [&out](std::string_view s) {
    if (out.empty() || out.back().conversion != 0) out.push_back({});
    out.back().literal.append(s);
  };
  const auto conversion = [&out](char c, char flag) { out.push_back({c, flag, {}}); };
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      literal(fmt.substr(i, 1));
      continue;
    }
    std::size_t j = i + 1;
    char flag = 0;
    while (j < fmt.size() && std::string_view("-_0^#").find(fmt[j]) != std::string_view::npos) {
      flag = fmt[j++];
    }
    while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') ++j;  // field width
    if (j < fmt.size() && (fmt[j] == 'E' || fmt[j] == 'O')) ++j;   // alternative forms
    if (j >= fmt.size()) break;                                    // a stray '%' at the end
    const char c = fmt[j];
    i = j;
    switch (c) {
      case '%':
        literal("%");
        break;
      case 'T':
      case 'R':
        tokenize(c == 'T' ? kTimeWithSeconds : kTimeWithoutSeconds, {}, kMaxExpansionDepth, out);
        break;
      case 'r':
        if (depth < kMaxExpansionDepth) {
          tokenize(ampm.empty() ? kTwelveHourTime : ampm, {}, depth + 1, out);
        }
        break;
      case 'n':
        literal("\n");
        break;
      case 't':
        literal("\t");
        break;
      default:
        conversion(c, flag);
        break;
    }
  }
}

bool isHour(char c) { return c == 'H' || c == 'I' || c == 'k' || c == 'l'; }

std::size_t utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++n;  // not a continuation byte
  }
  return n;
}

// Cut to at most `limit` bytes without splitting a UTF-8 sequence.
std::string cutUtf8(std::string_view s, std::size_t limit) {
  if (s.size() <= limit) return std::string(s);
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0U) == 0x80U) --end;
  return std::string(s.substr(0, end));
}

std::string designator(std::string_view s, bool lower) {
  std::string d = cutUtf8(s, kMaxDesignatorBytes);
  if (lower) {
    for (char& c : d) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return d;
}

// The literal text right between conversion `at` and the next one, when that one is `next`.
std::optional<std::string> between(const std::vector<Token>& tokens, std::size_t at, char next) {
  if (at + 2 < tokens.size() && tokens[at + 1].conversion == 0 &&
      tokens[at + 2].conversion == next) {
    return tokens[at + 1].literal;
  }
  return std::nullopt;
}

bool usableSeparator(const std::string& s) {
  return utf8Length(s) == 1 && s.size() <= kMaxSeparatorBytes && !(s[0] >= '0' && s[0] <= '9');
}

}  // namespace

TimeFormat deriveTimeFormat(const LocaleTimeStrings& strings) {
  std::vector<Token> tokens;
  tokenize(strings.tFmt, strings.tFmtAmPm, 1, tokens);

  TimeFormat format;
  bool lowerDesignator = false;
  for (const Token& t : tokens) lowerDesignator = lowerDesignator || t.conversion == 'P';
  format.am = designator(strings.am, lowerDesignator);
  format.pm = designator(strings.pm, lowerDesignator);

  std::size_t hourAt = tokens.size();
  for (std::size_t i = 0; i < tokens.size() && hourAt == tokens.size(); ++i) {
    if (isHour(tokens[i].conversion)) hourAt = i;
  }
  if (hourAt == tokens.size()) return format;

  const Token& hour = tokens[hourAt];
  const bool padded = hour.conversion == 'H' || hour.conversion == 'I';
  format.leadingZero = padded ? (hour.flag != '-' && hour.flag != '_') : hour.flag == '0';
  format.twelveHour = hour.conversion == 'I' || hour.conversion == 'l';
  for (std::size_t i = 0; i < hourAt; ++i) {
    format.designatorFirst =
        format.designatorFirst || tokens[i].conversion == 'p' || tokens[i].conversion == 'P';
  }

  const std::optional<std::string> first = between(tokens, hourAt, 'M');
  const std::optional<std::string> second = first ? between(tokens, hourAt + 2, 'S') : std::nullopt;
  if (first && second && *first == *second && usableSeparator(*first)) format.separator = *first;
  return format;
}

std::string timeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

namespace {

bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t length = lead < 0x80U            ? 1
                               : (lead >> 5U) == 0x6U  ? 2
                               : (lead >> 4U) == 0xEU  ? 3
                               : (lead >> 3U) == 0x1EU ? 4
                                                       : 0;
    if (length == 0 || i + length > s.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0U) != 0x80U) return false;
    }
    i += length;
  }
  return true;
}

// `text` in the character set `set`, as UTF-8; empty where it cannot be read as such (a screen
// reader had better say nothing than rubbish).
std::string toUtf8(const std::string& text, const std::string& set) {
  if (set.empty() || isUtf8Codeset(set)) return isValidUtf8(text) ? text : std::string();
  iconv_t convert = iconv_open("UTF-8", set.c_str());
  if (convert == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = text;
  std::string out(text.size() * 4 + 4, '\0');  // no character takes more than four bytes
  char* from = in.data();
  char* to = out.data();
  std::size_t fromLeft = in.size();
  std::size_t toLeft = out.size();
  const bool converted =
      iconv(convert, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1) &&
      iconv(convert, nullptr, nullptr, &to, &toLeft) != static_cast<std::size_t>(-1);
  iconv_close(convert);
  if (!converted || fromLeft != 0) return {};
  out.resize(out.size() - toLeft);
  return out;
}

}  // namespace

TimeFormat readRegionalSettings(const std::string& localeName) {
  // An empty name would make newlocale consult the environment again.
  const char* name = localeName.empty() ? "C" : localeName.c_str();
  locale_t loc = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) {
    loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  }
  if (loc == static_cast<locale_t>(nullptr)) return {};
  const auto info = [loc](nl_item item) -> std::string {
    const char* s = nl_langinfo_l(item, loc);
    return s != nullptr ? s : "";
  };
  // The strings are in the locale's own character set; the clock speaks UTF-8.
  const std::string set = localeCodeset(name, LC_CTYPE_MASK).value_or("");
  const std::string tFmt = toUtf8(info(T_FMT), set);
  const std::string tFmtAmPm = toUtf8(info(T_FMT_AMPM), set);
  const std::string am = toUtf8(info(AM_STR), set);
  const std::string pm = toUtf8(info(PM_STR), set);
  freelocale(loc);
  return deriveTimeFormat({tFmt, tFmtAmPm, am, pm});
}

}  // namespace tarvello
