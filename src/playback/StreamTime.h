#pragma once
// Content time and stream time of a stream with ad breaks stitched in. Stream time is the player item's time,
// ads included; content time leaves the ads out. A break is a stretch [start, end) of stream time. Every
// comparison below is made in one time scale: a break's stream start is compared with a stream time, or its
// content point (its start less the ad time before it) with a content time.

#include <vector>

namespace streamtime {

struct Break {
  double start = 0;  // stream seconds
  double end = 0;    // stream seconds, end > start
};

// The breaks in stream order with empty, reversed and negative-start stretches left out. The functions below
// take their breaks in this form.
std::vector<Break> normalized(std::vector<Break> breaks);

// Seconds of ad time played before stream time s: whole breaks that end at or before s, and the part of the
// break s lies in.
double adTimeBefore(double s, const std::vector<Break>& breaks);

// Content time at stream time s. Inside a break this is the break's content point, so content time never
// runs backwards while an ad plays and is never negative.
double contentTime(double s, const std::vector<Break>& breaks);

// Stream time of content time c: a break whose content point is before c (strict) is passed whole, so a
// content time at a break's content point lands on the break's start (the break then plays) and no content
// time lands inside a break.
double streamTime(double c, const std::vector<Break>& breaks);

// The break the stream time s lies in (start <= s < end), or nullptr.
const Break* breakAt(double s, const std::vector<Break>& breaks);

}  // namespace streamtime
