/*
 * Converts between the two time scales by walking the sorted breaks and adding up ad time; the
 * early exits rely on the order normalized() gives.
 */
#include "playback/StreamTime.h"

#include <algorithm>

namespace streamtime {

std::vector<Break> normalized(std::vector<Break> breaks) {
  // The negated comparisons also drop breaks with a NaN bound, which would upset the sort.
  std::erase_if(breaks, [](const Break& b) { return !(b.start >= 0) || !(b.end > b.start); });
  std::sort(breaks.begin(), breaks.end(), [](const Break& a, const Break& b) { return a.start < b.start; });
  return breaks;
}

double adTimeBefore(double s, const std::vector<Break>& breaks) {
  double sum = 0;
  for (const Break& b : breaks) {
    if (b.start >= s) break;
    sum += std::min(s, b.end) - b.start;
  }
  return sum;
}

double contentTime(double s, const std::vector<Break>& breaks) {
  return std::max(0.0, s - adTimeBefore(s, breaks));
}

double streamTime(double c, const std::vector<Break>& breaks) {
  double ads = 0;
  for (const Break& b : breaks) {
    // Content point of the break: where it sits in content time.
    if (b.start - ads >= c) break;
    // With breaks 0-30 and 630-690, content 601 passes both (630 - 30 = 600 < 601) and gives 691.
    ads += b.end - b.start;
  }
  return c + ads;
}

const Break* breakAt(double s, const std::vector<Break>& breaks) {
  for (const Break& b : breaks)
    if (b.start <= s && s < b.end) return &b;
  return nullptr;
}

}  // namespace streamtime
